# The files a package of the program carries besides the program: its man page under the
# program's name, the copyright file and the changelog, written when the build is configured.

# kelvor_program_name(<network name> <variable>): the program's name for a network.
# "Kelvin Valley Net" gives kelvor-kelvin-valley-net (Debian names are lower-case letters,
# digits and "-"), "Réseau Québec" kelvor-reseau-quebec; no name gives plain kelvor.
function(kelvor_program_name network_name variable)
  string(TOLOWER "${network_name}" suffix)
  # The letters with marks that code page 437 has, and so a network's name may hold.
  foreach(pair IN ITEMS ä:a à:a á:a â:a å:a Ä:a Å:a æ:ae Æ:ae ç:c Ç:c é:e è:e ê:e ë:e É:e
                        í:i ì:i î:i ï:i ñ:n Ñ:n ó:o ò:o ô:o ö:o Ö:o ú:u ù:u û:u ü:u Ü:u ÿ:y ß:ss)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 marked)
    list(GET pair 1 plain)
    string(REPLACE "${marked}" "${plain}" suffix "${suffix}")
  endforeach()
  string(REGEX REPLACE "[^a-z0-9]+" "-" suffix "${suffix}")
  string(REGEX REPLACE "^-+|-+$" "" suffix "${suffix}")
  if(suffix)
    set(${variable} "kelvor-${suffix}" PARENT_SCOPE)
  else()
    set(${variable} "kelvor" PARENT_SCOPE)
  endif()
endfunction()

# kelvor_package_version(<profile version> <variable>): the package's version, the profile's
# after the program's: 0.1.0+2026.12.01 for 2026-12-01, so that a rebuilt list upgrades the
# installed package. A Debian version without a revision takes no "-".
function(kelvor_package_version profile_version variable)
  set(version "${PROJECT_VERSION}")
  if(profile_version)
    string(REPLACE "-" "." list_version "${profile_version}")
    string(APPEND version "+${list_version}")
  endif()
  set(${variable} "${version}" PARENT_SCOPE)
endfunction()

# kelvor_man_page(<output> <program> <network name>): docs/kelvor.1 for the program of that
# name, which applies to join that network.
function(kelvor_man_page output program network_name)
  set(source "${PROJECT_SOURCE_DIR}/docs/kelvor.1")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" page)
  if(NOT program STREQUAL "kelvor")
    set(name_line "kelvor \\- KELVOR Application Creator: apply to join an echomail network\n")
    string(FIND "${page}" "${name_line}" at)
    string(FIND "${page}" ".TH KELVOR 1 " title_at)
    if(at LESS 0 OR NOT title_at EQUAL 0)
      message(FATAL_ERROR "${source}: its title line or NAME line is no longer as "
                          "cmake/PackageFiles.cmake expects it")
    endif()
    # A backslash would start an escape in the page.
    string(REPLACE "\\" "\\e" network "${network_name}")
    string(REPLACE "${name_line}"
           "${program} \\- KELVOR Application Creator: apply to join ${network}\n" page "${page}")
    string(TOUPPER "${program}" title)
    string(REPLACE ".TH KELVOR 1 " ".TH ${title} 1 " page "${page}")
    # The program's name where it stands as a command: alone or with its options.
    string(REGEX REPLACE "\n\\.B kelvor( |\n)" "\n.B ${program}\\1" page "${page}")
    # Its folders (documentation, the online service's), the online service's account, package
    # and units, all named after the program.
    foreach(folder IN ITEMS /usr/share/doc /var/lib /etc /usr/libexec)
      string(REPLACE "${folder}/kelvor/" "${folder}/${program}/" page "${page}")
    endforeach()
    string(REPLACE "-" "\\-" roff_program "${program}")
    foreach(suffix IN ITEMS online telnet web notify)
      string(REPLACE "kelvor\\-${suffix}" "${roff_program}\\-${suffix}" page "${page}")
    endforeach()
    string(REPLACE "\\fBkelvor\\fR" "\\fB${roff_program}\\fR" page "${page}")
    string(REPLACE "\n.BR kelvor " "\n.BR ${roff_program} " page "${page}")
  endif()
  file(WRITE "${output}" "${page}")
endfunction()

