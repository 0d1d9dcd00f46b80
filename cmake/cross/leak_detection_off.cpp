// Linked into every program of a cross build's sanitizer configuration, whose programs run
// under qemu-user: LeakSanitizer stops a program's threads with ptrace to look for leaks,
// which the emulator does not give, and so fails every program at its end. Address and
// undefined behaviour checks stay on; the native build's tests look for leaks.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
