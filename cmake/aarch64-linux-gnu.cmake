# Debian arm64 (64-bit Raspberry Pi OS).
set(dd_triple aarch64-linux-gnu)
set(dd_qemu qemu-aarch64-static)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
