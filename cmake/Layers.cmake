# The repository's layers, one static library each, from the bottom: parameters, loris, the plain
# synthesis library, analysis, synthesis (voices), gui, plugin. A layer's sources reach its own headers
# as "<folder>/Header.h" and those of the layers it links, nothing else of the repository.

# The warning flags every target of ours builds with.
add_library(glossolaria_warnings INTERFACE)
target_compile_options(glossolaria_warnings INTERFACE -Wall -Wextra)

# glossolaria_add_layer(<target> SOURCES ... [LAYERS <layers below, and libraries its headers need>]
#                       [PRIVATE_LIBS ...])
# Adds the folder being configured as the layer <target>. Its include root is a folder of the build
# holding only a link to this one, so "<folder>/Header.h" names this layer's headers alone.
function(glossolaria_add_layer target)
  cmake_parse_arguments(LAYER "" "" "SOURCES;LAYERS;PRIVATE_LIBS" ${ARGN})
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(root "${CMAKE_BINARY_DIR}/layers/${folder}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(MAKE_DIRECTORY "${root}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  endif()
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PUBLIC ${LAYER_LAYERS} PRIVATE glossolaria_warnings ${LAYER_PRIVATE_LIBS})
  # The include check reads the layers from the build: target, folder, sources and what it links.
  list(JOIN LAYER_SOURCES "," sources)
  list(JOIN LAYER_LAYERS "," layers)
  set_property(GLOBAL APPEND PROPERTY GLOSSOLARIA_LAYERS "${target} ${folder} ${sources} ${layers}")
endfunction()

# glossolaria_write_layers(<file>): one line per layer added so far, for tests/layers/check-layers.py.
function(glossolaria_write_layers file)
  get_property(lines GLOBAL PROPERTY GLOSSOLARIA_LAYERS)
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT "${file}" CONTENT "${text}\n")
endfunction()
