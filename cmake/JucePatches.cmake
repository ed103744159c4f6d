# Some of JUCE's plug-in wrappers need fixes; juce-patches/README.md lists them. The patched formats
# build from an overlay of JUCE's modules in the build tree, which mirrors the modules' layout: a
# patched file is a copy of JUCE's with its patches applied, and the client's utility headers beside
# the copies, which the wrappers include by relative path, are links to JUCE's own, so that each
# header is one file to the compiler. Every configure patches fresh copies of JUCE's files, and a copy
# is rewritten only when its text changes, so a re-configure rebuilds nothing. Configuring fails,
# naming the patch, when one does not apply exactly to the installed JUCE. Called after juce_add_plugin.

find_program(GLOSSOLARIA_PATCH_PROGRAM patch REQUIRED)

set(GLOSSOLARIA_JUCE_PATCHES "${CMAKE_CURRENT_LIST_DIR}/juce-patches")
set(GLOSSOLARIA_JUCE_OVERLAY "${CMAKE_BINARY_DIR}/juce-patched" CACHE INTERNAL "Patched copies of JUCE files, for every folder of the build")
# Client utility headers that are patched copies in the overlay rather than links.
set(GLOSSOLARIA_PATCHED_CLIENT_UTILITIES juce_LinuxMessageThread.h)

