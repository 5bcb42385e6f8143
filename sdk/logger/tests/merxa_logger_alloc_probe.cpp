// Counts the allocations a logging thread makes, through a replaced global
// operator new that counts per thread; prints "allocations N lines M".
#include "MerxaLogger.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {
thread_local long allocations = 0;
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
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

int main()
{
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
    return 0;
}
