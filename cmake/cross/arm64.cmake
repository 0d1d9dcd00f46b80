# The program for arm64 (64-bit Raspberry Pi OS, Debian arm64), cross-built on this machine:
# `make ARCH=arm64` configures with this file.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KELVOR_CROSS_TRIPLET aarch64-linux-gnu)
set(KELVOR_CROSS_EMULATOR qemu-aarch64-static)
include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
