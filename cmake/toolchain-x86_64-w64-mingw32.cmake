# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (win32 thread model), for
# scripts/build-windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELDRANO_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELDRANO_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VELDRANO_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${VELDRANO_MINGW_TRIPLET}-windres)

# Libraries and headers come from the cross root only (and from the roots a build adds to
# CMAKE_FIND_ROOT_PATH, such as the client library's); programs from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VELDRANO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
