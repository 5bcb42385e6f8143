#include <gtest/gtest.h>

#include <tarnwick/coledatetime.h>
#include <tarnwick/ctime.h>

#include <QDateTime>

#include <cstdlib>
#include <string>

namespace {
// Pins TZ for one test and restores it.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old, m_had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};
} // namespace

TEST(CTime, LocalFieldsFollowTheZoneAndDaylightSaving)
{
    ZoneGuard zone("Europe/Berlin");
    const CTime summer(2024, 7, 1, 12, 0, 0, -1);
    EXPECT_EQ(summer.GetTime(), 1719828000);   // 10:00 UTC
    const CTime winter(2024, 1, 1, 12, 0, 0, -1);
    EXPECT_EQ(winter.GetTime(), 1704106800);   // 11:00 UTC
    EXPECT_EQ(summer.GetHour(), 12);
    EXPECT_EQ(summer.GetDayOfWeek(), 2);        // a Monday
    std::tm tm{};
    summer.GetGmtTm(&tm);
    EXPECT_EQ(tm.tm_hour, 10);
    EXPECT_DOUBLE_EQ(CTime(978307200).GetCFAbsoluteTime(), 0.0);
    EXPECT_EQ(summer.GetNSDate().toSecsSinceEpoch(), summer.GetTime());
    // The day of the spring change is 23 hours long.
    EXPECT_EQ((CTime(2024, 4, 1, 0, 0, 0) - CTime(2024, 3, 31, 0, 0, 0)).GetTotalHours(), 23);
}

// A wall time that a change skips or repeats is one instant by a fixed rule
// (the earlier of a repeated time; a skipped time read with the offset before
// the change), whatever was converted before it. The values are Python
// zoneinfo's with fold=0.
TEST(CTime, GapsAndFoldsGiveTheSameInstantEveryTime)
{
    struct Case { const char* zone; int y, m, d, h, mi; std::int64_t expected; int hourAfter, minuteAfter; };
    const Case cases[] = {
        {"America/St_Johns", 1987, 10, 25, 0, 0, 562127400, 0, 0},      // repeated: the earlier
        {"Europe/Berlin", 2024, 10, 27, 2, 30, 1729989000, 2, 30},      // repeated: 02:30 CEST
        {"Europe/Berlin", 2024, 3, 31, 2, 30, 1711848600, 3, 30},       // skipped: becomes 03:30
        {"America/New_York", 2024, 11, 3, 1, 30, 1730611800, 1, 30},    // repeated: 01:30 EDT
        {"America/New_York", 2024, 3, 10, 2, 30, 1710055800, 3, 30},    // skipped
        {"Asia/Kathmandu", 1986, 1, 1, 0, 5, 504902100, 0, 20},         // skipped by a change of the standard offset
    };
    // Unrelated conversions that leave glibc's guess on either side.
    const int others[][6] = {{2024, 7, 1, 12, 0, 0}, {2024, 1, 1, 12, 0, 0}, {1970, 1, 2, 0, 0, 0}, {3000, 12, 30, 23, 59, 59}};
    for (const Case& c : cases) {
        ZoneGuard zone(c.zone);
        const CTime first(c.y, c.m, c.d, c.h, c.mi, 0, -1);
        EXPECT_EQ(first.GetTime(), c.expected) << c.zone;
        EXPECT_EQ(first.GetHour(), c.hourAfter) << c.zone;
        EXPECT_EQ(first.GetMinute(), c.minuteAfter) << c.zone;
        for (const auto& o : others) {
            const CTime unrelated(o[0], o[1], o[2], o[3], o[4], o[5], -1);
            EXPECT_EQ(unrelated.GetHour(), o[3]) << c.zone;
            EXPECT_EQ(CTime(c.y, c.m, c.d, c.h, c.mi, 0, -1).GetTime(), c.expected) << c.zone << " after " << o[0];
        }
    }
    // Out-of-range fields still roll over, also into a skipped hour.
    {
        ZoneGuard zone("Europe/Berlin");
        EXPECT_EQ(CTime(2024, 1, 32, 0, 0, 0, -1), CTime(2024, 2, 1, 0, 0, 0, -1));
        EXPECT_EQ(CTime(2024, 3, 31, 1, 90, 0, -1).GetTime(), 1711848600);
    }
    // A zone set without tzset is read, as mktime reads it.
    {
        ZoneGuard zone("UTC");
        setenv("TZ", "Asia/Tokyo", 1);
        EXPECT_EQ(CTime(2024, 1, 1, 9, 0, 0, -1).GetTime(), 1704067200);
    }
}

TEST(CTimeSpan, PartsKeepTheSign)
{
    const CTimeSpan span(-1, -13, 0, 0);
    EXPECT_EQ(span.GetDays(), -1);
    EXPECT_EQ(span.GetHours(), -13);
    EXPECT_EQ(CTimeSpan(2, 3, 4, 5).GetTotalSeconds(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
}

TEST(COleDateTime, FieldsArithmeticAndValidity)
{
    const COleDateTime d(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 3);
    EXPECT_EQ(d.GetDay(), 5);
    EXPECT_EQ(d.GetHour(), 14);
    EXPECT_EQ(d.GetMinute(), 7);
    EXPECT_EQ(d.GetSecond(), 9);
    EXPECT_EQ(d.GetDayOfWeek(), 3);   // Tuesday
    EXPECT_DOUBLE_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).m_dt, 0.0);
    EXPECT_DOUBLE_EQ(COleDateTime(1900, 1, 1, 12, 0, 0).m_dt, 2.5);

    const COleDateTime later = d + COleDateTimeSpan(30, 10, 0, 0);
    EXPECT_EQ(later, COleDateTime(2024, 4, 5, 0, 7, 9));
    EXPECT_EQ(later - COleDateTimeSpan(30, 10, 0, 0), d);

    const COleDateTime bad(2023, 2, 29, 0, 0, 0);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.GetYear(), -1);
    EXPECT_EQ(COleDateTime(1850, 6, 1, 0, 0, 0).GetDayOfWeek(), 7);   // a Saturday
}
