// Drives the logger's C interface as an SDK library would, one scenario per
// run, and prints what the test needs to check (results, ids) on stdout.
#include "MerxaLogger.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* b(bool value)
{
    return value ? "true" : "false";
}

bool fileContains(const char* path, const char* text)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    std::string contents;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, n);
    std::fclose(file);
    return contents.find(text) != std::string::npos;
}

// Polls for at most five seconds.
template <typename Condition>
bool waitFor(Condition condition)
{
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string scenario = argv[1];
    std::printf("pid %d tid %d\n", static_cast<int>(getpid()), static_cast<int>(gettid()));

    if (scenario == "before-init") {
        std::printf("LogExtension %s\n", b(LogExtension("probe.cpp", 1, "main", "x")));
        std::printf("Log %s\n", b(Log("tag", "x")));
        std::printf("CanDoLog %s\n", b(CanDoLog()));
        return 0;
    }

    if (scenario == "format") {
        InitializeLogger(nullptr);
        std::printf("CanDoLog %s\n", b(CanDoLog()));
        LogExtension("Merxa", 12, "merxa_Init", "Call Start.");
        Log("TAG", "%s %n %d literally");
        LogExtension("probe.cpp", -3, "fmt", "n=%d s=%s", 42, "abc");
        LogExtension("probe.cpp", 4, "fmt", "%s", "a\nb\rc");
        LogExtension(nullptr, 5, nullptr, nullptr);
        Log(nullptr, nullptr);
        const std::string big(10000, 'x');
        LogExtension("probe.cpp", 6, "big", "%s|", big.c_str());
        // Around the length that still formats on the stack, and a long
        // message whose line breaks are escaped in place.
        std::string edge(1023, 'e');
        LogExtension("probe.cpp", 7, "edge", "%s", edge.c_str());
        edge += 'f';
        LogExtension("probe.cpp", 7, "edge", "%s", edge.c_str());
        std::string broken(5000, 'z');
        broken[0] = '\n';
        broken[2500] = '\r';
        broken[4999] = '\n';
        LogExtension("pro\nbe.cpp", 8, "fn\r", "%s", broken.c_str());
        return 0; // queued lines must still reach the file
    }

    if (scenario == "reinit") {
        InitializeLogger(nullptr);
        LogExtension("probe.cpp", 1, "first", "one");
        InitializeLogger(nullptr);
        LogExtension("probe.cpp", 2, "second", "two");
        return 0;
    }

    if (scenario == "delete") {
        if (argc < 3)
            return 2;
        const char* path = argv[2];
        InitializeLogger(nullptr);
        LogExtension("probe.cpp", 1, "main", "before");
        if (!waitFor([&] { return fileContains(path, "before"); }))
            return 3;
        std::remove(path);
        std::printf("after-remove %s\n", b(LogExtension("probe.cpp", 2, "main", "dropped")));
        std::printf("turned-off %s\n", b(waitFor([] { return !CanDoLog(); })));
        std::printf("later %s\n", b(LogExtension("probe.cpp", 3, "main", "later")));
        std::printf("Log %s\n", b(Log("tag", "later")));
        return 0;
    }

    if (scenario == "disabled") {
        InitializeLogger(nullptr);
        std::printf("CanDoLog %s\n", b(CanDoLog()));
        std::printf("LogExtension %s\n", b(LogExtension("probe.cpp", 1, "main", "x")));
        return 0;
    }

    if (scenario == "threads") {
        InitializeLogger(nullptr);
        const int threads = 8;
        const int lines = 400;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t] {
                for (int i = 0; i < lines; ++i)
                    LogExtension("probe.cpp", t, "worker", "t%d n%d", t, i);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        return 0;
    }

    return 2;
}
