# Network profiles: the profile folder a program is built for becomes part of its source.

# kelvor_network_program(<target> <profile folder>): the program for one network, with the
# folder's settings and echo list compiled in; the library <target>_built_in_profile holds
# that profile's BuiltInProfile() alone, for tests that run the same program in-process. A
# profile the program cannot be built with stops the build with a message naming the file
# and line.
function(kelvor_network_program target profile)
  if(NOT IS_DIRECTORY "${profile}")
    message(FATAL_ERROR "There is no network profile folder ${profile}")
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_profile.cpp")
  add_custom_command(
    OUTPUT "${source}"
    # The target by name: a cross build runs it under its emulator.
    COMMAND kelvor_profile_compiler "${profile}" "${source}" "${source}.d"
    DEPFILE "${source}.d"
    DEPENDS kelvor_profile_compiler
    COMMENT "Building the network profile ${profile} into ${target}"
    VERBATIM)
  add_library(${target}_built_in_profile STATIC "${source}")
  target_link_libraries(${target}_built_in_profile PUBLIC kelvor_network)
  kelvor_target_warnings(${target}_built_in_profile)
  kelvor_size_optimized(${target}_built_in_profile)
  add_executable(${target} "${PROJECT_SOURCE_DIR}/src/app/main.cpp")
  target_link_libraries(${target} PRIVATE kelvor_app ${target}_built_in_profile)
  if(KELVOR_STATIC_CXX_RUNTIME AND NOT KELVOR_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  kelvor_target_warnings(${target})
  kelvor_size_optimized(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
endfunction()

# kelvor_profile_setting(<profile folder> <name> <variable>): a setting's value as the
# settings file writes it (UTF-8), for the package's name and fields; empty when left out.
# The program itself gets its values from kelvor_profile_compiler, which checks them.
function(kelvor_profile_setting profile name variable)
  set(value "")
  set(settings_file "${profile}/network.conf")
  if(EXISTS "${settings_file}")
    file(STRINGS "${settings_file}" lines ENCODING UTF-8)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*${name}[ \t]*=(.*)$")
        string(STRIP "${CMAKE_MATCH_1}" value)
      endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${settings_file}")
  endif()
  set(${variable} "${value}" PARENT_SCOPE)
endfunction()
