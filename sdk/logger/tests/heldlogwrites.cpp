/*
 * Replaces open(), open64() and time() for the probes. An append-mode open of a path ending in
 * /MERXA-LOG.log can be delayed, held until release, or stalled forever on one thread, and then
 * reaches the openat system call. time() can move a second on per call. Atomics carry these
 * settings from the test thread to the logger's writer.
 */
#include "heldlogwrites.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace heldlogwrites {
namespace {

std::atomic<long long> delayUs{0};
std::atomic<bool> held{false};
std::atomic<bool> waiting{false};
std::atomic<bool> ticking{false};
// Counts opens down to the one that sets held: holdAtOpen(3) lets two opens pass and holds the
// third.
std::atomic<int> holdCountdown{0};
// Seconds the ticking clock has added so far; each call adds one more.
std::atomic<std::time_t> ticks{0};
std::atomic<long> heldThread{0};

bool isLogAppend(const char* path, int flags)
{
    // Only the file name at the end is matched, so a log in any folder counts; opens without
    // O_APPEND pass untouched.
    static const char name[] = "/MERXA-LOG.log";
    const std::size_t length = path ? std::strlen(path) : 0;
    return (flags & O_APPEND) && length >= sizeof name - 1
        && std::strcmp(path + length - (sizeof name - 1), name) == 0;
}

int openFile(const char* path, int flags, mode_t mode)
{
    if (isLogAppend(path, flags)) {
        if (const long long us = delayUs.load())
            std::this_thread::sleep_for(std::chrono::microseconds(us));
        if (heldThread.load() == ::gettid()) {
            for (;;)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (holdCountdown.load() > 0 && holdCountdown.fetch_sub(1) == 1)
            held = true;
        if (held.load()) {
            waiting = true;
            while (held.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waiting = false;
        }
    }
    // Goes to the kernel directly, since calling open here would reach this replacement again.
    return static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

mode_t modeOf(int flags, va_list args)
{
    // The mode argument is read only when the flags say one was passed; O_TMPFILE spans several
    // bits, hence the full comparison.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

void setDelay(std::chrono::microseconds delay)
{
    delayUs = delay.count();
}

void hold()
{
    held = true;
}

void holdAtOpen(int n)
{
    holdCountdown = n;
}

void holdThisThread()
{
    heldThread = ::gettid();
}

void release()
{
    held = false;
}

bool writerHeld()
{
    return waiting.load();
}

void setTickingClock(bool on)
{
    ticking = on;
}

} // namespace heldlogwrites

// The libraries' calls of open() and time() bind to these, the executable's own.
extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = heldlogwrites::modeOf(flags, args);
    va_end(args);
    return heldlogwrites::openFile(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = heldlogwrites::modeOf(flags, args);
    va_end(args);
    return heldlogwrites::openFile(path, flags, mode);
}

__attribute__((visibility("default"))) std::time_t time(std::time_t* out) noexcept
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::time_t value = now.tv_sec;
    if (heldlogwrites::ticking.load())
        value += heldlogwrites::ticks.fetch_add(1) + 1;
    if (out)
        *out = value;
    return value;
}

} // extern "C"
