# Cross-compiles the project for Windows x86-64 with Debian's MinGW-w64 (posix threads), against
# the libraries scripts/install-win-deps.sh cross-built into BRIMLOW_WIN_PREFIX. Programs link
# statically, so the package folder runs on a bare Windows. Executables run under Wine for tests.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRIMLOW_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRIMLOW_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRIMLOW_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BRIMLOW_MINGW}-windres)

if(NOT BRIMLOW_WIN_PREFIX)
  if(DEFINED ENV{BRIMLOW_WIN_PREFIX})
    set(BRIMLOW_WIN_PREFIX $ENV{BRIMLOW_WIN_PREFIX})
  else()
    set(BRIMLOW_WIN_PREFIX /opt/brimlow-win64)
  endif()
endif()
set(BRIMLOW_WIN_PREFIX ${BRIMLOW_WIN_PREFIX} CACHE PATH "Cross-built Windows libraries")

set(CMAKE_FIND_ROOT_PATH /usr/${BRIMLOW_MINGW} ${BRIMLOW_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} ${BRIMLOW_WIN_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# No MinGW runtime DLLs beside the executables: libgcc, libstdc++ and winpthreads go in whole.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's 64-bit Wine runs the test programs and the asset generator, so ctest and test discovery
# work as on Linux (scripts/wine-run.sh keeps one quiet Wine prefix for all of them).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)

# -O2 as the Linux build uses.
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
