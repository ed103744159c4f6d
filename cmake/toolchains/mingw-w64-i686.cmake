# Cross build for 32-bit Windows with Debian's MinGW-w64. Its programs and tests run under 32-bit
# Wine, which on a kernel without 32-bit support runs under user-mode CPU emulation
# (tools/windows/run-i386.sh starts it there).
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-i686.cmake
set(GLOSSOLARIA_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Floating point on SSE2, not the x87 unit, whose precision is a per-thread setting that hosts and
# graphics libraries change: the sound must not depend on the thread that makes it. Every processor
# that runs Windows 8 or later has SSE2. 32-bit Windows callers guarantee only 4-byte stack
# alignment, so every function realigns the stack it spills vectors to.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR
                       "${CMAKE_CURRENT_LIST_DIR}/../../tools/windows/wine32-run.sh" ABSOLUTE)
set(GLOSSOLARIA_EMULATOR_PATH_PREFIX "Z:")
# Starting a program may take many seconds under emulation: each test program is one test.
set(GLOSSOLARIA_TESTS_PER_PROGRAM ON)
