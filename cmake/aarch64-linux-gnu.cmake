# 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu). The
# programs run on this machine under qemu-user:
#   qemu-aarch64 -L /usr/aarch64-linux-gnu build/NAME/tools/gate
# The target's root holds only its C and C++ run-time libraries; the
# top-level CMakeLists.txt takes fmt and nlohmann-json header-only from the
# build machine when cross-compiling.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
