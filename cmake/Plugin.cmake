if(APPLE)
    set(formats AU)
elseif(WIN32 AND ZIBILO_AAX_SDK)
    juce_set_aax_sdk_path("${ZIBILO_AAX_SDK}")
    set(formats AAX)
else()
    set(formats VST3 Standalone)
endif()

# Hosts find the plug-in of a saved project by these names and codes: they never change.
juce_add_plugin(Zibilo
    FORMATS ${formats}
    PRODUCT_NAME "Zibilo"
    COMPANY_NAME "Veltrano"
    COMPANY_WEBSITE "https://${ZIBILO_WEB_HOST}"
    BUNDLE_ID "com.veltrano.zibilo"
    PLUGIN_MANUFACTURER_CODE Velt
    PLUGIN_CODE Zblo
    VST3_CATEGORIES Fx Dynamics
    AAX_CATEGORY AAX_ePlugInCategory_Dynamics
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE)

zibilo_add_sources(Zibilo src/dsp/*.cpp src/processor/*.cpp src/editor/*.cpp src/editor/panel/*.cpp src/menu/*.cpp
    src/vst3/*.cpp)
target_include_directories(Zibilo PUBLIC src)

# GCC vectorises a loop that chooses between results only if computing both cannot trap, as Clang assumes anyway. No
# result changes.
set_property(SOURCE src/dsp/SaturationProcessor.cpp APPEND PROPERTY COMPILE_OPTIONS
    $<$<CXX_COMPILER_ID:GNU>:-fno-trapping-math>)

# Left to itself, GCC turns the short shifts in JUCE's oversampling filters into a call of memmove for every sample.
set_property(SOURCE "${JUCE_MODULES_DIR}/juce_dsp/juce_dsp.cpp" APPEND PROPERTY COMPILE_OPTIONS
    $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>)

set_property(SOURCE src/menu/Links.cpp src/menu/VersionChecker.cpp PROPERTY COMPILE_DEFINITIONS
    ZIBILO_UPDATE_HOST="${ZIBILO_UPDATE_HOST}"
    ZIBILO_WEB_HOST="${ZIBILO_WEB_HOST}")

find_package(CURL REQUIRED)

target_link_libraries(Zibilo
    PUBLIC zibilo_juce_settings
    PRIVATE zibilo_resources juce::juce_audio_utils juce::juce_dsp CURL::libcurl)

zibilo_share_juce(Zibilo zibilo_plugin_code)

if(TARGET Zibilo_Standalone)
    # The application is our own, so that its settings file is read by our reader rather than by JUCE's XML parser.
    zibilo_add_sources(Zibilo_Standalone src/standalone/*.cpp)
    target_compile_definitions(Zibilo_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
endif()

if(TARGET Zibilo_VST3)
    include(cmake/Vst3Wrapper.cmake)

    set(ZIBILO_VST3_BUNDLE "$<GENEX_EVAL:$<TARGET_PROPERTY:Zibilo_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")

    if(LINUX)
        target_link_options(Zibilo_VST3 PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/vst3-exports.map")
    endif()

    # Hosts look in ~/.vst3, /usr/local/lib/vst3 and /usr/lib/vst3.
    set(ZIBILO_VST3_INSTALL_DIR "lib/vst3" CACHE STRING "Where the VST3 is installed, absolute or below the prefix")
    install(DIRECTORY "${ZIBILO_VST3_BUNDLE}" DESTINATION "${ZIBILO_VST3_INSTALL_DIR}" USE_SOURCE_PERMISSIONS)
endif()
