#include "cocoa/localtime.h"

#include <cstring>
#include <mutex>

#include <pthread.h>

namespace cocoa {

namespace {

constexpr std::time_t kDay = 24 * 60 * 60;
// The table starts a day before the time it was built for and reaches this
// far beyond it; the parent builds it anew a month on.
constexpr std::time_t kAhead = 400 * kDay;
constexpr std::time_t kRebuildAfter = 31 * kDay;
// Offsets change a few times a year; a table of more spans keeps the last.
constexpr int kMaxSpans = 24;

struct Span {
    std::time_t from = 0;   // first second of the span
    long offset = 0;
    char zone[16] = {};
};

struct Table {
    std::time_t builtFor = 0;
    std::time_t end = 0;    // first second past the table
    int count = 0;
    bool unfollowable = false; // disagreed with localtime_r where it was built
    Span spans[kMaxSpans];
};

std::mutex tableLock;   // held across fork(): a child finds it free
Table table;
bool forkedChild = false;

struct Probe {
    long offset = 0;
    char zone[16] = {};

    bool operator==(const Probe& other) const
    {
        return offset == other.offset && std::strcmp(zone, other.zone) == 0;
    }
};

Probe probeAt(std::time_t when)
{
    std::tm local {};
    Probe probe;
    if (::localtime_r(&when, &local)) {
        probe.offset = local.tm_gmtoff;
        if (local.tm_zone)
            std::strncpy(probe.zone, local.tm_zone, sizeof probe.zone - 1);
    }
    return probe;
}

void addSpan(std::time_t from, const Probe& probe)
{
    if (table.count == kMaxSpans)
        return;
    Span& span = table.spans[table.count++];
    span.from = from;
    span.offset = probe.offset;
    std::memcpy(span.zone, probe.zone, sizeof span.zone);
}

// Under tableLock. Steps a day at a time and finds each change to the second.
void build(std::time_t when)
{
    table = Table {};
    table.builtFor = when;
    const std::time_t start = when - kDay;
    table.end = when + kAhead;
    Probe current = probeAt(start);
    addSpan(start, current);
    for (std::time_t at = start; at < table.end;) {
        const std::time_t next = at + kDay < table.end ? at + kDay : table.end;
        const Probe probe = probeAt(next);
        if (!(probe == current)) {
            std::time_t before = at;  // still `current`
            std::time_t after = next; // already changed
            while (after - before > 1) {
                const std::time_t middle = before + (after - before) / 2;
                if (probeAt(middle) == current)
                    before = middle;
                else
                    after = middle;
            }
            current = probeAt(after);
            addSpan(after, current);
        }
        at = next;
    }
}

bool needsBuild(std::time_t when)
{
    if (forkedChild)
        return false;
    return table.count == 0 || when < table.spans[0].from || when >= table.end
        || when - table.builtFor >= kRebuildAfter || when < table.builtFor - kDay;
}

const Span& spanOf(std::time_t when)
{
    int i = table.count - 1;
    while (i > 0 && table.spans[i].from > when)
        --i;
    return table.spans[i];
}

bool agrees(const Span& span, const std::tm& local)
{
    return span.offset == local.tm_gmtoff
        && std::strncmp(span.zone, local.tm_zone ? local.tm_zone : "", sizeof span.zone - 1) == 0;
}

// Under tableLock, in the parent: builds the table when it does not cover
// `when`, or when it disagrees with localtime_r there (the zone changed
// since: TZ and tzset, or the system's zone file). A table built for that
// second that still disagrees (a change its daily steps cannot see) is
// kept, so such a zone costs one build a second at most.
void refresh(std::time_t when, const std::tm* local)
{
    if (needsBuild(when)) {
        build(when);
        return;
    }
    if (!local || agrees(spanOf(when), *local) || (table.unfollowable && table.builtFor == when))
        return;
    build(when);
    table.unfollowable = !agrees(spanOf(when), *local);
}

// The child gets a table that covers the time of the fork and agrees with
// the parent's zone then, also when the parent never asked for a local time
// (a logger first started in the child). The C library's time zone lock is
// taken after tableLock, as build() does, and never in a forked child,
// where it may be held by a thread that is not there.
[[maybe_unused]] const int localTimeForkHandlers = ::pthread_atfork(
    [] {
        tableLock.lock();
        if (!forkedChild) {
            const std::time_t now = std::time(nullptr);
            std::tm local {};
            refresh(now, ::localtime_r(&now, &local));
        }
    },
    [] { tableLock.unlock(); },
    [] {
        forkedChild = true;
        tableLock.unlock();
    });

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(long long days, int& year, int& month, int& day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// The local time of `when` from the table: a forked child's answer, and the
// parent's when localtime_r has none.
LocalTime fromTable(std::time_t when)
{
    LocalTime local;
    long offset = 0;
    {
        std::lock_guard lock(tableLock);
        if (needsBuild(when))
            build(when);
        if (table.count > 0) {
            const Span& span = spanOf(when);
            offset = span.offset;
            std::memcpy(local.zone, span.zone, sizeof local.zone);
        }
    }
    local.utcOffset = offset;
    const long long shifted = static_cast<long long>(when) + offset;
    long long days = shifted / kDay;
    long long seconds = shifted % kDay;
    if (seconds < 0) {
        seconds += kDay;
        --days;
    }
    civilFromDays(days, local.year, local.month, local.day);
    local.hour = static_cast<int>(seconds / 3600);
    local.minute = static_cast<int>(seconds / 60 % 60);
    local.second = static_cast<int>(seconds % 60);
    local.weekday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return local;
}

} // namespace

void prepareLocalTime(std::time_t when)
{
    std::lock_guard lock(tableLock);
    if (needsBuild(when))
        build(when);
}

namespace {

// localtime_r's answer in parts (false when it has none), with the table a
// child will use kept in step with it. In the parent only: localtime_r's
// locks are held there only by threads that go on.
bool askTheCLibrary(std::time_t when, std::tm& parts)
{
    const bool known = ::localtime_r(&when, &parts) != nullptr;
    std::lock_guard lock(tableLock);
    refresh(when, known ? &parts : nullptr);
    return known;
}

} // namespace

LocalTime localTimeOf(std::time_t when)
{
    if (!forkedChild) {
        std::tm parts {};
        if (askTheCLibrary(when, parts)) {
            LocalTime local;
            local.year = parts.tm_year + 1900;
            local.month = parts.tm_mon + 1;
            local.day = parts.tm_mday;
            local.hour = parts.tm_hour;
            local.minute = parts.tm_min;
            local.second = parts.tm_sec;
            local.weekday = parts.tm_wday;
            local.utcOffset = parts.tm_gmtoff;
            if (parts.tm_zone)
                std::strncpy(local.zone, parts.tm_zone, sizeof local.zone - 1);
            return local;
        }
    }
    return fromTable(when);
}

LocalTime tableLocalTimeOf(std::time_t when)
{
    if (!forkedChild) {
        std::tm parts {};
        askTheCLibrary(when, parts);
    }
    return fromTable(when);
}

} // namespace cocoa
