# The project's own sources build with warnings as errors; JUCE's sources (compiled into the
# same targets) keep their own warning settings.
set(THUDWORK_WARNING_FLAGS -Wall -Wextra -Wno-unused-parameter -Werror)

function(thudwork_project_warnings)
    foreach(src IN LISTS ARGN)
        if(src MATCHES "\\.cpp$")
            set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS ${THUDWORK_WARNING_FLAGS})
        endif()
    endforeach()
endfunction()