# Applies juce-patches/<patch> to <file> without fuzz. A patch whose change <file> already holds is
# left out; <source> names the JUCE file in messages.
function(glossolaria_apply_patch file patch source)
  set(patch_file "${GLOSSOLARIA_JUCE_PATCHES}/${patch}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
  set(command "${GLOSSOLARIA_PATCH_PROGRAM}" --fuzz=0 --no-backup-if-mismatch "--input=${patch_file}" "${file}")

  execute_process(COMMAND ${command} --forward --dry-run
                  RESULT_VARIABLE forward OUTPUT_VARIABLE report ERROR_VARIABLE report INPUT_FILE /dev/null)
  if(forward EQUAL 0)
    execute_process(COMMAND ${command} --forward --silent RESULT_VARIABLE applied INPUT_FILE /dev/null)
    if(NOT applied EQUAL 0)
      message(FATAL_ERROR "JUCE patch ${patch} failed on ${source}.")
    endif()
    return()
  endif()

  execute_process(COMMAND ${command} --reverse --dry-run
                  RESULT_VARIABLE reverse OUTPUT_QUIET ERROR_QUIET INPUT_FILE /dev/null)
  if(reverse EQUAL 0)
    message(STATUS "JUCE patch ${patch}: ${source} already has it; left out.")
    return()
  endif()
  message(FATAL_ERROR "JUCE patch ${patch} does not apply exactly to ${source} "
                      "(see cmake/juce-patches/README.md):\n${report}")
endfunction()

# Writes <file>'s text to <destination> unless it already holds it, so its timestamp stays.
function(glossolaria_update_file file destination)
  if(IS_SYMLINK "${destination}")
    file(REMOVE "${destination}")
  endif()
  get_filename_component(directory "${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  file(COPY_FILE "${file}" "${destination}" ONLY_IF_DIFFERENT)
endfunction()

# Makes <link> a symbolic link to <original> unless it already is one.
function(glossolaria_link_file original link)
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" target)
    if(target STREQUAL original)
      return()
    endif()
  endif()
  file(REMOVE "${link}")
  get_filename_component(directory "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  file(CREATE_LINK "${original}" "${link}" SYMBOLIC)
endfunction()

# Writes JUCE's <module_path> (relative to the modules folder) into the overlay with the list
# <patches> applied in order (none when empty).
function(glossolaria_patched_copy module_path patches)
  set(source "${JUCE_MODULES_DIR}/${module_path}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  get_filename_component(name "${module_path}" NAME)
  set(work "${GLOSSOLARIA_JUCE_OVERLAY}/.work/${name}")
  file(READ "${source}" text)
  # JUCE's files end their lines with CR LF; the patches are written with LF.
  string(REPLACE "\r\n" "\n" text "${text}")
  file(WRITE "${work}" "${text}")
  foreach(patch IN LISTS patches)
    glossolaria_apply_patch("${work}" "${patch}" "${source}")
  endforeach()
  glossolaria_update_file("${work}" "${GLOSSOLARIA_JUCE_OVERLAY}/${module_path}")
endfunction()

# Links the client's utility headers that are not patched into the overlay. Were they copies, a
# header reached through a copy and again through JUCE's own headers would be two files, which
# only GCC's #pragma once takes for one (by content and time); links are the same file to any compiler.
function(glossolaria_link_client_utilities)
  set(utility_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client/utility")
  file(GLOB headers LIST_DIRECTORIES false RELATIVE "${utility_dir}" "${utility_dir}/*")
  if(GLOSSOLARIA_PATCHED_CLIENT_UTILITIES)
    list(REMOVE_ITEM headers ${GLOSSOLARIA_PATCHED_CLIENT_UTILITIES})
  endif()
  foreach(header IN LISTS headers)
    glossolaria_link_file("${utility_dir}/${header}"
                          "${GLOSSOLARIA_JUCE_OVERLAY}/juce_audio_plugin_client/utility/${header}")
  endforeach()
endfunction()

# Builds <format>'s wrapper from the overlay's <wrapper> (relative to the client module) with the
# list <patches> applied (none when empty), beside the utility headers, where
# glossolaria_patch_message_thread puts its header.
function(glossolaria_patch_plugin_client format wrapper patches)
  get_target_property(sources juce_audio_plugin_client_${format} INTERFACE_SOURCES)
  set(units "${sources}")
  list(FILTER units INCLUDE REGEX "/juce_audio_plugin_client_${format}[0-9]*\\.cpp$")
  list(GET units 0 unit)
  get_filename_component(unit_name "${unit}" NAME)

  glossolaria_patched_copy("juce_audio_plugin_client/${wrapper}" "${patches}")
  glossolaria_link_client_utilities()
  set(client_dir "${GLOSSOLARIA_JUCE_OVERLAY}/juce_audio_plugin_client")
  set(work "${GLOSSOLARIA_JUCE_OVERLAY}/.work/${unit_name}")
  file(WRITE "${work}" "#include \"${wrapper}\"\n")
  glossolaria_update_file("${work}" "${client_dir}/${unit_name}")

  list(TRANSFORM sources REPLACE "^${unit}$" "${client_dir}/${unit_name}")
  set_property(TARGET juce_audio_plugin_client_${format} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# The VST3 wrapper reads the VST2-compatible state container (on in this build) trusting the
# lengths inside it and inside JUCE's private trailer (vst3-state-lengths.patch). Its buffer
# mapping copies each input bus's channel map in every block, an allocation on the audio thread
# (vst3-buffer-mapping.patch); the wrapper finds the patched header in the overlay first.
function(glossolaria_patch_vst3_wrapper)
  glossolaria_patch_plugin_client(VST3 VST3/juce_VST3_Wrapper.cpp vst3-state-lengths.patch)
  glossolaria_patched_copy(juce_audio_processors/format_types/juce_VST3Common.h vst3-buffer-mapping.patch)
  target_include_directories(Glossolaria_VST3 BEFORE PRIVATE "${GLOSSOLARIA_JUCE_OVERLAY}")
endfunction()

# The LV2 wrapper's description fails the LV2 schema (lv2-metadata.patch), and it describes every
# parameter as a property of 0..1 floats, which hosts show unitless and leave out of the plug-in's
# controls (lv2-parameters.patch).
function(glossolaria_patch_lv2_wrapper)
  glossolaria_patch_plugin_client(LV2 LV2/juce_LV2_Client.cpp "lv2-metadata.patch;lv2-parameters.patch")
endfunction()

# The VST2 effect's version and the vendor version: the version code read digit group by digit
# group (102 for 1.0.2), where JUCE 7 hands hosts the code itself (65538) (vst2-version.patch).
# On Windows both wrappers define DllMain, so a DLL that is both plug-in kinds could not link
# (vst2-windows-dllmain.patch).
function(glossolaria_patch_vst2_wrapper)
  glossolaria_patch_plugin_client(VST VST/juce_VST_Wrapper.cpp "vst2-version.patch;vst2-windows-dllmain.patch;vst2-chunk-kept.patch")
endfunction()

# On Linux, JUCE's plug-in message thread looks for messages every millisecond and opens the X
# display when it starts (linux-message-thread.patch). The VST3 and VST2 wrappers find the header
# beside their copies (and include it on every platform); the LV2 one names it by module path.
function(glossolaria_patch_message_thread)
  glossolaria_patched_copy(juce_audio_plugin_client/utility/juce_LinuxMessageThread.h linux-message-thread.patch)
  if(TARGET Glossolaria_LV2)
    target_include_directories(Glossolaria_LV2 BEFORE PRIVATE "${GLOSSOLARIA_JUCE_OVERLAY}")
  endif()
endfunction()

# Builds JUCE's <module> from the overlay, where <file> (relative to the module) is a copy with the
# list <patches> applied and every other file of the module is a link to JUCE's own: the module's
# unit includes its files by relative path, so only a unit in the overlay reaches the copy. Every
# target that uses the module compiles the overlay's unit.
function(glossolaria_patch_module_file module file patches)
  glossolaria_patched_copy("${module}/${file}" "${patches}")
  set(module_dir "${JUCE_MODULES_DIR}/${module}")
  file(GLOB_RECURSE module_files LIST_DIRECTORIES false RELATIVE "${module_dir}" "${module_dir}/*")
  list(REMOVE_ITEM module_files "${file}")
  foreach(module_file IN LISTS module_files)
    glossolaria_link_file("${module_dir}/${module_file}" "${GLOSSOLARIA_JUCE_OVERLAY}/${module}/${module_file}")
  endforeach()

  get_target_property(sources ${module} INTERFACE_SOURCES)
  list(TRANSFORM sources REPLACE "^${module_dir}/" "${GLOSSOLARIA_JUCE_OVERLAY}/${module}/")
  set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()

# On Windows JUCE's GUI module waits for each display's vertical blank through DXGI and uses the
# DXGI factory without checking that it was made (windows-dxgi-factory.patch).
function(glossolaria_patch_windows_displays)
  glossolaria_patch_module_file(juce_gui_basics native/juce_win32_Windowing.cpp windows-dxgi-factory.patch)
endfunction()
