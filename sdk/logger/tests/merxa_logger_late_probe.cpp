// A host whose exit handler, registered before the SDK log library was
// loaded, starts the logger and logs long lines: it runs after the library's
// own exit handler. Prints what Log and CanDoLog said.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <dlfcn.h>

namespace {

using InitializeFn = void (*)(const char*);
using LogFn = bool (*)(const char*, const char*);
using CanDoLogFn = bool (*)();

void* library = nullptr;

void logFromTheExit()
{
    auto initialize = reinterpret_cast<InitializeFn>(dlsym(library, "InitializeLogger"));
    auto log = reinterpret_cast<LogFn>(dlsym(library, "Log"));
    auto canDoLog = reinterpret_cast<CanDoLogFn>(dlsym(library, "CanDoLog"));
    if (!initialize || !log || !canDoLog)
        std::_Exit(3);
    initialize(nullptr);
    // Never destroyed: the threads read it while the process ends.
    static const std::string& line = *new std::string(4000000, 'l');
    static std::atomic<int> accepted{0};
    for (int t = 0; t < 4; ++t) {
        std::thread([] {
            auto logAgain = reinterpret_cast<LogFn>(dlsym(library, "Log"));
            for (;;)
                accepted += logAgain("tag", line.c_str());
        }).detach();
    }
    const bool first = log("tag", line.c_str());
    std::printf("Log %s\nCanDoLog %s\n", first ? "true" : "false", canDoLog() ? "true" : "false");
    std::fflush(stdout);
}

} // namespace

int main()
{
    std::atexit(logFromTheExit);
    library = dlopen(MERXA_LOGGER_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    return 0;
}
