// The local time a forked child can take matches localtime_r's, second for
// second, across the offset changes of zones with and without summer time.
#include <cocoa/localtime.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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
            std::tm expected {};
            ASSERT_TRUE(::localtime_r(&when, &expected));
            const cocoa::LocalTime got = cocoa::localTimeOf(when);
            const bool same = got.year == expected.tm_year + 1900 && got.month == expected.tm_mon + 1
                && got.day == expected.tm_mday && got.hour == expected.tm_hour && got.minute == expected.tm_min
                && got.second == expected.tm_sec && got.weekday == expected.tm_wday
                && got.utcOffset == expected.tm_gmtoff && std::strcmp(got.zone, expected.tm_zone) == 0;
            if (!same) {
                ++mismatches;
                ADD_FAILURE() << "at " << when << ": " << got.year << "-" << got.month << "-" << got.day << " "
                              << got.hour << ":" << got.minute << ":" << got.second << " " << got.zone
                              << ", the C library says " << std::asctime(&expected);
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
        for (std::time_t when = change - 2; when <= change + 2; ++when) {
            std::tm expected {};
            ::localtime_r(&when, &expected);
            const cocoa::LocalTime got = cocoa::localTimeOf(when);
            EXPECT_EQ(got.hour, expected.tm_hour) << when;
            EXPECT_EQ(got.minute, expected.tm_min) << when;
            EXPECT_EQ(got.utcOffset, expected.tm_gmtoff) << when;
        }
    }
}

} // namespace
