# The files of the Debian package, made as cmake/PackageFiles.cmake makes them for a build:
# run with cmake -DPROJECT_SOURCE_DIR=... -DPROJECT_VERSION=... -DWORK_DIR=... -P.
include("${PROJECT_SOURCE_DIR}/cmake/PackageFiles.cmake")
set(failures 0)
function(expect what got expected)
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "${what}: got \"${got}\", expected \"${expected}\"")
  endif()
endfunction()
function(expect_match what text pattern)
  if(NOT text MATCHES "${pattern}")
    message(SEND_ERROR "${what}: \"${text}\" does not match ${pattern}")
  endif()
endfunction()

# The program's name for a network's name.
foreach(case IN ITEMS "TamarackNet=kelvor-tamaracknet" "Kelvin Valley Net=kelvor-kelvin-valley-net"
                      "=kelvor" "--  --=kelvor" " Fido/Net #2 =kelvor-fido-net-2"
                      "Réseau Québec=kelvor-reseau-quebec" "Straße Ümlaut=kelvor-strasse-umlaut"
                      "Ωmega=kelvor-mega")
  string(FIND "${case}" "=" at)
  string(SUBSTRING "${case}" 0 ${at} network)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${case}" ${at} -1 expected)
  kelvor_program_name("${network}" program)
  expect("program name of '${network}'" "${program}" "${expected}")
endforeach()

# The package's version: the program's, then the profile's, in a form dpkg orders.
kelvor_package_version("" version)
expect("version without a profile version" "${version}" "${PROJECT_VERSION}")
kelvor_package_version("2026-12-01" version)
expect("version of a dated list" "${version}" "${PROJECT_VERSION}+2026.12.01")
kelvor_package_version("3~rc1" version)
expect("version with a tilde" "${version}" "${PROJECT_VERSION}+3~rc1")
find_program(DPKG dpkg)
if(DPKG)
  kelvor_package_version("2026-12-01" older)
  kelvor_package_version("2027-01-15" newer)
  foreach(pair IN ITEMS "${PROJECT_VERSION};${older}" "${older};${newer}")
    list(GET pair 0 before)
    list(GET pair 1 after)
    execute_process(COMMAND "${DPKG}" --compare-versions "${before}" lt "${after}"
                    RESULT_VARIABLE later)
    expect("dpkg orders ${pair}" "${later}" "0")
  endforeach()
endif()

# The man page of a network's program.
kelvor_man_page("${WORK_DIR}/kelvor-x.1" "kelvor-tamaracknet" "Tamarack\\Net")
file(STRINGS "${WORK_DIR}/kelvor-x.1" page)
list(GET page 0 title)
expect_match("title line" "${title}" "^\\.TH KELVOR-TAMARACKNET 1 ")
list(FIND page "kelvor-tamaracknet \\- KELVOR Application Creator: apply to join Tamarack\\eNet"
     name_line)
if(name_line LESS 0)
  message(SEND_ERROR "the NAME line does not name the program and its network")
endif()
# Every name of the online service is the network program's: its guide, account, folder,
# package and units.
foreach(line IN ITEMS ".I /usr/share/doc/kelvor-tamaracknet/COORDINATORS.md.gz"
                      ".IR /var/lib/kelvor-tamaracknet/intake ."
                      ".B kelvor\\-tamaracknet\\-online"
                      "the account \\fBkelvor\\-tamaracknet\\fR"
                      ".BR kelvor\\-tamaracknet 's,"
                      ".B kelvor\\-tamaracknet\\-web.service")
  list(FIND page "${line}" found)
  if(found LESS 0)
    message(SEND_ERROR "the network's man page has no line \"${line}\"")
  endif()
endforeach()
set(left "${page}")
list(FILTER left INCLUDE REGEX "^\\.B kelvor( |$)|kelvor\\\\-(online|telnet|web|notify)|/kelvor/")
expect("names of plain kelvor left" "${left}" "")
kelvor_man_page("${WORK_DIR}/kelvor.1" "kelvor" "")
file(READ "${WORK_DIR}/kelvor.1" default_page)
file(READ "${PROJECT_SOURCE_DIR}/docs/kelvor.1" source_page)
expect("the default build's man page" "${default_page}" "${source_page}")

# The copyright file: machine-readable, the license's whole text; with the C++ runtime linked
# in, the runtime's license for the program too.
kelvor_copyright_file("${WORK_DIR}/copyright" "Jane Doe <jane@example.org>" "kelvor-x" "" "")
file(READ "${WORK_DIR}/copyright" copyright)
expect_match("copyright format" "${copyright}"
  "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\nUpstream-Name: KELVOR\nUpstream-Contact: Jane Doe <jane@example.org>\n\nFiles: \\*\nCopyright: [0-9]+ The KELVOR authors\nLicense: Expat\n")
expect_match("license text" "${copyright}"
  "\n\nLicense: Expat\n Permission is hereby granted.*\n \\.\n THE SOFTWARE IS PROVIDED \"AS IS\".*SOFTWARE\\.\n$")
