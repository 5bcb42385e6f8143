// Counts the allocations a logging thread makes, through a replaced global
// operator new that counts per thread; prints "allocations N lines M".
// Given the log's path, it then waits until every line is written.
//
// fork-backlog <lines> <log path>: forks while that many lines wait for a
// held writer, and prints how many the child freed on its way out of fork(),
// as "child-frees N"; then lets the writer go and waits until it has
// written them ("parent-written true").
#include "MerxaLogger.h"

#include "heldlogwrites.h"
#include "logfilelines.h"
#include "waituntil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
thread_local long allocations = 0;
thread_local long deallocations = 0;

int forkWithABacklog(int lines, const char* path)
{
    heldlogwrites::hold();
    InitializeLogger(nullptr);
    LogExtension("probe.cpp", 1, "main", "first");
    if (!testsupport::waitUntil([] { return heldlogwrites::writerHeld(); }))
        return 4;
    for (int i = 0; i < lines; ++i)
        LogExtension("probe.cpp", 2, "main", "n%d", i);
    std::printf("held %s\n", heldlogwrites::writerHeld() ? "true" : "false");
    std::fflush(stdout);

    const long freedBefore = deallocations;
    const pid_t child = fork();
    if (child < 0)
        return 5;
    if (child == 0) {
        char text[64];
        const int length = std::snprintf(text, sizeof text, "child-frees %ld\n", deallocations - freedBefore);
        (void)!::write(STDOUT_FILENO, text, static_cast<std::size_t>(length));
        _exit(0);
    }
    int status = 0;
    if (!testsupport::waitUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        std::printf("child hung\n");
    } else {
        std::printf("child exited %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    heldlogwrites::release();
    // The test counts the lines: all are written before main returns.
    const std::string last = "] n" + std::to_string(lines - 1);
    std::printf("parent-written %s\n",
                testsupport::waitUntil([&] { return logfilelines::lastLineEndsWith(path, last.c_str()); }) ? "true" : "false");
    return 0;
}

} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    ++deallocations;
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    ++deallocations;
    std::free(memory);
}

int main(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "fork-backlog") == 0)
        return forkWithABacklog(std::atoi(argv[2]), argv[3]);

    InitializeLogger(nullptr);
    if (!CanDoLog())
        return 3;
    // The first lines of a thread set up what it keeps (its ids, the time text).
    for (int i = 0; i < 10; ++i)
        LogExtension("probe.cpp", i, "warm", "n=%d", i);

    // Short and long messages (the long ones past any buffer on the stack),
    // with line breaks to escape, and plain tagged texts.
    std::string longText(3000, 'y');
    longText[0] = '\n';
    longText[1500] = '\r';
    const long before = allocations;
    const int rounds = 1000;
    for (int i = 0; i < rounds; ++i) {
        LogExtension("probe.cpp", i, "short", "n=%d %s", i, "a\nb");
        LogExtension("probe.cpp", i, "long", "%s|%d", longText.c_str(), i);
        Log("tag\n", "plain\rtext");
    }
    std::printf("allocations %ld lines %d\n", allocations - before, 3 * rounds);
    if (argc > 1) {
        std::fflush(stdout);
        const long all = 10 + 3 * rounds;
        std::printf("written %s\n",
                    testsupport::waitUntil([&] { return logfilelines::count(argv[1]) >= all; }) ? "true" : "false");
    }
    return 0;
}
