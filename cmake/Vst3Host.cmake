# The bare VST3 host of the tests and the fuzz targets: it meets the built plug-in through the VST3 interfaces alone,
# with no JUCE of its own. It is compiled against the SDK's interface headers that JUCE installs, and needs none of the
# SDK's sources.
add_library(zibilo_vst3_host STATIC)
zibilo_add_sources(zibilo_vst3_host ${PROJECT_SOURCE_DIR}/tests/support/Vst3Host.cpp)
target_include_directories(zibilo_vst3_host PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_include_directories(zibilo_vst3_host SYSTEM PUBLIC
    "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_link_libraries(zibilo_vst3_host PUBLIC ${CMAKE_DL_LIBS})