# kelvor_guide(<output> <program>): docs/COORDINATORS.md for the program of that name. The
# guide is written for the example network's program, kelvor-tamaracknet, and names its
# account, folders and units after it: each of those names becomes the program's.
function(kelvor_guide output program)
  set(source "${PROJECT_SOURCE_DIR}/docs/COORDINATORS.md")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" guide)
  # The paragraph that tells a reader of the sources how to read the names.
  set(start "<!-- The names: the package's copy says this paragraph in its own words. -->\n")
  set(end "<!-- The names end. -->\n")
  string(FIND "${guide}" "${start}" at)
  string(FIND "${guide}" "${end}" end_at)
  if(at LESS 0 OR end_at LESS at)
    message(FATAL_ERROR "${source}: the paragraph on the names is no longer marked as "
                        "cmake/PackageFiles.cmake expects it")
  endif()
  string(SUBSTRING "${guide}" 0 ${at} before)
  string(LENGTH "${end}" length)
  math(EXPR end_at "${end_at} + ${length}")
  string(SUBSTRING "${guide}" ${end_at} -1 after)
  set(guide "${before}The lines below name this package's program, `${program}`, and its account, folders
and units, which are named after it.
${after}")
  string(REPLACE "kelvor-tamaracknet" "${program}" guide "${guide}")
  file(WRITE "${output}" "${guide}")
endfunction()

# kelvor_gzip(<input> <output>): compressed as Debian wants its documentation: at the
# highest level, without a name or a time stamp inside, so the same input gives the same bytes.
function(kelvor_gzip input output)
  execute_process(COMMAND gzip -9 -n -c "${input}" OUTPUT_FILE "${output}"
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# kelvor_static_runtime_sources(<variable> <copyright variable>): the Debian source packages
# of the C++ runtime the program links into itself (KELVOR_STATIC_CXX_RUNTIME), as Built-Using
# names them: "gcc-12 (= 12.2.0-14+deb12u1)", or a cross compiler's "gcc-12-cross (= 15)";
# empty when the runtime is not linked in. The copyright variable gets the copyright file of
# the package the runtime comes from, which has the runtime's license.
function(kelvor_static_runtime_sources variable copyright_variable)
  set(sources "")
  set(copyright "")
  if(KELVOR_STATIC_CXX_RUNTIME)
    foreach(library libstdc++.a libgcc.a libgcc_eh.a)
      execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${library}
                      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE
                      COMMAND_ERROR_IS_FATAL ANY)
      # As dpkg knows it: clang gives "/usr/bin/../lib/gcc/...".
      file(REAL_PATH "${path}" path)
      # "libstdc++-12-dev:amd64: /usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a"
      execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner
                      RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(failed AND KELVOR_HARDENING)
        message(FATAL_ERROR "${path} (the C++ runtime linked into the program) belongs to no "
                            "Debian package: the package cannot say what it carries")
      elseif(failed)
        # Only a package build (make package) needs to know.
        set(sources "")
        set(copyright "")
        break()
      endif()
      string(REGEX REPLACE "[:,].*" "" owner "${owner}")
      if(NOT copyright)
        set(copyright "/usr/share/doc/${owner}/copyright")
      endif()
      execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})"
                              "${owner}"
                      OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
      list(APPEND sources "${source}")
    endforeach()
    list(REMOVE_DUPLICATES sources)
  endif()
  list(JOIN sources ", " sources)
  set(${variable} "${sources}" PARENT_SCOPE)
  set(${copyright_variable} "${copyright}" PARENT_SCOPE)
endfunction()

# The GCC Runtime Library Exception, from the copyright file of the package the program's
# runtime comes from (libstdc++-12-dev's is gcc-12-base's; a cross compiler's
# libstdc++-12-dev-arm64-cross has its own), as a copyright file's License text (indented,
# blank lines as " ."); empty where it cannot be found.
function(kelvor_gcc_runtime_exception gcc_copyright variable)
  set(${variable} "" PARENT_SCOPE)
  if(NOT gcc_copyright OR NOT EXISTS "${gcc_copyright}")
    return()
  endif()
  file(READ "${gcc_copyright}" text)
  string(FIND "${text}" "GCC RUNTIME LIBRARY EXCEPTION" start)
  set(last_words "requirements of the license of GCC.")
  string(FIND "${text}" "${last_words}" end)
  if(start LESS 0 OR end LESS start)
    return()
  endif()
  string(LENGTH "${last_words}" length)
  math(EXPR length "${end} + ${length} - ${start}")
  string(SUBSTRING "${text}" ${start} ${length} exception)
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" exception "${exception}")
  string(REPLACE "\n" "\n " exception " ${exception}")
  set(${variable} "${exception}" PARENT_SCOPE)
