# Installs the built plug-ins with `cmake --install` into a prefix, makes the Debian package with
# CPack, checks its contents with dpkg-deb, then installs and removes it with dpkg into a folder
# of its own (its own dpkg database, never the real system's). Copies only what the build made.
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch folder> -DURI=<LV2 URI> -DVERSION=<project version>
#         -P CheckInstallAndPackage.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "`${command}` failed (${status}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# What every install holds, relative to its prefix.
set(installed_files
    lib/vst3/Vexotune.vst3/Contents/x86_64-linux/Vexotune.so
    lib/vst3/Vexotune.vst3/Contents/Resources/moduleinfo.json
    lib/lv2/Vexotune.lv2/libVexotune.so
    lib/lv2/Vexotune.lv2/manifest.ttl
    lib/lv2/Vexotune.lv2/dsp.ttl
    lib/lv2/Vexotune.lv2/ui.ttl
    bin/Vexotune
    share/applications/vexotune.desktop
    share/icons/hicolor/scalable/apps/vexotune.svg
    bin/vexotune-render
    share/man/man1/vexotune-render.1.gz
    share/doc/vexotune/copyright
    share/doc/vexotune/THIRD-PARTY-NOTICES.txt)

file(REMOVE_RECURSE "${WORK_DIR}")

# 1. cmake --install under a chosen prefix.
set(prefix "${WORK_DIR}/prefix")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
foreach(path IN LISTS installed_files)
    if(NOT EXISTS "${prefix}/${path}")
        message(FATAL_ERROR "cmake --install left no ${path} under ${prefix}")
    endif()
endforeach()
file(READ "${prefix}/share/applications/vexotune.desktop" desktop)
foreach(line IN ITEMS "Type=Application" "Exec=Vexotune" "Icon=vexotune" "Categories=AudioVideo;Audio;")
    string(FIND "${desktop}" "\n${line}\n" at)
    if(at LESS 0)
        message(FATAL_ERROR "the menu entry lacks the line ${line}")
    endif()
endforeach()

# The renderer's man page renders, and the copyright file is Debian's machine-readable one with the
# license in full.
set(ENV{MANWIDTH} 100)
set(ENV{LC_ALL} C.UTF-8)
run(man -l "${prefix}/share/man/man1/vexotune-render.1.gz")
foreach(text IN ITEMS "vexotune-render - process audio files through the Vexotune" "--list-presets" "Vexotune ${VERSION}")
    string(FIND "${output}" "${text}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the man page lacks '${text}':\n${output}")
    endif()
endforeach()
file(READ "${prefix}/share/doc/vexotune/copyright" copyright)
foreach(text IN ITEMS "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                      "\nLicense: AGPL-3+\n" "GNU AFFERO GENERAL PUBLIC LICENSE\n" "\n .\n"
                      "END OF TERMS AND CONDITIONS\n")
    string(FIND "${copyright}" "${text}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the copyright file lacks '${text}'")
    endif()
endforeach()
# Every paragraph starts with a field; every other line is a field or indented.
if(copyright MATCHES "\n\n[^A-Z]" OR copyright MATCHES "\n[^ A-Z\n]")
    message(FATAL_ERROR "the copyright file has a line that is neither a field nor a field's text")
endif()

# The installed LV2 bundle is found where hosts look for it.
set(ENV{LV2_PATH} "${prefix}/lib/lv2")
run(lv2ls)
if(NOT output STREQUAL "${URI}\n")
    message(FATAL_ERROR "lv2ls in ${prefix}/lib/lv2 lists '${output}', not ${URI}")
endif()

# 2. The Debian package.
run(cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/package")
file(GLOB packages "${WORK_DIR}/package/vexotune_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "CPack made ${count} packages: ${packages}")
endif()

run(dpkg-deb --field "${packages}" Package Version Architecture Section Depends)
foreach(field IN ITEMS "Package: vexotune" "Version: ${VERSION}" "Architecture: amd64" "Section: sound" "Depends: .*libc6")
    if(NOT output MATCHES "${field}")
        message(FATAL_ERROR "the package's control lacks '${field}':\n${output}")
    endif()
endforeach()

run(dpkg-deb --contents "${packages}")
foreach(path IN LISTS installed_files)
    if(NOT output MATCHES " \\./usr/${path}\n")
        message(FATAL_ERROR "the package holds no /usr/${path}:\n${output}")
    endif()
endforeach()
# Nothing else: every file in it is one of the above.
string(REGEX MATCHALL "\n-[^\n]* \\./usr/[^\n]+" packaged "\n${output}")
list(LENGTH packaged packaged_count)
list(LENGTH installed_files expected_count)
if(NOT packaged_count EQUAL expected_count)
    message(FATAL_ERROR "the package holds ${packaged_count} files, not ${expected_count}:\n${output}")
endif()

# 3. Install and remove it with dpkg, in a root of its own with an empty dpkg database.
set(root "${WORK_DIR}/root")
file(MAKE_DIRECTORY "${root}/var/lib/dpkg/info" "${root}/var/lib/dpkg/updates" "${root}/var/lib/dpkg/triggers")
file(TOUCH "${root}/var/lib/dpkg/status" "${root}/var/lib/dpkg/available")
set(dpkg dpkg "--root=${root}" "--log=${WORK_DIR}/dpkg.log" --force-not-root --force-depends
    --force-script-chrootless)

run(${dpkg} --install "${packages}")
foreach(path IN LISTS installed_files)
    if(NOT EXISTS "${root}/usr/${path}")
        message(FATAL_ERROR "dpkg --install left no /usr/${path}")
    endif()
endforeach()
run(${dpkg} --status vexotune)
if(NOT output MATCHES "Status: install ok installed")
    message(FATAL_ERROR "dpkg does not list vexotune as installed:\n${output}")
endif()

run(${dpkg} --purge vexotune)
file(GLOB_RECURSE left RELATIVE "${root}" "${root}/usr/*")
if(left)
    message(FATAL_ERROR "dpkg --purge left files behind: ${left}")
endif()
execute_process(COMMAND ${dpkg} --status vexotune RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(status EQUAL 0)
    message(FATAL_ERROR "dpkg still knows vexotune after --purge")
endif()
message("installed under ${prefix}, packaged as ${packages}, installed and purged in ${root}")
