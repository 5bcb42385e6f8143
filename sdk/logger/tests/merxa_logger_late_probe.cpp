// A host whose exit handler, registered before the SDK log library was
// loaded, starts the logger and logs long lines: it runs after the library's
// own exit handler. Prints what Log and CanDoLog said.
//
// With the argument "accounting", threads log long texts from main on, each
// until Log first says false, while main returns; the exit handler, which
// runs after the library's, waits for them to stop and prints how many lines
// Log took ("accepted N").
//
// With "through-exit", a thread logs short lines from main on, until Log
// first says false; main returns once Log has taken a hundred. The exit
// handler waits for the refusal and prints what CanDoLog said just after it
// ("refused CanDoLog false"), and whether it came before main returned
// ("early-refusal").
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
std::atomic<bool> mainReturned{false};
std::atomic<bool> refusedEarly{false};
std::atomic<bool> canDoLogWhenRefused{false};

// Waits for that many logging threads to stop at their first refusal,
// which comes soon after the library's exit handler; a minute only bounds
// a hang.
bool waitForStopped(int threads)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (stopped.load() < threads && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return stopped.load() >= threads;
}

void reportAccepted()
{
    waitForStopped(kAccountingThreads);
    std::printf("accepted %ld\nstopped %d\n", accepted.load(), stopped.load());
    std::fflush(stdout);
}

void reportRefusal()
{
    if (waitForStopped(1))
        std::printf("refused CanDoLog %s\n", canDoLogWhenRefused.load() ? "true" : "false");
    std::printf("early-refusal %s\n", refusedEarly.load() ? "true" : "false");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const bool accounting = argc > 1 && std::strcmp(argv[1], "accounting") == 0;
    const bool throughExit = argc > 1 && std::strcmp(argv[1], "through-exit") == 0;
    std::atexit(accounting ? reportAccepted : throughExit ? reportRefusal : logFromTheExit);
    library = dlopen(MERXA_LOGGER_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    if (accounting) {
        reinterpret_cast<InitializeFn>(dlsym(library, "InitializeLogger"))(nullptr);
        // Long texts that make short lines: an address with a password of
        // eight million characters, which the log masks. A thread spends
        // most of a call reading its text, so the exit mostly begins while
        // some call is under way; the writer has little to write, so the
        // exit ends its work within its bound on a busy machine too (it
        // leaves a line it is writing then cut, and counts nothing).
        static const std::string& line = *new std::string("http://user:" + std::string(8000000, 'p') + "@host/");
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
    if (throughExit) {
        reinterpret_cast<InitializeFn>(dlsym(library, "InitializeLogger"))(nullptr);
        std::thread([] {
            auto log = reinterpret_cast<LogFn>(dlsym(library, "Log"));
            auto canDoLog = reinterpret_cast<CanDoLogFn>(dlsym(library, "CanDoLog"));
            for (long i = 0;; ++i) {
                if (!log("tag", "through the exit")) {
                    canDoLogWhenRefused = canDoLog();
                    refusedEarly = !mainReturned.load();
                    ++stopped;
                    return;
                }
                ++accepted;
                if (i % 64 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }).detach();
        while (accepted.load() < 100 && stopped.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mainReturned = true;
    }
    return 0;
}
