# add_juce_modules_library (<target> MODULES <juce modules...> DEFINITIONS <options...>)
#
# Compiles the given JUCE modules once, with one set of options, into a static library. Whatever
# links the library gets the modules' headers and the same options, without compiling the
# modules again.
function (add_juce_modules_library target)
    cmake_parse_arguments (arg "" "" "MODULES;DEFINITIONS" ${ARGN})

    add_library (${target} STATIC)

    target_link_libraries (${target}
        PRIVATE
            ${arg_MODULES}
        PUBLIC
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)

    # Debian's JUCE decodes images with the system's libpng and libjpeg. Debian has neither for
    # MinGW, so the Windows build compiles JUCE's codecs against stand-ins that decode nothing.
    if (TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries (${target} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    elseif (WIN32)
        target_include_directories (${target} PRIVATE ${PROJECT_SOURCE_DIR}/project/windows)
    endif()

    target_compile_definitions (${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=0
            ${arg_DEFINITIONS}
        INTERFACE
            $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)

    target_include_directories (${target}
        INTERFACE
            $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
endfunction()
