# JUCE's VST3 wrapper reads the VST2-compatible state container (on in this build) trusting the
# lengths inside it (and inside JUCE's private trailer), so a damaged project file crashes the host
# before our state reader runs.
# The VST3 format builds from a copy of the wrapper with juce-patches/vst3-state-lengths.patch
# applied, which checks every length against the data. Called after juce_add_plugin.
function(glossolaria_patch_vst3_wrapper)
  get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")
  list(GET sources 0 original)
  get_filename_component(client_dir "${original}" DIRECTORY)

  set(patched_dir "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
  set(work "${CMAKE_BINARY_DIR}/juce-patched/juce_VST3_Wrapper.cpp.work")
  file(READ "${client_dir}/VST3/juce_VST3_Wrapper.cpp" wrapper)
  string(REPLACE "\r\n" "\n" wrapper "${wrapper}")
  file(WRITE "${work}" "${wrapper}")
  execute_process(
    COMMAND patch --quiet --forward "${work}" "${CMAKE_SOURCE_DIR}/cmake/juce-patches/vst3-state-lengths.patch"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The VST3 wrapper patch does not apply to this JUCE (${client_dir}).")
  endif()

  # Rewritten only when different, so a re-configure does not rebuild the wrapper.
  file(MAKE_DIRECTORY "${patched_dir}/VST3")
  file(COPY_FILE "${work}" "${patched_dir}/VST3/juce_VST3_Wrapper.cpp" ONLY_IF_DIFFERENT)
  file(COPY "${client_dir}/utility" DESTINATION "${patched_dir}")
  file(WRITE "${work}" "#include \"VST3/juce_VST3_Wrapper.cpp\"\n")
  file(COPY_FILE "${work}" "${patched_dir}/juce_audio_plugin_client_VST3.cpp" ONLY_IF_DIFFERENT)

  # JUCE 7.0.5's VST3 buffer mapping copies each input bus's channel map in every block: an
  # allocation on the audio thread. The wrapper finds a corrected copy of the header first.
  get_filename_component(modules_dir "${client_dir}" DIRECTORY)
  set(common_header "juce_audio_processors/format_types/juce_VST3Common.h")
  file(READ "${modules_dir}/${common_header}" common)
  string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];" corrected "${common}")
  if(corrected STREQUAL common)
    message(FATAL_ERROR "The VST3 buffer mapping fix does not apply to this JUCE (${modules_dir}).")
  endif()
  file(WRITE "${work}" "${corrected}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/juce-patched/include/juce_audio_processors/format_types")
  file(COPY_FILE "${work}" "${CMAKE_BINARY_DIR}/juce-patched/include/${common_header}" ONLY_IF_DIFFERENT)
  target_include_directories(Glossolaria_VST3 BEFORE PRIVATE "${CMAKE_BINARY_DIR}/juce-patched/include")

  get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
  list(TRANSFORM sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$" "${patched_dir}/juce_audio_plugin_client_VST3.cpp")
  set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
