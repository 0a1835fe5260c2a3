# Helpers for building against the JUCE tree in deps/.

# Debian's JUCE has its bundled zlib, libpng, libjpeg, FLAC and Vorbis removed; targets that
# compile those parts of JUCE link the system libraries instead. Upstream JUCE (e.g. on Windows)
# compiles its own copies, so nothing is added there.
set(VEXOTUNE_JUCE_USES_SYSTEM_LIBS OFF)
if(EXISTS "${VEXOTUNE_JUCE_DIR}/debian/patches/debian_link_systemlibs.patch")
    set(VEXOTUNE_JUCE_USES_SYSTEM_LIBS ON)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VEXOTUNE_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)
    pkg_check_modules(VEXOTUNE_CODEC_LIBS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
endif()

function(vexotune_link_system_image_libs target)
    if(VEXOTUNE_JUCE_USES_SYSTEM_LIBS)
        target_link_libraries(${target} PRIVATE PkgConfig::VEXOTUNE_IMAGE_LIBS)
    endif()
endfunction()

function(vexotune_link_system_codec_libs target)
    if(VEXOTUNE_JUCE_USES_SYSTEM_LIBS)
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
