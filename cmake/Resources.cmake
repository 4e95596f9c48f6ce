set(resources
    "${ZIBILO_FONT_DIR}/Lato-Regular.ttf"
    "${ZIBILO_FONT_DIR}/Lato-Bold.ttf"
    "${PROJECT_SOURCE_DIR}/resources/about.png"
    "${PROJECT_SOURCE_DIR}/resources/close.png")

juce_add_binary_data(zibilo_resources HEADER_NAME Resources.h NAMESPACE Resources SOURCES ${resources})

# JUCE embeds the files anew only when CMake has run, so a changed file has to make it run.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resources})
