# A build for another Debian architecture with Debian's own cross compiler
# (crossbuild-essential-<arch>) and that architecture's libraries installed beside this
# machine's (multiarch: /usr/lib/<triplet>), as scripts/install-deps.sh --arch installs them.
# Its programs run here under qemu-user: the tests through CMAKE_CROSSCOMPILING_EMULATOR, and
# whatever they start through the emulator's binfmt_misc entry.
set(CMAKE_SYSTEM_NAME Linux)
# The fuzzers' build names clang itself, for that architecture.
if(NOT DEFINED CMAKE_CXX_COMPILER)
  set(CMAKE_C_COMPILER ${KELVOR_CROSS_TRIPLET}-gcc)
  set(CMAKE_CXX_COMPILER ${KELVOR_CROSS_TRIPLET}-g++)
elseif(CMAKE_CXX_COMPILER MATCHES "clang")
  set(CMAKE_CXX_COMPILER_TARGET ${KELVOR_CROSS_TRIPLET})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${KELVOR_CROSS_TRIPLET})
# pkg-config reads that architecture's .pc files, not this machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${KELVOR_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${KELVOR_CROSS_EMULATOR})
