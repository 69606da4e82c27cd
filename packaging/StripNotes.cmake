# Run by CPack after the installation into its staging folder: removes the .comment and .note sections from
# the installed programs.
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/libexec/pondwick/*")
foreach(program ${programs})
    if(NOT IS_SYMLINK ${program})
        execute_process(COMMAND ${CPACK_PONDWICK_STRIP} --remove-section=.comment --remove-section=.note ${program}
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "cannot strip ${program}")
        endif()
    endif()
endforeach()
