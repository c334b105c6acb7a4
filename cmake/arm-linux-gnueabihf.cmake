# Debian armhf (32-bit Raspberry Pi OS): ARMv7 with hardware floating point.
set(dd_triple arm-linux-gnueabihf)
set(dd_qemu qemu-arm-static)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
