// Built-in sanitizer settings for the sanitizer builds, so a plain ctest, a script run or a fuzz
// target checks the same way as the presets: undefined behaviour stops the program, and leaks and
// races are reported except the system libraries' own, which no program can mend.
#ifdef SALVO_SANITIZE

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// The GL driver's thread-local storage is made on demand (SDL opens the driver with dlopen), and
// gcc 12's leak checker, following those blocks through __tls_get_addr, at times records one with
// a nonsense address and crashes walking it at exit ("Tracer caught signal 11"), depending on
// nothing but the program's layout. Left alone, the blocks are still found through each thread's
// own table, so no leak goes unseen.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// SDL unloads the GL driver when video stops, and other libraries unload what they loaded; memory
// they never free then shows as leaks from unknown code that no suppression can name, and the
// leak checker can trip over thread-local storage of a library that is gone. Under the
// sanitizers nothing is unloaded: this program's dlclose keeps every library mapped.
extern "C" int dlclose(void*) { return 0; }

// D-Bus keeps buffers of the session connection SDL opens on a desktop and never frees them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

#endif

#ifdef SALVO_TSAN

// Mesa's software rasteriser orders its own threads with atomics the race checker cannot see (its
// fences, which the frame pacer waits on, free a mutex its workers still hold as far as the
// checker knows); a report whose stacks are inside the driver is about the driver.
extern "C" const char* __tsan_default_suppressions() { return "race:swrast_dri.so\nmutex:swrast_dri.so\n"; }

#endif
