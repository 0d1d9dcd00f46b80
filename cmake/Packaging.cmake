# Installation and the Debian package of the program for the network it is built for.
#
# A network's program is kelvor-<network>, with its man page: the packages of several networks
# install side by side. The build without a network installs plain kelvor.
include(GNUInstallDirs)
include(cmake/PackageFiles.cmake)

kelvor_profile_setting("${KELVOR_NETWORK_DIR}" network_name network_name)
kelvor_profile_setting("${KELVOR_NETWORK_DIR}" echo_coordinator echo_coordinator)
kelvor_profile_setting("${KELVOR_NETWORK_DIR}" version profile_version)
kelvor_profile_setting("${KELVOR_NETWORK_DIR}" maintainer maintainer)

kelvor_program_name("${network_name}" program)
if(network_name)
  set(summary "apply to join ${network_name} (KELVOR Application Creator)")
  set(online_summary "take applications to join ${network_name} online (KELVOR)")
else()
  set(summary "apply to join an echomail network (KELVOR Application Creator)")
  set(online_summary "take applications to join an echomail network online (KELVOR)")
endif()

# Who answers for the package. Without a maintainer setting the package still builds, under
# an address that says it reaches nobody.
if(NOT maintainer)
  if(echo_coordinator)
    set(maintainer "${echo_coordinator} <nobody@kelvor.invalid>")
  else()
    set(maintainer "The KELVOR authors <nobody@kelvor.invalid>")
  endif()
  if(network_name)
    message(WARNING "${KELVOR_NETWORK_DIR}/network.conf sets no maintainer: the package names "
                    "\"${maintainer}\". Set maintainer = Name <address> for your users to reach you.")
  endif()
endif()

kelvor_package_version("${profile_version}" package_version)

set(files "${CMAKE_CURRENT_BINARY_DIR}/package_files")
set(man_page "${files}/${program}.1")
kelvor_man_page("${man_page}" "${program}" "${network_name}")
kelvor_gzip("${man_page}" "${man_page}.gz")
# The C++ runtime linked into the program comes from another Debian source package: the
# package says so (Built-Using), and its copyright file gives the runtime's license.
kelvor_static_runtime_sources(runtime_sources runtime_copyright)
kelvor_copyright_file("${files}/copyright" "${maintainer}" "${program}" "${runtime_sources}"
                      "${runtime_copyright}")
kelvor_changelog("${files}/changelog" "${program}" "${package_version}" "${maintainer}"
                 "${network_name}" "${profile_version}")
kelvor_gzip("${files}/changelog" "${files}/changelog.gz")

# Two packages: the program (what a sysop installs to apply) and <program>-online (what the
# coordinator installs beside it to take applications from callers: the account, the folder,
# the units); see docs/ARCHITECTURE.md.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
install(PROGRAMS "$<TARGET_FILE:kelvor>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${program}")
# install(PROGRAMS) does not strip of itself; `cmake --install --strip` and CPack ask for it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                            --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES "${man_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# The coordinators' guide, with the program's names in it.
kelvor_guide("${files}/COORDINATORS.md" "${program}")
kelvor_gzip("${files}/COORDINATORS.md" "${files}/COORDINATORS.md.gz")
install(FILES "${files}/copyright" "${files}/changelog.gz" "${files}/COORDINATORS.md.gz"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${program}")
# The lines of binkd's configuration that receiving --send needs, and crashmail's settings for
# tossing its netmail.
install(FILES "${PROJECT_SOURCE_DIR}/examples/binkd.cfg" "${PROJECT_SOURCE_DIR}/examples/crashmail.prefs"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${program}/examples")

# The online service, every part of it off until the coordinator switches it on.
set(online "${files}/online")
kelvor_online_files("${online}" "${program}")
kelvor_changelog("${online}/changelog" "${program}-online" "${package_version}" "${maintainer}"
                 "${network_name}" "${profile_version}")
kelvor_gzip("${online}/changelog" "${online}/changelog.gz")
set(KELVOR_SYSTEMD_UNIT_DIR "/lib/systemd/system" CACHE STRING
    "Where the online package installs its systemd units")
install(FILES "${online}/${program}-telnet.socket" "${online}/${program}-telnet@.service"
              "${online}/${program}-web.service" "${online}/${program}-notify.path"
              "${online}/${program}-notify.service"
        DESTINATION "${KELVOR_SYSTEMD_UNIT_DIR}" COMPONENT online)
install(FILES "${online}/sshd.conf" DESTINATION "/etc/${program}" COMPONENT online)
install(PROGRAMS "${online}/online-login" DESTINATION "${CMAKE_INSTALL_LIBEXECDIR}/${program}"
        COMPONENT online)
install(FILES "${online}/shellinabox-pc-colours.css"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/${program}" COMPONENT online)
install(FILES "${files}/copyright" "${online}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${program}-online" COMPONENT online)

set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program online)
set(CPACK_PACKAGE_NAME "${program}")
set(CPACK_PACKAGE_VERSION "${package_version}")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME "${program}")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${summary}
The program a BBS operator runs to apply to join the network: a
form for the applicant's details that writes the application file, and the
network's echo list on the screen and on the printer.")
set(CPACK_DEBIAN_ONLINE_PACKAGE_NAME "${program}-online")
set(CPACK_DEBIAN_ONLINE_DESCRIPTION "${online_summary}
What the network's coordinator installs to take applications from callers
over telnet, SSH and a web browser: the account callers log in as, whose
login shell runs the program alone, the folder their applications land in,
which the account's group may handle, and the systemd units, the sshd
settings and the web terminal's service. Nothing is switched on until the
coordinator does so (the guide in /usr/share/doc/${program}/).")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "comm")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for the machine it is built for (CPack would name this one's).
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t "${CMAKE_LIBRARY_ARCHITECTURE}" -q DEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
# The program loads libcups only to print (devices/cups_library.h), so dpkg-shlibdeps cannot see
# it: named here, at the version that has every function the printer calls (httpConnect2). A
# recommendation, not a dependency: without it everything but printing works, and Print Echo
# List says which library is missing; a minimal machine is spared libcups2 and what it brings.
set(recommends "libcups2 (>= 1.7.0)")
# CPack has no Built-Using of its own; the control file's fields are written one a line in the
# order of their names, so the field goes on the line after Recommends.
if(runtime_sources)
  string(APPEND recommends "\nBuilt-Using: ${runtime_sources}")
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "${recommends}")
# The online package holds no program of its own: the same for every architecture.
set(CPACK_DEBIAN_ONLINE_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_ONLINE_PACKAGE_DEPENDS
    "${program} (= ${package_version}), adduser")
set(CPACK_DEBIAN_ONLINE_PACKAGE_SUGGESTS "inetutils-telnetd, openssh-server, shellinabox")
set(CPACK_DEBIAN_ONLINE_PACKAGE_CONTROL_EXTRA
    "${online}/postinst;${online}/prerm;${online}/postrm;${online}/conffiles")
set(CPACK_DEBIAN_ONLINE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Files and folders root:root, 0644 and 0755, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Which packages this build made (for the reproducibility check), then lintian's verdict on
# them, where lintian is installed.
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PackageFileList.cmake"
                             "${PROJECT_SOURCE_DIR}/cmake/PackageLint.cmake")
include(CPack)
