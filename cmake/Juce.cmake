# Another JUCE is named in the usual way, with JUCE_DIR or CMAKE_PREFIX_PATH.
find_package(JUCE CONFIG REQUIRED)

# How JUCE is configured wherever we compile it.
add_library(zibilo_juce_settings INTERFACE)

target_compile_definitions(zibilo_juce_settings INTERFACE
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=0    # a nested loop freezes a Linux host
    JUCE_USE_CURL=0                 # the update check calls libcurl itself
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0)             # GTK 3 clashes with hosts

target_include_directories(zibilo_juce_settings SYSTEM INTERFACE "${JUCE_MODULES_DIR}")

if(LINUX)
    # Debian's JUCE comes without its bundled codecs.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
    target_link_libraries(zibilo_juce_settings INTERFACE PkgConfig::CODECS)
endif()

# Lets others link a static library that has JUCE compiled into it, without compiling JUCE again.
function(zibilo_share_juce library interface)
    add_library(${interface} INTERFACE)
    target_link_libraries(${interface} INTERFACE ${library})
    target_compile_definitions(${interface} INTERFACE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
    target_include_directories(${interface} INTERFACE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
endfunction()
