# Cross build for 32-bit Windows with Debian's MinGW-w64. No emulator: Wine here runs 64-bit
# programs only, so 32-bit binaries are built and inspected, not run.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(GLOSSOLARIA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