string(FIND "${copyright}" "GCC" gcc_named)
expect("the runtime named without the runtime linked in" "${gcc_named}" "-1")
# The runtime's license as the copyright file of the runtime's package gives it: the native
# compiler's (libstdc++-N-dev's, gcc-N-base's) and any cross compiler's
# (libstdc++-N-dev-<arch>-cross has one of its own).
file(GLOB runtime_copyrights "/usr/share/doc/gcc-*-base/copyright"
     "/usr/share/doc/libstdc++-*-dev-*-cross/copyright")
list(FILTER runtime_copyrights INCLUDE REGEX "/(gcc-[0-9]+-base|libstdc\\+\\+-[0-9]+-dev-[a-z0-9]+-cross)/copyright$")
foreach(runtime_copyright IN LISTS runtime_copyrights)
  kelvor_copyright_file("${WORK_DIR}/copyright" "Jane Doe <jane@example.org>" "kelvor-x"
                        "gcc-12 (= 12.2.0-14)" "${runtime_copyright}")
  file(READ "${WORK_DIR}/copyright" copyright)
  expect_match("the runtime's files (${runtime_copyright})" "${copyright}"
    "\nFiles: usr/bin/kelvor-x\nCopyright: Free Software Foundation, Inc\\.\nLicense: GPL-3\\+ with GCC-exception-3\\.1\nComment: [^\n]*\n [^\n]*gcc-12 \\(= 12\\.2\\.0-14\\)")
  expect_match("the runtime's license (${runtime_copyright})" "${copyright}"
    "\nLicense: GPL-3\\+ with GCC-exception-3\\.1\n [^\n]*\n.*/usr/share/common-licenses/GPL-3\\.\n \\.\n GCC RUNTIME LIBRARY EXCEPTION\n \\.\n.*requirements of the license of GCC\\.\n\nLicense: Expat\n")
endforeach()

# The changelog: one entry dpkg-parsechangelog reads.
kelvor_changelog("${WORK_DIR}/changelog" "kelvor-tamaracknet" "0.1.0+2026.12.01"
                 "Jane Doe <jane@example.org>" "TamarackNet" "2026-12-01")
file(READ "${WORK_DIR}/changelog" changelog)
expect_match("changelog" "${changelog}"
  "^kelvor-tamaracknet \\(0\\.1\\.0\\+2026\\.12\\.01\\) unstable; urgency=medium\n\n  \\* KELVOR ${PROJECT_VERSION} for TamarackNet, network profile version 2026-12-01\\.\n\n -- Jane Doe <jane@example.org>  [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] [0-9]+ [0-9:]+ \\+0000\n$")
find_program(PARSECHANGELOG dpkg-parsechangelog)
if(PARSECHANGELOG)
  execute_process(COMMAND "${PARSECHANGELOG}" -l "${WORK_DIR}/changelog" -S Version
                  OUTPUT_VARIABLE parsed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE complaints)
  expect("dpkg-parsechangelog's version" "${parsed}" "0.1.0+2026.12.01")
  expect("dpkg-parsechangelog's complaints" "${complaints}" "")
endif()

# The online package's files for a network's program run that network's program, as its own
# account, on its own folder; no placeholder is left in any of them.
kelvor_online_files("${WORK_DIR}/online_files" "kelvor-tamaracknet")
file(READ "${WORK_DIR}/online_files/kelvor-tamaracknet-telnet@.service" service)
expect_match("the telnet service's command" "${service}"
  "\nExecStart=/usr/sbin/telnetd --no-hostinfo --exec-login \"/usr/bin/kelvor-tamaracknet --intake /var/lib/kelvor-tamaracknet/intake\"\nStandardInput=socket\nStandardError=journal\nUser=kelvor-tamaracknet\nGroup=kelvor-tamaracknet\n")
file(READ "${WORK_DIR}/online_files/sshd.conf" snippet)
expect_match("the sshd snippet's command" "${snippet}"
  "\nMatch User kelvor-tamaracknet\n\tForceCommand /usr/bin/kelvor-tamaracknet --intake /var/lib/kelvor-tamaracknet/intake\n")
file(READ "${WORK_DIR}/online_files/online-login" login)
expect_match("the login shell's one command" "${login}"
  "\nexec /usr/bin/kelvor-tamaracknet --intake /var/lib/kelvor-tamaracknet/intake\n$")
file(GLOB made "${WORK_DIR}/online_files/*")
list(LENGTH made count)
expect("the online package's files" "${count}" "12")
foreach(path IN LISTS made)
  file(READ "${path}" text)
  # The one @ that stays is the telnet service's template name.
  string(REPLACE "telnet@.service" "" text "${text}")
  string(FIND "${text}" "@" at)
  expect("an @ left in ${path}" "${at}" "-1")
endforeach()

# The guide names the example network's program; a network's copy names its own.
kelvor_guide("${WORK_DIR}/guide.md" "kelvor-othernet")
file(READ "${WORK_DIR}/guide.md" guide)
string(FIND "${guide}" "kelvor-tamaracknet" left)
expect("kelvor-tamaracknet left in another network's guide" "${left}" "-1")
string(FIND "${guide}" "The lines below name this package's program, `kelvor-othernet`," said)
if(said LESS 0)
  message(SEND_ERROR "the guide of kelvor-othernet does not say whose names it gives")
endif()
string(FIND "${guide}" "/var/lib/kelvor-othernet/intake" named)
if(named LESS 0)
  message(SEND_ERROR "the guide of kelvor-othernet does not name its intake folder")
endif()
