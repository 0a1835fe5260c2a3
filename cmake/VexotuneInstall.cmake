# `cmake --install` and the Debian package (CPack): the VST3 and LV2 bundles where Linux hosts scan
# for them (<prefix>/lib/vst3, <prefix>/lib/lv2: fixed by the formats, never the multiarch lib
# folder), the Standalone app with its menu entry and icon, the renderer with its man page, and the
# license and third-party notices.

include(GNUInstallDirs)

# Installing copies what the build made and builds nothing itself, so packaging stays quick;
# build first (scripts/build.sh), then install or package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

get_target_property(vexotune_vst3_artefact Vexotune_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(vexotune_lv2_artefact Vexotune_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${vexotune_vst3_artefact}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY "${vexotune_lv2_artefact}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
# The bundles' modules are copied as files: stripped here when the install strips (the package).
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(module lib/vst3/Vexotune.vst3/Contents/x86_64-linux/Vexotune.so lib/lv2/Vexotune.lv2/libVexotune.so)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${module}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
install(TARGETS Vexotune_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vexotune.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/vexotune.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# The renderer, with its man page compressed as Debian keeps them (gzip -9n: no name, no time).
if(TARGET vexotune-render)
    install(TARGETS vexotune-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    configure_file("${CMAKE_SOURCE_DIR}/packaging/vexotune-render.1" "${CMAKE_BINARY_DIR}/packaging/vexotune-render.1" @ONLY)
    execute_process(COMMAND gzip -9nc "${CMAKE_BINARY_DIR}/packaging/vexotune-render.1"
        OUTPUT_FILE "${CMAKE_BINARY_DIR}/packaging/vexotune-render.1.gz" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${CMAKE_BINARY_DIR}/packaging/vexotune-render.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()

# The license and the notices: Debian's machine-readable copyright file holds both (the AGPL is
# not among Debian's common licenses, so its text is given in full).
file(READ "${CMAKE_SOURCE_DIR}/LICENSE" vexotune_license_field)
string(STRIP "${vexotune_license_field}" vexotune_license_field)
string(REPLACE "\n" "\n " vexotune_license_field " ${vexotune_license_field}")
foreach(pass 1 2) # a blank line becomes " ."; twice, for blank lines in a row
    string(REPLACE "\n \n" "\n .\n" vexotune_license_field "${vexotune_license_field}")
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/packaging/copyright.in" "${CMAKE_BINARY_DIR}/packaging/copyright" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/copyright" "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vexotune")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexotune)
set(CPACK_PACKAGE_VENDOR "Kestrowe")
set(CPACK_PACKAGE_CONTACT "Kestrowe <plugins@kestrowe.com>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time pitch-shifting audio effect (VST3, LV2, Standalone)")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Shifts mono or stereo audio by a hand-played pitch wheel plus a tempo-synced step sequence, "
    "with scale snap and shaped glides. Installs the VST3 and LV2 plug-ins for every user, the "
    "Standalone app and the vexotune-render command, which renders audio files through the plug-in.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies on the system's shared libraries, as dpkg-shlibdeps finds them in the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON) # Debian ships binaries stripped
include(CPack)
