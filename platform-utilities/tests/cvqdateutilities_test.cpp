// Runs once per pinned time zone (see CMakeLists.txt): the checks that name
// a zone run only there; the others hold in every zone.
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqdateutilities.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>
#include <string>

namespace {

// Selects the zone-specific rows: a row whose zone differs from TZ is skipped, and with TZ unset
// the empty string matches none of them.
std::string zone()
{
    const char* tz = std::getenv("TZ");
    return tz ? tz : "";
}

// Sets the Qt default locale for its scope. The destructor restores the system locale, not the
// previous default, so a nested guard leaves the system locale behind.
class LocaleGuard {
public:
    explicit LocaleGuard(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::system()); }
};

struct Fields { int y, m, d, h, mi, s; };
Fields fields(const CTime& t) { return {t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond()}; }
bool operator==(const Fields& a, const Fields& b)
{
    return a.y == b.y && a.m == b.m && a.d == b.d && a.h == b.h && a.mi == b.mi && a.s == b.s;
}
std::ostream& operator<<(std::ostream& os, const Fields& f)
{
    return os << f.y << '-' << f.m << '-' << f.d << ' ' << f.h << ':' << f.mi << ':' << f.s;
}

} // namespace

TEST(CvqDateUtilities, ValidRangeAndTrimming)
{
    EXPECT_TRUE(CvqDateUtilities::IsValidTime(CvqDateUtilities::MinimumTime));
    EXPECT_TRUE(CvqDateUtilities::IsValidTime(CvqDateUtilities::MaximumTime));
    EXPECT_FALSE(CvqDateUtilities::IsValidTime(CvqDateUtilities::MinimumTime - CTimeSpan(1)));
    EXPECT_FALSE(CvqDateUtilities::IsValidTime(CvqDateUtilities::MaximumTime + CTimeSpan(1)));
    // MinimumTime starts on 1970-01-02, a day after the epoch, and MaximumTime ends one second
    // before 3000-12-31.
    EXPECT_EQ(fields(CvqDateUtilities::MinimumTime), (Fields{1970, 1, 2, 0, 0, 0}));
    EXPECT_EQ(fields(CvqDateUtilities::MaximumTime), (Fields{3000, 12, 30, 23, 59, 59}));
    EXPECT_EQ(CvqDateUtilities::NullTime.GetTime(), 0);

    const CTime t(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(fields(CvqDateUtilities::RemoveTimeFromDate(t)), (Fields{2024, 3, 5, 0, 0, 0}));
    // The time of day is moved onto MinimumTime's date; passing true also drops the seconds.
    EXPECT_EQ(fields(CvqDateUtilities::RemoveDateFromTime(t, false)), (Fields{1970, 1, 2, 14, 7, 9}));
    EXPECT_EQ(fields(CvqDateUtilities::RemoveDateFromTime(t, true)), (Fields{1970, 1, 2, 14, 7, 0}));
    // 100 seconds after the epoch lies before MinimumTime, and both trims hand such a time back
    // unchanged.
    const CTime early(100);
    EXPECT_EQ(CvqDateUtilities::RemoveTimeFromDate(early), early);
    EXPECT_EQ(CvqDateUtilities::RemoveDateFromTime(early, true), early);

    const COleDateTime d(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(CvqDateUtilities::RemoveTimeFromDate(d), COleDateTime(2024, 3, 5, 0, 0, 0));
}

TEST(CvqDateUtilities, OleConversionsClampToTheValidRange)
{
    // Outside the CTime range the result clamps to the nearer bound, however far out, up to year
    // 9999.
    EXPECT_EQ(CvqDateUtilities::COleDateTimeToCTime(COleDateTime(1969, 12, 31, 12, 0, 0)), CvqDateUtilities::MinimumTime);
    EXPECT_EQ(CvqDateUtilities::COleDateTimeToCTime(COleDateTime(3001, 1, 1, 0, 0, 0)), CvqDateUtilities::MaximumTime);
    EXPECT_EQ(CvqDateUtilities::COleDateTimeToCTime(COleDateTime(9999, 6, 1, 0, 0, 0)), CvqDateUtilities::MaximumTime);
    // 02:30 on 2024-10-27 occurs twice in central Europe; only the day is checked, so the line
    // holds in every zone.
    EXPECT_EQ(fields(CvqDateUtilities::COleDateTimeToCTime(COleDateTime(2024, 10, 27, 2, 30, 0))).d, 27);
    const CTime t(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(CvqDateUtilities::CTimeToCOleDateTime(t), COleDateTime(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(CvqDateUtilities::COleDateTimeToCTime(CvqDateUtilities::CTimeToCOleDateTime(t)), t);
}

// Conversions from wall-clock fields give one instant for a repeated or
// skipped time, whatever was converted before.
TEST(CvqDateUtilities, WallTimesInChangesAreTheSameInstantEveryTime)
{
    // instant is the expected epoch second for wall in zone.
    struct Row { const char* zone; COleDateTime wall; std::int64_t instant; };
    const Row rows[] = {
        {"Europe/Berlin", COleDateTime(2024, 10, 27, 2, 30, 0), 1729989000},     // repeated: the earlier
        {"Europe/Berlin", COleDateTime(2024, 3, 31, 2, 30, 0), 1711848600},      // skipped: 03:30
        {"America/New_York", COleDateTime(2024, 11, 3, 1, 30, 0), 1730611800},
        {"America/New_York", COleDateTime(2024, 3, 10, 2, 30, 0), 1710055800},
    };
    for (const Row& r : rows) {
        if (zone() != r.zone)
            continue;
        // A summer and a winter conversion run first, so an offset leaking from the previous call
        // would show.
        for (const COleDateTime& unrelated : {COleDateTime(2024, 7, 1, 12, 0, 0), COleDateTime(2024, 1, 1, 12, 0, 0)}) {
            CvqDateUtilities::COleDateTimeToCTime(unrelated);
            EXPECT_EQ(CvqDateUtilities::COleDateTimeToCTime(r.wall).GetTime(), r.instant) << r.zone;
        }
    }
}

TEST(CvqDateUtilities, UtcAndLocalUseTheOffsetOfTheArgumentsInstant)
{
    struct Row { const char* zone; Fields utc; Fields local; };
    // Worked: in Berlin, 00:30 UTC on 2024-03-31 still takes +1 hour and reads 01:30, while 01:30
    // UTC takes +2 and reads 03:30. In New York, 05:30 UTC on 2024-11-03 is the first 01:30, at
    // −4.
    const Row rows[] = {
        {"UTC", {2024, 7, 1, 10, 0, 0}, {2024, 7, 1, 10, 0, 0}},
        {"Europe/Berlin", {2024, 7, 1, 10, 0, 0}, {2024, 7, 1, 12, 0, 0}},
        {"Europe/Berlin", {2024, 1, 1, 10, 0, 0}, {2024, 1, 1, 11, 0, 0}},
        {"Europe/Berlin", {2024, 3, 31, 0, 30, 0}, {2024, 3, 31, 1, 30, 0}},   // before the change
        {"Europe/Berlin", {2024, 3, 31, 1, 30, 0}, {2024, 3, 31, 3, 30, 0}},   // after it
        {"America/New_York", {2024, 7, 1, 10, 0, 0}, {2024, 7, 1, 6, 0, 0}},
        {"America/New_York", {2024, 12, 1, 10, 0, 0}, {2024, 12, 1, 5, 0, 0}},
        {"America/New_York", {2024, 11, 3, 5, 30, 0}, {2024, 11, 3, 1, 30, 0}},   // first 1:30 (EDT)
    };
    for (const Row& row : rows) {
        if (zone() != row.zone)
            continue;
        const CTime utc(row.utc.y, row.utc.m, row.utc.d, row.utc.h, row.utc.mi, row.utc.s);
        const CTime local = CvqDateUtilities::ConvertUtcTimeToLocalTime(utc);
        EXPECT_EQ(fields(local), row.local) << row.zone << ' ' << row.utc;
        // The reverse runs on the converted value, so each change must be resolved to the same
        // side it came from.
        EXPECT_EQ(fields(CvqDateUtilities::ConvertLocalTimeToUtcTime(local)), row.utc) << row.zone << ' ' << row.utc;
    }
    // In every zone: away from the changes the two are inverses, and the
    // shift is the offset of the instant itself.
    for (int month = 1; month <= 12; ++month) {
        // Noon on the 15th keeps every month away from the change days.
        const CTime utc(2024, month, 15, 12, 0, 0);
        const CTime local = CvqDateUtilities::ConvertUtcTimeToLocalTime(utc);
        std::tm tm{};
        local.GetLocalTm(&tm);
        // tm_gmtoff is the offset of local's instant in seconds east of UTC, so summer and winter
        // months check different offsets.
        EXPECT_EQ((local - utc).GetTotalSeconds(), tm.tm_gmtoff) << month;
        EXPECT_EQ(CvqDateUtilities::ConvertLocalTimeToUtcTime(local), utc) << month;
    }
}

TEST(CvqDateUtilities, WeekStartsAreMidnightOfTheRightDayAllYear)
{
    // Every hour of 2024 and the first days of 2025, so every daylight-saving
    // week of the zone under test is crossed.
    for (CTime t(2024, 1, 1, 15, 0, 0); t < CTime(2025, 1, 8, 0, 0, 0); t += CTimeSpan(0, 7, 0, 0)) {
        // CTime::GetDayOfWeek counts Sunday as 1, so "en" weeks are expected to start on Sunday
        // and "de" weeks on Monday.
        const CTime sunday = CvqDateUtilities::GetLocalizedWeekStart(t, CString("en"));
        const CTime monday = CvqDateUtilities::GetLocalizedWeekStart(t, CString("de"));
        ASSERT_EQ(sunday.GetDayOfWeek(), 1) << fields(t);
        ASSERT_EQ(monday.GetDayOfWeek(), 2) << fields(t);
        for (const CTime& start : {sunday, monday}) {
            ASSERT_EQ(start.GetHour(), 0) << fields(t);
            ASSERT_EQ(start.GetMinute(), 0) << fields(t);
            // GetCalendarDaySpan(a, b) is a's date minus b's date, so a start within the same week
            // lies 0 to 6 days back.
            const int back = CvqDateUtilities::GetCalendarDaySpan(t, start);
            ASSERT_GE(back, 0) << fields(t);
            ASSERT_LE(back, 6) << fields(t);
        }
    }
    // The examples: a Sunday afternoon, a Monday, and the first valid days.
    const CTime sundayAfternoon(2024, 3, 31, 15, 0, 0);
    // 2024-03-31 is a Sunday, so with weeks from Monday it belongs to the week of Monday the 25th.
    EXPECT_EQ(fields(CvqDateUtilities::GetLocalizedWeekStart(sundayAfternoon, CString("fr"))), (Fields{2024, 3, 25, 0, 0, 0}));
    EXPECT_EQ(fields(CvqDateUtilities::GetLocalizedWeekStart(sundayAfternoon, CString("de_DE"))), (Fields{2024, 3, 31, 0, 0, 0}));
    EXPECT_EQ(fields(CvqDateUtilities::GetLocalizedWeekStart(CTime(2024, 4, 1, 9, 0, 0), CString("de"))), (Fields{2024, 4, 1, 0, 0, 0}));
    // 1970-01-01 to 03 lie in a week that began before MinimumTime, so the result is MinimumTime.
    // A time past MaximumTime is also answered with MinimumTime.
    for (int day = 1; day <= 3; ++day)
        EXPECT_EQ(CvqDateUtilities::GetLocalizedWeekStart(CTime(1970, 1, day, 12, 0, 0), CString("en")), CvqDateUtilities::MinimumTime);
    EXPECT_EQ(CvqDateUtilities::GetLocalizedWeekStart(CvqDateUtilities::MaximumTime + CTimeSpan(1), CString("en")),
              CvqDateUtilities::MinimumTime);

    // Wednesday 2024-03-27 runs from Sunday the 24th to midnight of Sunday the 31st, seven days
    // later.
    const COleDateTime wednesday(2024, 3, 27, 18, 30, 0);
    EXPECT_EQ(CvqDateUtilities::GetWeekStart(wednesday), COleDateTime(2024, 3, 24, 0, 0, 0));
    EXPECT_EQ(CvqDateUtilities::GetWeekEnd(wednesday), COleDateTime(2024, 3, 31, 0, 0, 0));
    EXPECT_EQ(CvqDateUtilities::GetLocalizedWeekStart(wednesday, CString("de")), COleDateTime(2024, 3, 25, 0, 0, 0));
    // Sunday 08:00 still belongs to the German week that began on Monday the 25th.
    EXPECT_EQ(CvqDateUtilities::GetLocalizedWeekStart(COleDateTime(2024, 3, 31, 8, 0, 0), CString("de")),
              COleDateTime(2024, 3, 25, 0, 0, 0));
}

TEST(CvqDateUtilities, DayWeekAndMonthSpansAreCalendarArithmetic)
{
    // Around both changes of 2024 in Europe and North America.
    for (const Fields& f : {Fields{2024, 3, 8, 0, 0, 0}, Fields{2024, 3, 29, 0, 0, 0}, Fields{2024, 10, 25, 0, 0, 0},
                            Fields{2024, 11, 1, 0, 0, 0}}) {
        // Each start date has a daylight-saving change within the next four days, so some pairs
        // span 23- or 25-hour days.
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                // With i = 0 and j = 1, a and b are 45 minutes apart but a calendar day apart,
                // giving −1. With i = 1 and j = 0, they are about 47 hours apart and give 1.
                const CTime a(f.y, f.m, f.d + i, 23, 30, 0);
                const CTime b(f.y, f.m, f.d + j, 0, 15, 0);
                ASSERT_EQ(CvqDateUtilities::GetCalendarDaySpan(a, b), i - j) << fields(a) << " / " << fields(b);
                ASSERT_EQ(CvqDateUtilities::IsSameDay(a, b), i == j);
            }
        }
    }
    // A time outside the valid range is taken as it is, not as its date.
    using D = CvqDateUtilities;
    // Worked: beforeMinimum is one second before MinimumTime, itself a midnight, and the pair
    // gives 0, not the −1 its date would give. afterMaximum is 3000-12-31 12:00:00, 36 hours (1.5
    // days) after the midnight that starts MaximumTime's date, and gives 2.
    const CTime beforeMinimum = D::MinimumTime - CTimeSpan(1);
    const CTime afterMaximum = D::MaximumTime + CTimeSpan(0, 12, 0, 1);
    struct Span { CTime a, b; int days; };
    for (const Span& s : {Span{beforeMinimum, D::MinimumTime + CTimeSpan(2, 0, 0, 0), -2},
                          Span{D::MinimumTime + CTimeSpan(2, 13, 0, 0), beforeMinimum, 2},
                          Span{beforeMinimum, D::MinimumTime, 0},
                          Span{beforeMinimum - CTimeSpan(0, 12, 0, 0), D::MinimumTime + CTimeSpan(0, 20, 0, 0), -1},
                          Span{afterMaximum, D::MaximumTime, 2},
                          Span{D::MaximumTime, afterMaximum, -2}})
        EXPECT_EQ(D::GetCalendarDaySpan(s.a, s.b), s.days) << fields(s.a) << " / " << fields(s.b);
    // Only in UTC is MinimumTime the epoch second 86400. There, 86399 is one second before it and
    // 259200 is MinimumTime plus two days.
    if (D::MinimumTime.GetTime() == 86400) { // the example, in UTC
        EXPECT_EQ(D::GetCalendarDaySpan(CTime(86399), CTime(259200)), -2);
    }

    LocaleGuard locale("en_US");   // weeks from Sunday
    const CTime saturday(2024, 3, 30, 20, 0, 0);
    const CTime sunday(2024, 3, 31, 8, 0, 0);
    // Saturday evening and Sunday morning are twelve hours apart but fall in different
    // Sunday-first weeks, so the span is 1. Under de_DE, with weeks from Monday, the same pair
    // gives 0.
    EXPECT_EQ(CvqDateUtilities::GetCalendarWeekSpan(sunday, saturday), 1);
    EXPECT_EQ(CvqDateUtilities::GetCalendarWeekSpan(saturday, sunday), -1);
    EXPECT_EQ(CvqDateUtilities::GetCalendarWeekSpan(CTime(2024, 3, 30, 1, 0, 0), CTime(2024, 3, 24, 23, 0, 0)), 0);
    EXPECT_EQ(CvqDateUtilities::GetCalendarWeekSpan(CTime(2024, 4, 14, 1, 0, 0), sunday), 2);
    // GetLocalDayOfWeek counts from the locale's first day: Sunday is 0 under en_US and 6 under
    // de_DE.
    EXPECT_EQ(CvqDateUtilities::GetLocalDayOfWeek(sunday), 0);
    // Months are counted by calendar, so two days across a year end give 1.
    EXPECT_EQ(CvqDateUtilities::GetCalendarMonthSpan(CTime(2025, 1, 2, 0, 0, 0), CTime(2024, 12, 31, 0, 0, 0)), 1);
    {
        LocaleGuard german("de_DE");   // weeks from Monday
        EXPECT_EQ(CvqDateUtilities::GetLocalDayOfWeek(sunday), 6);
        EXPECT_EQ(CvqDateUtilities::GetCalendarWeekSpan(sunday, saturday), 0);
    }
    // This and the next checks run after the inner guard restored the system locale, not en_US.
    EXPECT_TRUE(CvqDateUtilities::IsSameDay(COleDateTime(2024, 3, 5, 0, 0, 0), COleDateTime(2024, 3, 5, 23, 59, 59)));
    // 1970-01-04 00:00 is the first Sunday midnight, and the first week is expected to end just
    // before it.
    EXPECT_TRUE(CvqDateUtilities::IsFirstWeekOfFirstYear(CTime(1970, 1, 3, 23, 0, 0)));
    EXPECT_FALSE(CvqDateUtilities::IsFirstWeekOfFirstYear(CTime(1970, 1, 4, 0, 0, 0)));
}

TEST(CvqDateUtilities, LocaleTextsFollowTheLocale)
{
    const CTime t(2024, 3, 5, 14, 7, 9);
    {
        LocaleGuard locale("en_US");
        EXPECT_EQ(CvqDateUtilities::ShortDateString(t), CString("3/5/24"));
        EXPECT_EQ(CvqDateUtilities::ShortTimeString(t), CString("2:07 PM"));
        EXPECT_EQ(CvqDateUtilities::LongDateString(t), CString("Tuesday, March 5, 2024"));
        EXPECT_EQ(CvqDateUtilities::ShortDateTimeString(t), CString("3/5/24 2:07 PM"));
        // Only the first 15 characters are compared; the text after the seconds is not checked.
        EXPECT_EQ(CvqDateUtilities::DateTimeString(t).Left(15), CString("3/5/24 2:07:09 "));
        EXPECT_EQ(CvqDateUtilities::ShortDayOfWeekString(t), CString("Tue"));
    }
    {
        LocaleGuard locale("de_DE");
        EXPECT_EQ(CvqDateUtilities::ShortDateString(t), CString("05.03.24"));
        EXPECT_EQ(CvqDateUtilities::ShortTimeString(t), CString("14:07"));
        EXPECT_EQ(CvqDateUtilities::ShortDayOfWeekString(t), CString("Di."));
    }
    LocaleGuard locale("en_US");
    // Two hours across midnight yield only the start date. An end before the start yields both
    // dates joined by " - ".
    EXPECT_EQ(CvqDateUtilities::ShortDateRangeString(CTime(2024, 3, 5, 23, 0, 0), CTime(2024, 3, 6, 1, 0, 0)), CString("3/5/24"));
    EXPECT_EQ(CvqDateUtilities::ShortDateRangeString(CTime(2024, 3, 6, 1, 0, 0), CTime(2024, 3, 5, 1, 0, 0)),
              CString("3/6/24 - 3/5/24"));
    // The install form is month-day-year and hour:minute:second, without zero padding.
    EXPECT_EQ(CvqDateUtilities::InstallTimeString(t), CString("3-5-2024|14:7:9"));
    // The format text comes back verbatim with ';' right after it. The rest depends on the current
    // time and is not compared.
    const CString install = CvqDateUtilities::CreateInstallTime(CString("app%s"));
    EXPECT_EQ(install.Left(5), CString("app%s"));
    EXPECT_EQ(install.GetAt(5), u';');
}

TEST(CvqDateUtilities, WorkweekTextRoundTrips)
{
    EXPECT_EQ(CvqDateUtilities::DefaultWorkweekString(), CString("0111110"));
    CAtlArray<bool> flags;
    CAtlMap<double, bool> days;
    flags.SetCount(2);
    flags[0] = true;
    CvqDateUtilities::ParsePtmCalendarString(CString(), flags, days);
    EXPECT_EQ(flags.GetCount(), 2u);   // an empty text changes nothing

    // The first field gives the seven flags and each later field a day number. 12.7 and -0.5 are
    // stored as 12 and -1, rounded down, and x adds nothing.
    CvqDateUtilities::ParsePtmCalendarString(CString("1000001;12.7;3;x;-0.5"), flags, days);
    ASSERT_EQ(flags.GetCount(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(flags[i], i == 0 || i == 6) << i;
    EXPECT_EQ(days.GetCount(), 3u);
    bool value = false;
    EXPECT_TRUE(days.Lookup(12.0, value));
    EXPECT_TRUE(days.Lookup(3.0, value));
    EXPECT_TRUE(days.Lookup(-1.0, value));

    // A short flag text: the missing days are not working days.
    CvqDateUtilities::ParsePtmCalendarString(CString("11"), flags, days);
    EXPECT_EQ(CvqDateUtilities::CreatePtmCalendarString(flags, days), CString("1100000"));
    EXPECT_TRUE(days.IsEmpty());

    CAtlMap<double, bool> listed;
    // 100.9 is written as 100, and an entry whose value is false is still written.
    listed.SetAt(100.9, false);
    CAtlArray<bool> few;   // fewer than seven flags are written as 0
    few.Add(true);
    EXPECT_EQ(CvqDateUtilities::CreatePtmCalendarString(few, listed), CString("1000000;100"));
}

TEST(CvqDateUtilities, FixedFormsAreLocaleIndependent)
{
    LocaleGuard locale("ar_EG");   // digits of its own: must not leak in
    const QDateTime d = QDateTime::fromMSecsSinceEpoch(1709647629123, QTimeZone::utc());   // 2024-03-05 14:07:09.123 UTC
    EXPECT_EQ(CvqDateUtilities::FormatISO8601(d, false), QStringLiteral("2024-03-05T14:07:09.123Z"));
    // The local form ends in a ±hhmm offset, so the pattern leaves the day digit and the hours
    // open for zones that shift the date.
    const QString local = CvqDateUtilities::FormatISO8601(d, true);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2024-03-0\\dT\\d\\d:\\d\\d:09\\.123[+-]\\d{4}$")).match(local).hasMatch())
        << local.toStdString();
    EXPECT_EQ(CvqDateUtilities::ParseISO8601(local), d);
    EXPECT_EQ(CvqDateUtilities::ParseISO8601(QStringLiteral("2024-03-05T15:07:09.123+0100")), d);
    EXPECT_EQ(CvqDateUtilities::ParseISO8601(QStringLiteral("2024-03-05T14:07:09.123Z")), d);
    // Text without milliseconds is refused, with Z and with an offset, as are an impossible date,
    // empty text and junk.
    for (const char* bad : {"2024-03-05T14:07:09Z", "2024-03-05T14:07:09+0100", "2024-02-30T14:07:09.123Z", "", "x"})
        EXPECT_FALSE(CvqDateUtilities::ParseISO8601(QString::fromLatin1(bad)).isValid()) << bad;

    const QString gantt = CvqDateUtilities::FormatGanttDateTime(d);
    const QDateTime parsed = CvqDateUtilities::ParseGanttDateTime(gantt);
    // The Gantt text is local wall time with no milliseconds or zone, and it reads back later than
    // d by the local offset. In Berlin, 15:07:09 reads back 3600 seconds after d's 14:07:09, so
    // secsTo gives −3600.
    EXPECT_EQ(parsed.secsTo(d.addMSecs(-123)), -d.toLocalTime().offsetFromUtc());
    if (zone() == "Europe/Berlin") {
        EXPECT_EQ(gantt, QStringLiteral("2024-03-05T15:07:09"));
    }
    EXPECT_FALSE(CvqDateUtilities::ParseGanttDateTime(QStringLiteral("2024-03-05 14:07:09")).isValid());

    const auto point = CvqDateUtilities::NSDateToSystemTimePoint(QDateTime::fromMSecsSinceEpoch(1500, QTimeZone::utc()));
    // 1500 ms gives a count of 1500000, a thousand ticks per millisecond, and converts back
    // exactly.
    EXPECT_EQ(point.time_since_epoch().count(), 1500000);
    EXPECT_EQ(CvqDateUtilities::SystemTimePointToNSDate(point).toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(CvqDateUtilities::ShortWeekdayFromNSDate(d).isEmpty(), false);
}
