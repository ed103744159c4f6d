# The part of the MinGW-w64 cross toolchains that both architectures share.
# mingw-w64-<arch>.cmake sets GLOSSOLARIA_MINGW_ARCH and includes this file.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${GLOSSOLARIA_MINGW_ARCH})
set(_glossolaria_triplet ${GLOSSOLARIA_MINGW_ARCH}-w64-mingw32)

# The -posix variants: only their libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${_glossolaria_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_glossolaria_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_glossolaria_triplet}-windres)

# The libraries Debian ships only for Linux, cross-built by tools/windows/build-deps.sh under the
# folder tools/env.sh names; a build folder keeps the prefix it was configured with.
if(DEFINED ENV{GLOSSOLARIA_WINDOWS_ROOT})
  set(GLOSSOLARIA_WINDOWS_DEPS "$ENV{GLOSSOLARIA_WINDOWS_ROOT}/${GLOSSOLARIA_MINGW_ARCH}/prefix"
      CACHE PATH "Prefix of the cross-built libraries (tools/windows/build-deps.sh)")
elseif(NOT GLOSSOLARIA_WINDOWS_DEPS)
  message(FATAL_ERROR "Configure through tools/windows/build.sh, or source tools/env.sh first: "
                      "it names the folder of the cross-built libraries.")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLOSSOLARIA_WINDOWS_DEPS)

# The GCC runtime, libstdc++ and winpthread go into each program and DLL,
# so that a plug-in needs nothing beside it on the user's machine. JUCE names zlib by its bare
# name among the Windows libraries, so the prefix is a library folder for every link.
set(_glossolaria_link_flags "-static -L${GLOSSOLARIA_WINDOWS_DEPS}/lib")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_glossolaria_link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_glossolaria_link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_glossolaria_link_flags}")

# Libraries, headers and packages come only from the MinGW sysroot and that prefix; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_glossolaria_triplet} "${GLOSSOLARIA_WINDOWS_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${GLOSSOLARIA_WINDOWS_DEPS}")
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross-built libraries, never the host's, and, as they are static,
# names what each needs in turn (its private requirements too).
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to supply to pkg-config")
set(ENV{PKG_CONFIG_LIBDIR} "${GLOSSOLARIA_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
