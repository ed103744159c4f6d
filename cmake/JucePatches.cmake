# Some of JUCE's plug-in wrappers need fixes. Each patched format builds from a copy of its wrapper
# with a patch from juce-patches/ applied at configure time; configuring fails loudly when a patch
# no longer applies to the installed JUCE. Called after juce_add_plugin.

# Builds <format>'s wrapper from <client_dir>/<wrapper> with <patch> applied.
function(glossolaria_patch_plugin_client format wrapper patch)
  get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
  list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_${format}\\.cpp$")
  list(GET sources 0 original)
  get_filename_component(client_dir "${original}" DIRECTORY)

  set(patched_dir "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
  get_filename_component(wrapper_name "${wrapper}" NAME)
  get_filename_component(wrapper_dir "${wrapper}" DIRECTORY)
  set(work "${CMAKE_BINARY_DIR}/juce-patched/${wrapper_name}.work")
  file(READ "${client_dir}/${wrapper}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  file(WRITE "${work}" "${text}")
  execute_process(
    COMMAND patch --quiet --forward "${work}" "${CMAKE_SOURCE_DIR}/cmake/juce-patches/${patch}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${patch} does not apply to this JUCE (${client_dir}).")
  endif()

  # Rewritten only when different, so a re-configure does not rebuild the wrapper.
  file(MAKE_DIRECTORY "${patched_dir}/${wrapper_dir}")
  file(COPY_FILE "${work}" "${patched_dir}/${wrapper}" ONLY_IF_DIFFERENT)
  file(COPY "${client_dir}/utility" DESTINATION "${patched_dir}")
  file(WRITE "${work}" "#include \"${wrapper}\"\n")
  file(COPY_FILE "${work}" "${patched_dir}/juce_audio_plugin_client_${format}.cpp" ONLY_IF_DIFFERENT)

  get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
  list(TRANSFORM sources REPLACE "^.*/juce_audio_plugin_client_${format}\\.cpp$" "${patched_dir}/juce_audio_plugin_client_${format}.cpp")
  set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# The VST3 wrapper reads the VST2-compatible state container (on in this build) trusting the
# lengths inside it and inside JUCE's private trailer, so a damaged project file crashes the host
# before our state reader runs; the patch checks every length against the data.
function(glossolaria_patch_vst3_wrapper)
  get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
  list(GET sources 0 client)
  get_filename_component(client_dir "${client}" DIRECTORY)
  get_filename_component(modules_dir "${client_dir}" DIRECTORY)

  glossolaria_patch_plugin_client(VST3 VST3/juce_VST3_Wrapper.cpp vst3-state-lengths.patch)

  # JUCE 7.0.5's VST3 buffer mapping copies each input bus's channel map in every block: an
  # allocation on the audio thread. The wrapper finds a corrected copy of the header first.
  set(common_header "juce_audio_processors/format_types/juce_VST3Common.h")
  file(READ "${modules_dir}/${common_header}" common)
  string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];" corrected "${common}")
  if(corrected STREQUAL common)
    message(FATAL_ERROR "The VST3 buffer mapping fix does not apply to this JUCE (${modules_dir}).")
  endif()
  set(work "${CMAKE_BINARY_DIR}/juce-patched/juce_VST3Common.h.work")
  file(WRITE "${work}" "${corrected}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/juce-patched/include/juce_audio_processors/format_types")
  file(COPY_FILE "${work}" "${CMAKE_BINARY_DIR}/juce-patched/include/${common_header}" ONLY_IF_DIFFERENT)
  target_include_directories(Glossolaria_VST3 BEFORE PRIVATE "${CMAKE_BINARY_DIR}/juce-patched/include")
endfunction()

# The LV2 wrapper's description fails the LV2 schema: the maintainer's e-mail is written as a
# relative path instead of a mailto: address, the plug-in is not declared a doap:Project, and the
# UI lists a feature as extension data and the reverse.
function(glossolaria_patch_lv2_wrapper)
  glossolaria_patch_plugin_client(LV2 LV2/juce_LV2_Client.cpp lv2-metadata.patch)
endfunction()
