# JUCE's VST3 wrapper meets every value a host sends before the processor does, and takes some of them unchecked: the
# size of the state's trailer, a block longer than the set-up's maximum, a stream that reads short, a parameter value
# that is not a number. The VST3 is built from a copy of the wrapper that vst3-wrapper.patch mends, made here.
#
# The patch is written for JUCE 7.0.5's wrapper and no other: a JUCE whose wrapper is not that very text stops the
# configure, rather than build a wrapper patched where the patch was never meant to go.
set(juce_vst3_wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(juce_vst3_wrapper_sha256 394b2e7f715833b8400e08b500cc1ccaf41dc1e780ab72c00e100a2c18fb4fc9)
set(vst3_wrapper_patch "${CMAKE_CURRENT_LIST_DIR}/vst3-wrapper.patch")
set(mended_vst3_wrapper "${CMAKE_BINARY_DIR}/vst3-wrapper/juce_VST3_Wrapper.cpp")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${juce_vst3_wrapper}" "${vst3_wrapper_patch}")

file(SHA256 "${juce_vst3_wrapper}" sha256)

if(NOT sha256 STREQUAL juce_vst3_wrapper_sha256)
    message(FATAL_ERROR "${juce_vst3_wrapper} is not the text that cmake/vst3-wrapper.patch was written for "
        "(JUCE 7.0.5's VST3 wrapper): its SHA-256 is ${sha256}, not ${juce_vst3_wrapper_sha256}. "
        "Write the patch anew for this JUCE.")
endif()

find_program(PATCH_PROGRAM patch)

if(NOT PATCH_PROGRAM)
    message(FATAL_ERROR "The VST3 is built from a patched copy of JUCE's wrapper, which needs the program patch")
endif()

# The patch is written with plain line ends; JUCE's file has CR LF.
file(READ "${juce_vst3_wrapper}" text)
string(REPLACE "\r\n" "\n" text "${text}")
set(unpatched "${CMAKE_BINARY_DIR}/vst3-wrapper/unpatched.cpp")
file(WRITE "${unpatched}" "${text}")

execute_process(
    COMMAND "${PATCH_PROGRAM}" --fuzz=0 --batch --forward --no-backup-if-mismatch --reject-file=- --silent
        "${unpatched}" "${vst3_wrapper_patch}"
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

if(failed)
    message(FATAL_ERROR "cmake/vst3-wrapper.patch does not apply to ${juce_vst3_wrapper} as it stands:\n${output}")
endif()

# Only a changed result is written, so that a configure alone compiles nothing again.
configure_file("${unpatched}" "${mended_vst3_wrapper}" COPYONLY)

# juce_add_plugin builds the VST3 from the sources of juce_audio_plugin_client_VST3, among them the one file that
# includes the wrapper. The copy takes its place; its includes of "../utility/..." still find JUCE's.
get_target_property(vst3_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(juce_vst3_client_sources ${vst3_client_sources})
list(FILTER vst3_client_sources EXCLUDE REGEX "/juce_audio_plugin_client_VST3\\.cpp$")

if(vst3_client_sources STREQUAL juce_vst3_client_sources)
    message(FATAL_ERROR "juce_audio_plugin_client_VST3 has no juce_audio_plugin_client_VST3.cpp among its sources for "
        "the patched wrapper to replace: ${juce_vst3_client_sources}")
endif()

list(APPEND vst3_client_sources "${mended_vst3_wrapper}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${vst3_client_sources}")

set_source_files_properties("${mended_vst3_wrapper}" PROPERTIES
    INCLUDE_DIRECTORIES "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3")
