# Cross-building for a Debian architecture with Debian's own cross compiler
# and the target's libraries installed beside ours (dpkg --add-architecture):
# they live under /usr/lib/<triple> and /usr/include/<triple>. Qt's build
# tools (moc, uic, rcc) are this machine's. Test programs run under qemu-user
# with no binfmt_misc needed. The including file sets dd_triple and
# CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${dd_triple}-gcc)
set(CMAKE_CXX_COMPILER ${dd_triple}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${dd_triple})

# The root is this machine's own: only the target's multiarch folders are
# searched for libraries and packages, never this machine's.
set(CMAKE_SYSTEM_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${dd_triple}/pkgconfig:/usr/share/pkgconfig)

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR ${dd_qemu})
