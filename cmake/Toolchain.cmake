# Compiler settings shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual -Wformat=2)
if(PONDWICK_WERROR)
    add_compile_options(-Werror)
endif()

if(PONDWICK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(PONDWICK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT PONDWICK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "PONDWICK_SANITIZE must be empty, 'address' or 'thread'")
endif()

find_package(Threads REQUIRED)
link_libraries(Threads::Threads)

# Tests that start threads carry this label; the ThreadSanitizer build runs only them.
set(PONDWICK_THREADED_LABEL threaded)