endfunction()

# kelvor_copyright_file(<output> <upstream contact> <program> <runtime sources>
#                       <runtime copyright>): the machine-readable copyright file, with the
# license of LICENSE and, where the program carries the C++ runtime linked in (runtime sources
# and the copyright file of their package, as from kelvor_static_runtime_sources), the
# runtime's copyright and license.
function(kelvor_copyright_file output contact program runtime_sources runtime_copyright)
  set(license_file "${PROJECT_SOURCE_DIR}/LICENSE")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${license_file}")
  file(STRINGS "${license_file}" lines)
  # LICENSE: the title, the copyright line, then the license's text.
  set(copyright "")
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^Copyright \\(c\\) (.*)$")
      set(copyright "${CMAKE_MATCH_1}")
    elseif(copyright)
      if(line STREQUAL "")
        string(APPEND text " .\n")
      else()
        string(APPEND text " ${line}\n")
      endif()
    endif()
  endforeach()
  if(NOT copyright)
    message(FATAL_ERROR "${license_file} has no \"Copyright (c) ...\" line")
  endif()
  string(REGEX REPLACE "^ \\.\n" "" text "${text}")
  set(runtime "")
  if(runtime_sources)
    kelvor_gcc_runtime_exception("${runtime_copyright}" exception)
    if(NOT exception)
      message(FATAL_ERROR "The GCC Runtime Library Exception was not found in the C++ "
                          "runtime's copyright file (${runtime_copyright}): the package cannot "
                          "give the runtime's license")
    endif()
    set(runtime "
Files: usr/bin/${program}
Copyright: Free Software Foundation, Inc.
License: GPL-3+ with GCC-exception-3.1
Comment: The program carries the GNU C++ runtime (libstdc++ and libgcc) linked in, from
 ${runtime_sources}, as the package's Built-Using says; the rest of the program is
 under the Expat license above.

License: GPL-3+ with GCC-exception-3.1
 The runtime is free software; you can redistribute it and/or modify it under the terms
 of the GNU General Public License as published by the Free Software Foundation; either
 version 3, or (at your option) any later version, with the GCC Runtime Library
 Exception, version 3.1, below.
 .
 On Debian systems, the complete text of the GNU General Public License version 3 is in
 /usr/share/common-licenses/GPL-3.
 .
${exception}
")
  endif()
  file(WRITE "${output}"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: KELVOR
Upstream-Contact: ${contact}

Files: *
Copyright: ${copyright}
License: Expat
Comment: The MIT license.
${runtime}
License: Expat
${text}")
endfunction()

# kelvor_changelog(<output> <package> <version> <maintainer> <network name> <profile version>):
# the package's changelog: one entry, for this build.
function(kelvor_changelog output package version maintainer network_name profile_version)
  set(entry "KELVOR ${PROJECT_VERSION}")
  if(network_name)
    string(APPEND entry " for ${network_name}")
  endif()
  if(profile_version)
    string(APPEND entry ", network profile version ${profile_version}")
  endif()
  # The time of the build (or SOURCE_DATE_EPOCH's), as Debian changelogs write it.
  string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  file(WRITE "${output}"
"${package} (${version}) unstable; urgency=medium

  * ${entry}.

 -- ${maintainer}  ${date}
")
endfunction()

# kelvor_online_files(<folder> <program>): the files of the online service's package
# (packaging/online/), made for the program's name into <folder>: the systemd units under their
# installed names (<program>-telnet.socket, <program>-telnet@.service, <program>-web.service,
# <program>-notify.path and .service), the sshd_config snippet `sshd.conf`, the account's
# login shell `online-login`, the web terminal's colours, and the maintainer scripts with
# the conffiles list.
function(kelvor_online_files folder program)
  set(source "${PROJECT_SOURCE_DIR}/packaging/online")
  foreach(unit IN ITEMS telnet.socket telnet@.service web.service notify.path notify.service)
    configure_file("${source}/${unit}.in" "${folder}/${program}-${unit}" @ONLY)
  endforeach()
  foreach(name IN ITEMS sshd.conf online-login postinst prerm postrm conffiles)
    configure_file("${source}/${name}.in" "${folder}/${name}" @ONLY)
  endforeach()
  configure_file("${source}/shellinabox-pc-colours.css" "${folder}/shellinabox-pc-colours.css"
                 @ONLY)
endfunction()
