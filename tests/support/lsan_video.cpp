// Linked into tests that open SDL windows: leaks inside the system libraries that SDL's video
// drivers load (EGL, Mesa) are not ours. SDL unloads those libraries before the leak report,
// so the suppression matches SDL's own frames, which needs full unwinding.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
