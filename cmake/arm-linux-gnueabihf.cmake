# 32-bit ARM with NEON; the tests run under qemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv7-a -mfpu=neon -mfloat-abi=hard")
# -Wno-psabi: GCC otherwise notes an argument-passing change of GCC 7 at many uses of the standard library.
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT} -Wno-psabi")
# By default GCC copies a struct of several vectors, such as a Complex4, through the stack and the core registers here,
# which makes an FFT's first stage five times as long.
string(APPEND CMAKE_CXX_FLAGS_INIT " --param=sra-max-scalarization-size-Ospeed=256")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)
