# Run by CPack after it made the package: lintian's verdict on it, where lintian is installed
# (`make package` installs it). The package is to give lintian nothing to say: an error or a
# warning fails `make package`, shown with lintian's explanation (--info); anything else it
# says is shown.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(STATUS "lintian is not installed: the package is not checked")
  return()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  cmake_path(GET package FILENAME name)
  # Builds often run as root (containers, CI): lintian only warns about that.
  execute_process(COMMAND "${LINTIAN}" --allow-root --fail-on error,warning --info "${package}"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE verdict ERROR_VARIABLE verdict)
  if(failed)
    message(FATAL_ERROR "lintian has something to say on ${name}:\n${verdict}")
  elseif(verdict)
    message(STATUS "lintian on ${name}:\n${verdict}")
  else()
    message(STATUS "lintian on ${name}: nothing to say")
  endif()
endforeach()
