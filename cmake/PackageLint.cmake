# Run by CPack after it made the package: lintian's verdict on it, where lintian is installed.
# An error fails `make package`; warnings and notes are shown.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(STATUS "lintian is not installed: the package is not checked")
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  message(STATUS "lintian ${package}")
  execute_process(COMMAND "${LINTIAN}" --fail-on error --info "${package}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "lintian finds errors in ${package}")
  endif()
endforeach()
