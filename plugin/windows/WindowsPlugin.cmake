# The Windows plug-in: one DLL that is a VST 2 and a VST 3 plug-in at once, with the version record
# and exactly the entry points hosts look for. JUCE builds each format as a file of its own, so the
# DLL compiles both wrappers itself, with the definitions JUCE gives the VST3 one and the VST2 one
# switched on too. The same file is also laid out as the bundle VST 3 hosts look for.
# Called after juce_add_plugin and the wrapper patches.

# 32-bit MinGW: JUCE declares its accessibility interfaces' IDs as specialisations of a template of
# another namespace, which GCC takes only with -fpermissive, and hands IID_PPV_ARGS to a template
# that takes types (Mingw32ComInterfaces.h). For the GUI module's unit of <target> only.
function(glossolaria_allow_mingw32_gui target)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set_source_files_properties("${GLOSSOLARIA_JUCE_OVERLAY}/juce_gui_basics/juce_gui_basics.cpp" TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS "-fpermissive;-include;${CMAKE_SOURCE_DIR}/plugin/windows/Mingw32ComInterfaces.h")
  endif()
endfunction()

# A cross build must not search the build machine's /usr/include, yet the VST 2 header (Debian's
# fst-dev) is there: a folder of the build holds links to its two folders alone (the test host
# includes fst's own header).
function(glossolaria_link_vst2_headers out_dir)
  find_path(GLOSSOLARIA_VST2_HEADERS pluginterfaces/vst2.x/aeffect.h
    PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT GLOSSOLARIA_VST2_HEADERS)
    message(FATAL_ERROR "The VST 2 header is missing: install the Debian package fst-dev")
  endif()
  set(dir "${CMAKE_BINARY_DIR}/vst2-headers")
  file(MAKE_DIRECTORY "${dir}/pluginterfaces")
  foreach(folder vst2.x fst)
    if(EXISTS "${GLOSSOLARIA_VST2_HEADERS}/pluginterfaces/${folder}" AND NOT EXISTS "${dir}/pluginterfaces/${folder}")
      file(CREATE_LINK "${GLOSSOLARIA_VST2_HEADERS}/pluginterfaces/${folder}" "${dir}/pluginterfaces/${folder}" SYMBOLIC)
    endif()
  endforeach()
  set(${out_dir} "${dir}" PARENT_SCOPE)
endfunction()

function(glossolaria_add_windows_plugin)
  set(target Glossolaria_Windows)
  set(here "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")

  string(REPLACE "." "," GLOSSOLARIA_FILE_VERSION_COMMAS "${PROJECT_VERSION}.0")
  configure_file("${here}/Glossolaria.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/Glossolaria.rc" @ONLY)

  # On Windows each format's client lists every format's unit, its own one patched; the units of
  # formats not built compile to nothing.
  get_target_property(wrappers juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  get_target_property(vst2_units juce_audio_plugin_client_VST INTERFACE_SOURCES)
  list(FILTER wrappers EXCLUDE REGEX "/juce_audio_plugin_client_VST2\\.cpp$")
  list(FILTER vst2_units INCLUDE REGEX "^${GLOSSOLARIA_JUCE_OVERLAY}/.*/juce_audio_plugin_client_VST2\\.cpp$")
  list(APPEND wrappers ${vst2_units})

  add_library(${target} MODULE
    ${wrappers}
    "${CMAKE_CURRENT_BINARY_DIR}/Glossolaria.rc"
    "${here}/Glossolaria.def")
  set(client juce_audio_plugin_client_VST3)
  target_include_directories(${target} BEFORE PRIVATE "${GLOSSOLARIA_JUCE_OVERLAY}")
  glossolaria_link_vst2_headers(vst2_headers)
  target_include_directories(${target} PRIVATE
    $<TARGET_PROPERTY:Glossolaria,INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:${client},INTERFACE_INCLUDE_DIRECTORIES>)
  target_include_directories(${target} SYSTEM AFTER PRIVATE "${vst2_headers}")
  target_compile_definitions(${target} PRIVATE
    $<FILTER:$<TARGET_PROPERTY:${client},INTERFACE_COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_Build_VST=>
    JucePlugin_Build_VST=1)
  target_compile_options(${target} PRIVATE -Wno-cpp)
  target_link_libraries(${target} PRIVATE Glossolaria glossolaria_plugin juce_vst2_sdk)
  # Only the .def file's names are exported, undecorated on 32-bit too.
  target_link_options(${target} PRIVATE -Wl,--kill-at $<$<CONFIG:Release>:-s>)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Glossolaria
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/windows")

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(bundle_arch x86_64-win)
  else()
    set(bundle_arch x86-win)
  endif()
  set(bundle "${CMAKE_BINARY_DIR}/windows/Glossolaria.vst3/Contents/${bundle_arch}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${target}>" "${bundle}/Glossolaria.vst3"
    VERBATIM)
  set_target_properties(${target} PROPERTIES GLOSSOLARIA_VST3_BUNDLE_FILE "${bundle}/Glossolaria.vst3")
endfunction()
