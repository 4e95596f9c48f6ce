set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# A plug-in shares its process with others built on other JUCE versions, so it exports its entry points only.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

find_program(CCACHE_PROGRAM ccache)

if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# Adds the sources that match the patterns to a target. They get JUCE's recommended warnings; JUCE's own sources,
# which are compiled into the same target, do not.
function(zibilo_add_sources target)
    file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
    get_target_property(options juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)

    if(ZIBILO_WARNINGS_AS_ERRORS)
        list(APPEND options $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
    endif()

    target_sources(${target} PRIVATE ${sources})
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()

# A multiply and an add stay two roundings: fused into one, they would give other bits than the forms that are proven
# against each other, and than a build for another processor.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-ffp-contract=off>)
