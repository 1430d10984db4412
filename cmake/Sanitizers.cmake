# -DQUORREL_SANITIZE=thread|address builds everything with that sanitizer.
set(QUORREL_SANITIZE "" CACHE STRING "Sanitizer build: thread or address (empty for none)")

if(QUORREL_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -g -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(QUORREL_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -g -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(NOT QUORREL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUORREL_SANITIZE must be thread, address or empty")
endif()
