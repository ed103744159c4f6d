# JUCE and the system libraries Debian's JUCE expects us to link ourselves.

# The patches in cmake/juce-patches are made against this JUCE's wrappers, so no other version is taken.
set(GLOSSOLARIA_JUCE_VERSION 7.0.5)
find_package(JUCE ${GLOSSOLARIA_JUCE_VERSION} EXACT CONFIG QUIET)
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
