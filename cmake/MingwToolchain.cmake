# Cross-compiles for 64-bit Windows with Debian's mingw-w64 GCC (posix threads, for std::thread).
# The Windows check and the Windows packages (scripts/package.sh) are built with it; the project
# also builds with MSVC.
#
# VEXOTUNE_MINGW_ROOT: an unpacked mingw-w64-x86-64-dev newer than the installed one (Direct2D's
# d2d1_3.h, which JUCE 8 needs, came with mingw-w64 12); its headers, start-up objects and import
# libraries replace the installed ones. VEXOTUNE_MINGW_PREFIX: zlib, libpng and libjpeg built for
# Windows (scripts/setup-windows.sh makes both).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(VEXOTUNE_MINGW_ROOT "" CACHE PATH "Unpacked mingw-w64-x86-64-dev (usr/${triple}/include and lib)")
set(VEXOTUNE_MINGW_PREFIX "" CACHE PATH "zlib, libpng and libjpeg built for Windows")
# try_compile projects see these too
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEXOTUNE_MINGW_ROOT VEXOTUNE_MINGW_PREFIX)

set(flags "")
if(VEXOTUNE_MINGW_ROOT)
    # The compiler's own headers first (libstdc++'s #include_next needs the C headers after
    # them), then the newer mingw-w64 headers in place of the installed ones.
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include
        OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(gcc_dir "${gcc_include}" DIRECTORY)
    set(mingw "${VEXOTUNE_MINGW_ROOT}/usr/${triple}")
    set(c_includes "-nostdinc -isystem ${gcc_dir}/include -isystem ${gcc_dir}/include-fixed -isystem ${mingw}/include")
    set(cxx_includes "-nostdinc -isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple} -isystem ${gcc_dir}/include/c++/backward -isystem ${gcc_dir}/include -isystem ${gcc_dir}/include-fixed -isystem ${mingw}/include")
    set(CMAKE_C_FLAGS_INIT "${c_includes}")
    set(CMAKE_CXX_FLAGS_INIT "${cxx_includes}")
    set(CMAKE_RC_FLAGS_INIT "-I ${mingw}/include")
    string(APPEND flags " -B${mingw}/lib/ -L${mingw}/lib")
endif()
if(VEXOTUNE_MINGW_PREFIX)
    string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${VEXOTUNE_MINGW_PREFIX}/include")
    string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${VEXOTUNE_MINGW_PREFIX}/include")
    string(APPEND flags " -L${VEXOTUNE_MINGW_PREFIX}/lib")
    list(APPEND CMAKE_FIND_ROOT_PATH "${VEXOTUNE_MINGW_PREFIX}")
endif()

# Everything static: the modules then import only Windows' own DLLs.
string(APPEND flags " -static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${flags}")

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Build steps that run a built Windows program (JUCE's VST3 helper writes moduleinfo.json) run it
# under wine; set WINEPREFIX to a folder of the build.
find_program(VEXOTUNE_WINE wine)
if(VEXOTUNE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${VEXOTUNE_WINE}")
endif()
