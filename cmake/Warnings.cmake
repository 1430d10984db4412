# Warnings for the project's own sources; the framework's modules keep their own settings.
function(quorrel_enable_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
        -Woverloaded-virtual -Wunused -Wno-missing-field-initializers>)
endfunction()
