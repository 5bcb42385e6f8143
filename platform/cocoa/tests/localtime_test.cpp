// The local time a forked child can take matches localtime_r's, second for
// second, across the offset changes of zones with and without summer time.
// In the process itself both answers are checked: the parent's (localtime_r
// itself) and the table's, whose arithmetic a forked child relies on.
#include <gtest/gtest.h>

#include <cocoa/localtime.h>

#include "waituntil.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class ZoneScope {
public:
    explicit ZoneScope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            saved = old, hadZone = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneScope()
    {
        if (hadZone)
            ::setenv("TZ", saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved;
    bool hadZone = false;
};

std::time_t utc(int year, int month, int day)
{
    std::tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return ::timegm(&t);
}

// How got differs from the C library's answer; empty when it does not.
std::string differenceFrom(const cocoa::LocalTime& got, const std::tm& expected)
{
    if (got.year == expected.tm_year + 1900 && got.month == expected.tm_mon + 1 && got.day == expected.tm_mday
        && got.hour == expected.tm_hour && got.minute == expected.tm_min && got.second == expected.tm_sec
        && got.weekday == expected.tm_wday && got.utcOffset == expected.tm_gmtoff
        && std::strcmp(got.zone, expected.tm_zone) == 0)
        return {};
    std::ostringstream text;
    text << got.year << "-" << got.month << "-" << got.day << " " << got.hour << ":" << got.minute << ":"
         << got.second << " day " << got.weekday << " " << got.zone << " " << got.utcOffset
         << ", the C library says " << expected.tm_year + 1900 << "-" << expected.tm_mon + 1 << "-"
         << expected.tm_mday << " " << expected.tm_hour << ":" << expected.tm_min << ":" << expected.tm_sec
         << " day " << expected.tm_wday << " " << expected.tm_zone << " " << expected.tm_gmtoff;
    return text.str();
}

// Both answers for `when`, the parent's and the table's, against the C
// library's; empty when both agree with it.
std::string bothDifferFrom(std::time_t when)
{
    std::tm expected {};
    if (!::localtime_r(&when, &expected))
        return "the C library has no local time";
    std::string difference = differenceFrom(cocoa::localTimeOf(when), expected);
    if (!difference.empty())
        return "localTimeOf: " + difference;
    difference = differenceFrom(cocoa::tableLocalTimeOf(when), expected);
    return difference.empty() ? difference : "from the table: " + difference;
}

TEST(LocalTime, MatchesTheCLibraryAcrossOffsetChanges)
{
    struct Case {
        const char* zone;
        int year;
    };
    // Each case starts in another year, so the table is built anew for it,
    // and walks well past a month, so it is built again on the way.
    const Case cases[] = {
        {"Europe/Berlin", 2011},
        {"America/New_York", 2013},
        {"Australia/Lord_Howe", 2015},   // half an hour of summer time
        {"Asia/Kathmandu", 2009},        // +05:45
        {"UTC", 2017},
        {"EST5EDT,M3.2.0,M11.1.0", 2019}, // a rule, no zone file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ZoneScope scope(c.zone);
        const std::time_t first = utc(c.year, 1, 1);
        const std::time_t last = utc(c.year + 1, 2, 1);
        int mismatches = 0;
        // An odd step lands on every second of the minute in turn.
        for (std::time_t when = first; when < last && mismatches < 5; when += 907) {
            const std::string difference = bothDifferFrom(when);
            if (!difference.empty()) {
                ++mismatches;
                ADD_FAILURE() << "at " << when << ": " << difference;
            }
        }
    }
}

// Around each change, to the second: the last second of the old offset and
// the first of the new.
TEST(LocalTime, ChangesOffsetAtTheVerySecond)
{
    ZoneScope scope("Europe/Berlin");
    const std::time_t changes[] = {utc(2021, 3, 28) + 3600, utc(2021, 10, 31) + 3600};
    for (const std::time_t change : changes) {
        for (std::time_t when = change - 2; when <= change + 2; ++when)
            EXPECT_EQ(bothDifferFrom(when), "") << when;
    }
}

// In a forked child both answers are the table's.
bool sameAsTheCLibrary(std::time_t when)
{
    return bothDifferFrom(when).empty();
}

// Runs `check` in a forked child, where the local time comes from what the
// parent prepared before the fork; the child's exit code is its result.
// (Nothing else of this test reads the clock meanwhile, so the child may
// ask localtime_r what to expect.)
template <typename Check>
int inForkedChild(Check check)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check());
    if (child < 0)
        return -1;
    int status = 0;
    const bool ended = testsupport::waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                              std::chrono::seconds(60));
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -2;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// A forked child takes the local time from the table its parent had, with
// no look at the zone: second for second what localtime_r says, from the
// fork to a year on, across the coming offset changes, whatever local time
// the parent last asked for (here one of years ago).
TEST(LocalTime, AForkedChildMatchesTheCLibraryForTheComingYear)
{
    const char* zones[] = {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu",
                           "America/Santiago", "EST5EDT,M3.2.0,M11.1.0"};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        cocoa::localTimeOf(utc(2012, 6, 1));
        const std::time_t now = std::time(nullptr);
        const int result = inForkedChild([now] {
            int mismatches = 0;
            std::time_t before = now;
            std::tm last {};
            ::localtime_r(&before, &last);
            for (std::time_t when = now; when < now + 365 * 86400L; when += 907) {
                std::tm local {};
                ::localtime_r(&when, &local);
                // At each change of offset, the seconds around it too.
                if (local.tm_gmtoff != last.tm_gmtoff) {
                    std::time_t low = before;
                    std::time_t high = when;
                    while (high - low > 1) {
                        const std::time_t middle = low + (high - low) / 2;
                        std::tm at {};
                        ::localtime_r(&middle, &at);
                        (at.tm_gmtoff == last.tm_gmtoff ? low : high) = middle;
                    }
                    for (std::time_t near = high - 2; near <= high + 2; ++near)
                        mismatches += !sameAsTheCLibrary(near);
                }
                mismatches += !sameAsTheCLibrary(when);
                before = when;
                last = local;
            }
            return mismatches > 100 ? 100 : mismatches;
        });
        EXPECT_EQ(result, 0) << "mismatched seconds in the child (-1 no fork, -2 hung, -3 signalled)";
    }
}

// A zone changed while the process runs (TZ and tzset, as a host may do) is
// the one localtime_r follows at once: the parent and a child forked then
// take it too, not the offsets of the zone before.
TEST(LocalTime, FollowsAZoneChangedWhileRunning)
{
    ZoneScope utcZone("UTC");
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(cocoa::localTimeOf(now).utcOffset, 0);
    ZoneScope kathmandu("Asia/Kathmandu");
    EXPECT_TRUE(sameAsTheCLibrary(now));
    EXPECT_EQ(cocoa::localTimeOf(now).utcOffset, 5 * 3600 + 45 * 60);
    EXPECT_EQ(inForkedChild([now] { return (sameAsTheCLibrary(now) ? 0 : 1) + (sameAsTheCLibrary(now + 3600) ? 0 : 2); }), 0);
}

} // namespace
