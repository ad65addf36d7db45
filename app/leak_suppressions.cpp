// LeakSanitizer's built-in suppressions, compiled into every program of a sanitised build
// (TORVAKI_SANITIZE) that brings up the Qt layer. A program started by hand gets no
// LSAN_OPTIONS, so without these its leak report and exit code would speak of leaks that
// are not ours. Third-party libraries only, each named by its library: never a function
// of ours (a suppression matches any frame of the allocating stack).

// fontconfig keeps 288 bytes of its parsed configuration (FcInitLoadConfigAndFonts, reached
// from Qt's font database on X11) unreachable at exit, in every run. libdbus loses 1032
// bytes when Qt finds no session bus and libdbus's own attempt to start one fails, as in a
// bare X server without a desktop session.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
