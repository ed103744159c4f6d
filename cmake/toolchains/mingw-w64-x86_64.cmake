# Cross build for 64-bit Windows with Debian's MinGW-w64; programs and tests run under Wine.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
set(GLOSSOLARIA_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR
                       "${CMAKE_CURRENT_LIST_DIR}/../../tools/windows/wine-run.sh" ABSOLUTE)
# Wine shows the build machine's / as drive Z:; paths built into the programs it runs begin with it.
set(GLOSSOLARIA_EMULATOR_PATH_PREFIX "Z:")
