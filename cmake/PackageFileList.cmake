# Run by CPack after it made the packages: their file names, one a line, in packages-made.txt
# in the folder they go to (build/). That folder keeps the packages of earlier builds (another
# network, an earlier version), so the reproducibility check reads this list to know which
# are this build's. (CPack gives the paths where it made them, before it copies them there.)
set(made "")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  cmake_path(GET package FILENAME name)
  string(APPEND made "${name}\n")
endforeach()
file(WRITE "${CPACK_PACKAGE_DIRECTORY}/packages-made.txt" "${made}")
