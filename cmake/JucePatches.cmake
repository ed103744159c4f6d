# Some of JUCE's plug-in wrappers need fixes. Each patched format builds from a copy of its wrapper
# with a patch from juce-patches/ applied at configure time; configuring fails loudly when a patch
# no longer applies to the installed JUCE. Called after juce_add_plugin.

# Writes <source> to <destination> with the list <patches> applied in order (none when empty);
# rewritten only when different, so a re-configure does not rebuild what includes it.
function(glossolaria_patched_copy source destination patches)
  get_filename_component(name "${destination}" NAME)
  set(work "${CMAKE_BINARY_DIR}/juce-patched/${name}.work")
  file(READ "${source}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  file(WRITE "${work}" "${text}")
  foreach(patch IN LISTS patches)
    execute_process(
      COMMAND patch --quiet --forward "${work}" "${CMAKE_SOURCE_DIR}/cmake/juce-patches/${patch}"
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${patch} does not apply to this JUCE (${source}).")
    endif()
  endforeach()
  get_filename_component(directory "${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  file(COPY_FILE "${work}" "${destination}" ONLY_IF_DIFFERENT)
endfunction()

# Sets <out_var> to the unit JUCE builds <format>'s wrapper from (juce_audio_plugin_client_VST2.cpp for VST).
function(glossolaria_client_unit format out_var)
  get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
  list(FILTER sources INCLUDE REGEX "/juce_audio_plugin_client_${format}[0-9]*\\.cpp$")
  list(GET sources 0 unit)
  set(${out_var} "${unit}" PARENT_SCOPE)
endfunction()

# Sets <out_var> to the folder of JUCE's plug-in client module that <format>'s wrapper is built from.
function(glossolaria_client_dir format out_var)
  glossolaria_client_unit(${format} unit)
  get_filename_component(client_dir "${unit}" DIRECTORY)
  set(${out_var} "${client_dir}" PARENT_SCOPE)
endfunction()

# Builds <format>'s wrapper from <client_dir>/<wrapper> with the list <patches> applied (none when
# empty), next to a copy of the wrappers' utility headers, where glossolaria_patch_message_thread
# puts its header.
function(glossolaria_patch_plugin_client format wrapper patches)
  glossolaria_client_unit(${format} unit)
  get_filename_component(client_dir "${unit}" DIRECTORY)
  get_filename_component(unit_name "${unit}" NAME)
  set(patched_dir "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client")
  glossolaria_patched_copy("${client_dir}/${wrapper}" "${patched_dir}/${wrapper}" "${patches}")
  file(COPY "${client_dir}/utility" DESTINATION "${patched_dir}" PATTERN "juce_LinuxMessageThread.h" EXCLUDE)
  set(work "${CMAKE_BINARY_DIR}/juce-patched/${unit_name}.work")
  file(WRITE "${work}" "#include \"${wrapper}\"\n")
  file(COPY_FILE "${work}" "${patched_dir}/${unit_name}" ONLY_IF_DIFFERENT)

  get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
  list(TRANSFORM sources REPLACE "^${unit}$" "${patched_dir}/${unit_name}")
  set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# The VST3 wrapper reads the VST2-compatible state container (on in this build) trusting the
# lengths inside it and inside JUCE's private trailer, so a damaged project file crashes the host
# before our state reader runs; the patch checks every length against the data, and leaves the
# container to plugin/StateContainer, which the fuzzers share.
function(glossolaria_patch_vst3_wrapper)
  glossolaria_client_dir(VST3 client_dir)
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
# UI lists a feature as extension data and the reverse (lv2-metadata.patch).
# It also describes every parameter as a property of 0..1 floats, which hosts show unitless and
# leave out of the plug-in's controls, and the plug-in announces no restored value. The numbers
# become control ports in their own units, and the sample's path a file property that hosts set
# through their worker and that the plug-in announces (lv2-parameters.patch).
function(glossolaria_patch_lv2_wrapper)
  glossolaria_patch_plugin_client(LV2 LV2/juce_LV2_Client.cpp "lv2-metadata.patch;lv2-parameters.patch")
endfunction()

# On Linux, JUCE's plug-in message thread looks for messages every millisecond, which costs an idle
# instance about 2 % of a core in a host. The patch lets it sleep until a message, a window event or
# its own stop arrives. It also stops the thread from opening the X display when it starts: the
# display opens with the plug-in's first window instead (gui/DisplayConnection). The VST3 and VST2
# wrappers find the header beside their copies; the LV2 one names it by module path. Called after the
# other wrapper patches.
function(glossolaria_patch_message_thread)
  glossolaria_client_dir(VST client_dir)
  glossolaria_patch_plugin_client(VST VST/juce_VST_Wrapper.cpp "")
  set(header "utility/juce_LinuxMessageThread.h")
  glossolaria_patched_copy("${client_dir}/${header}" "${CMAKE_BINARY_DIR}/juce-patched/juce_audio_plugin_client/${header}"
                           linux-message-thread.patch)
  target_include_directories(Glossolaria_LV2 BEFORE PRIVATE "${CMAKE_BINARY_DIR}/juce-patched")
endfunction()
