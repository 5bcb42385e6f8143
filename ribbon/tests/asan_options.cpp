// Options of the address-sanitised style test: heap errors abort the test;
// leak reports are off because Qt and the font libraries keep process-wide
// caches alive until exit (the tests check their own objects go).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1";
}
