# The hardening of Debian's own packages, for the build a package is made from: the flags
# dpkg-buildflags gives with every hardening feature on (stack protector, fortified calls,
# format checks, read-only relocations bound at start) and its reproducible ones (no build path
# in the program). Its optimisation and debug flags are left out: the build type decides those.
option(KELVOR_HARDENING "Build with the hardening flags of dpkg-buildflags (make package)" OFF)

if(KELVOR_HARDENING)
  if(KELVOR_SANITIZE)
    message(FATAL_ERROR "KELVOR_HARDENING and KELVOR_SANITIZE do not go together")
  endif()
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "KELVOR_HARDENING needs dpkg-buildflags (Debian's dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=+all"
              "${DPKG_BUILDFLAGS}" --get ${kind}
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
  # Reproducible: dpkg-buildflags maps the source folder (its working directory) to "." in
  # every path the compiler writes; a build folder outside it is mapped the same way.
  add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()
