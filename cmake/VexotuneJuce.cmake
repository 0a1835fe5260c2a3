# Helpers for building against the JUCE tree in deps/.

# Debian's JUCE has its bundled zlib, libpng, libjpeg, FLAC and Vorbis removed; targets that
# compile those parts of JUCE link the system libraries instead. Upstream JUCE (e.g. on Windows)
# compiles its own copies, so nothing is added there.
set(VEXOTUNE_JUCE_USES_SYSTEM_LIBS OFF)
if(EXISTS "${VEXOTUNE_JUCE_DIR}/debian/patches/debian_link_systemlibs.patch")
    set(VEXOTUNE_JUCE_USES_SYSTEM_LIBS ON)
    find_package(PkgConfig REQUIRED)
    if(WIN32)
        # The MinGW portability build (cmake/MingwToolchain.cmake) links them statically, zlib too;
        # it reads no FLAC or Vorbis files.
        pkg_check_modules(VEXOTUNE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
    else()
        pkg_check_modules(VEXOTUNE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)
        pkg_check_modules(VEXOTUNE_CODEC_LIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    endif()
endif()

# scripts/juce/vst3-host-news.patch, applied by scripts/setup.sh: without it the VST3 calls the
# host back from inside its setComponentState, and tells the host's own program changes back as the
# user's edits (see the README).
file(STRINGS "${VEXOTUNE_JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
     VEXOTUNE_JUCE_HOST_NEWS_PATCHED REGEX "Vexotune: told once the host's call has returned")
if(NOT VEXOTUNE_JUCE_HOST_NEWS_PATCHED)
    message(WARNING "JUCE in ${VEXOTUNE_JUCE_DIR} lacks scripts/juce/vst3-host-news.patch: "
                    "the VST3 will call hosts back from inside their calls (Ardour freezes)")
endif()

# Audio file formats beyond WAV and AIFF: on wherever JUCE can build them.
set(VEXOTUNE_JUCE_CODECS ON)
if(WIN32 AND VEXOTUNE_JUCE_USES_SYSTEM_LIBS)
    set(VEXOTUNE_JUCE_CODECS OFF)
endif()

# The MinGW portability build (cmake/MingwToolchain.cmake, with JUCE patched by
# scripts/windows/juce-mingw.patch): MinGW ignores the `#pragma comment(lib, ...)` lines with which
# JUCE links Windows' own libraries; its headers lack parts of UI Automation (JUCE's screen reader
# support, left out here) and of Windows Media (a codec nothing here reads).
function(vexotune_mingw_settings target)
    if(MINGW)
        target_compile_definitions(${target} PUBLIC JUCE_WINDOWS_UI_AUTOMATION=0 JUCE_USE_WINDOWS_MEDIA_FORMAT=0)
        target_link_libraries(${target} PRIVATE
            ws2_32 wininet version winmm shlwapi imm32 comdlg32 ole32 oleaut32 uuid rpcrt4 shell32
            user32 gdi32 advapi32 dxgi d2d1 d3d11 dcomp dwmapi dwrite dxguid dbghelp setupapi
            cfgmgr32 crypt32 comctl32 iphlpapi usp10 opengl32 glu32 strmiids mfuuid vfw32 winhttp ksuser)
    endif()
endfunction()

# JUCE's VST3 helper, which writes moduleinfo.json at build time (under wine when cross-built),
# starts at wmain.
function(vexotune_mingw_vst3_helper)
    if(MINGW AND TARGET juce_vst3_helper)
        target_link_options(juce_vst3_helper PRIVATE -municode)
    endif()
endfunction()

function(vexotune_link_system_image_libs target)
    if(VEXOTUNE_JUCE_USES_SYSTEM_LIBS)
        target_link_libraries(${target} PRIVATE PkgConfig::VEXOTUNE_IMAGE_LIBS)
    endif()
endfunction()

function(vexotune_link_system_codec_libs target)
    if(VEXOTUNE_JUCE_USES_SYSTEM_LIBS AND VEXOTUNE_JUCE_CODECS)
        target_link_libraries(${target} PRIVATE PkgConfig::VEXOTUNE_CODEC_LIBS)
    endif()
endfunction()

# Lets `consumer` use a static library that already holds compiled JUCE modules, without
# compiling the modules again: the library links the modules privately, so its include
# directories and definitions are copied over here (as JUCE does for its own plug-in wrappers).
function(vexotune_use_juce_library consumer library)
    target_include_directories(${consumer} PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${consumer} PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_link_libraries(${consumer} PRIVATE ${library})
endfunction()
