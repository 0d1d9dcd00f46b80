# Installation and the Debian package: the program, named after the network it is built for.
include(GNUInstallDirs)
install(TARGETS kelvor RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${PROJECT_SOURCE_DIR}/docs/kelvor.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

kelvor_profile_setting("${KELVOR_NETWORK_DIR}" network_name network_name)
kelvor_profile_setting("${KELVOR_NETWORK_DIR}" echo_coordinator echo_coordinator)

# "Kelvin Valley Net" gives kelvor-kelvin-valley-net: Debian names are lower-case letters,
# digits and "-". A network without a name (the default profile) gives plain kelvor.
string(TOLOWER "${network_name}" package_suffix)
string(REGEX REPLACE "[^a-z0-9]+" "-" package_suffix "${package_suffix}")
string(REGEX REPLACE "^-+|-+$" "" package_suffix "${package_suffix}")
if(package_suffix)
  set(CPACK_PACKAGE_NAME "kelvor-${package_suffix}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "apply to join ${network_name} (KELVOR Application Creator)")
  # Every network's package installs /usr/bin/kelvor: one at a time.
  set(CPACK_DEBIAN_PACKAGE_PROVIDES "kelvor")
  set(CPACK_DEBIAN_PACKAGE_CONFLICTS "kelvor")
  set(CPACK_DEBIAN_PACKAGE_REPLACES "kelvor")
else()
  set(CPACK_PACKAGE_NAME "kelvor")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "apply to join an echomail network (KELVOR Application Creator)")
endif()
if(echo_coordinator)
  set(CPACK_PACKAGE_CONTACT "${echo_coordinator}")
else()
  set(CPACK_PACKAGE_CONTACT "The KELVOR Team")
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION "The program a BBS operator runs to apply to join the network: \
a form for the applicant's details that writes the application file, and the network's echo \
list on the screen and on the printer.")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "comm")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads libcups only to print (devices/cups_library.h), so dpkg-shlibdeps cannot see
# it: named here, at the version that has every function the printer calls (httpConnect2).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcups2 (>= 1.7.0)")
include(CPack)
