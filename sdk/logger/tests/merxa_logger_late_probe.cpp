// A host whose exit handler, registered before the SDK log library was
// loaded, starts the logger and logs long lines: it runs after the library's
// own exit handler. Prints what Log and CanDoLog said.
//
// With the argument "accounting", threads log long lines from main on, each
// until Log first says false, while main returns; the exit handler, which
// runs after the library's, waits for them to stop and prints how many lines
// Log took ("accepted N").
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr int kAccountingThreads = 4;
std::atomic<long> accepted{0};
std::atomic<int> stopped{0};

void reportAccepted()
{
    // The threads stop at their first refusal, soon after the library's exit
    // handler; a minute only bounds a hang.
    for (int i = 0; i < 12000 && stopped.load() < kAccountingThreads; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::printf("accepted %ld\nstopped %d\n", accepted.load(), stopped.load());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool accounting = argc > 1 && std::strcmp(argv[1], "accounting") == 0;
    std::atexit(accounting ? reportAccepted : logFromTheExit);
    library = dlopen(MERXA_LOGGER_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (accounting) {
        reinterpret_cast<InitializeFn>(dlsym(library, "InitializeLogger"))(nullptr);
        // Long lines: a thread spends most of a call making its line, so the
        // exit mostly begins while some call is under way.
        static const std::string& line = *new std::string(8000000, 'l');
        for (int t = 0; t < kAccountingThreads; ++t) {
            std::thread([] {
                auto log = reinterpret_cast<LogFn>(dlsym(library, "Log"));
                while (log("tag", line.c_str()))
                    ++accepted;
                ++stopped;
            }).detach();
        }
        while (accepted.load() < 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}
