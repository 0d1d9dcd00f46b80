# The program for armhf (32-bit Raspberry Pi OS, Debian armhf: ARMv7 with hardware floating
# point), cross-built on this machine: `make ARCH=armhf` configures with this file.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KELVOR_CROSS_TRIPLET arm-linux-gnueabihf)
set(KELVOR_CROSS_EMULATOR qemu-arm-static)
include("${CMAKE_CURRENT_LIST_DIR}/debian.cmake")
