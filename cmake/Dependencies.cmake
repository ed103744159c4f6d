# JUCE and the system libraries Debian's JUCE expects us to link ourselves.

# The patches in cmake/juce-patches are made against this JUCE's wrappers, so no other version is taken.
set(GLOSSOLARIA_JUCE_VERSION 7.0.5)
# A cross build takes the build machine's JUCE: its modules are sources, and its juceaide runs here.
if(CMAKE_CROSSCOMPILING AND NOT JUCE_DIR)
  file(GLOB host_juce_dirs LIST_DIRECTORIES true "/usr/lib/*/cmake/JUCE-${GLOSSOLARIA_JUCE_VERSION}")
  if(host_juce_dirs)
    list(GET host_juce_dirs 0 first_host_juce_dir)
    set(JUCE_DIR "${first_host_juce_dir}" CACHE PATH "Folder of JUCE's JUCEConfig.cmake" FORCE)
  endif()
endif()
# Debian's JUCE says it suits 64-bit programs only; what it installs are sources and a build tool
# of this machine, so a 32-bit cross build takes it too.
set(target_pointer_size ${CMAKE_SIZEOF_VOID_P})
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_SIZEOF_VOID_P 8)
endif()
find_package(JUCE ${GLOSSOLARIA_JUCE_VERSION} EXACT CONFIG QUIET)
set(CMAKE_SIZEOF_VOID_P ${target_pointer_size})
if(NOT JUCE_FOUND)
  set(juce_candidates "")
  foreach(config version IN ZIP_LISTS JUCE_CONSIDERED_CONFIGS JUCE_CONSIDERED_VERSIONS)
    string(APPEND juce_candidates "\n  JUCE ${version} (${config})")
  endforeach()
  if(NOT juce_candidates)
    set(juce_candidates " none")
  endif()
  message(FATAL_ERROR "This build needs exactly JUCE ${GLOSSOLARIA_JUCE_VERSION}: it patches that version's "
                      "plug-in wrappers (cmake/juce-patches/README.md). Found:${juce_candidates}\n"
                      "Set JUCE_DIR to the folder of JUCE ${GLOSSOLARIA_JUCE_VERSION}'s JUCEConfig.cmake.")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg zlib libpng libjpeg)
