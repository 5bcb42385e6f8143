/*
 * Formats, converts and compares date values held as CTime (seconds since the epoch, read through
 * local or UTC tm fields), COleDateTime and QDateTime. Display strings apply the current QLocale
 * to the local date or time, while ISO 8601 and Gantt text use the fixed C locale. CTime values
 * outside MinimumTime..MaximumTime are invalid for the helpers that call IsValidTime, which return
 * them unchanged or substitute a bound. Day and week spans work on local calendar fields. The PTM
 * calendar string holds seven weekday digits, then semicolon-separated whole-number day values.
 */
#include "kvplatformutilities/cvqdateutilities.h"

#include <kvutilities/cvqlocaleutilities.h>
#include <kvutilities/cvqstringconversionutilities.h>

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

QDateTime localDateTime(const CTime& time)
{
    // GetTime is read as seconds since the epoch and shown in local time.
    return QDateTime::fromSecsSinceEpoch(time.GetTime(), Qt::LocalTime);
}

qint64 civilDay(const CTime& time)
{
    std::tm tm{};
    time.GetLocalTm(&tm);
    // Julian day number of the local calendar date, so two times compare by date whatever their
    // time of day.
    return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).toJulianDay();
}

CString dateText(const CTime& time, QLocale::FormatType format)
{
    return CString(QLocale().toString(localDateTime(time).date(), format));
}

CString timeText(const CTime& time, QLocale::FormatType format)
{
    return CString(QLocale().toString(localDateTime(time).time(), format));
}

const CString& dateTimePattern()
{
    // The date, a space, then the time; shared by both combined formats.
    static const CString pattern(u"%s %s");
    return pattern;
}

} // namespace

const CTime CvqDateUtilities::NullTime;
// MinimumTime and MaximumTime are local wall-clock times, and IsValidTime accepts both bounds.
const CTime CvqDateUtilities::MinimumTime(1970, 1, 2, 0, 0, 0, -1);
const CTime CvqDateUtilities::MaximumTime(3000, 12, 30, 23, 59, 59, -1);

void CvqDateUtilities::InitNullDate() {}

CString CvqDateUtilities::CurrentShortDateString()
{
    return ShortDateString(CTime::GetCurrentTime());
}

CString CvqDateUtilities::ShortDateString(const CTime& time)
{
    return dateText(time, QLocale::ShortFormat);
}

CString CvqDateUtilities::CurrentShortTimeString()
{
    return ShortTimeString(CTime::GetCurrentTime());
}

CString CvqDateUtilities::ShortTimeString(const CTime& time)
{
    return timeText(time, QLocale::ShortFormat);
}

CString CvqDateUtilities::LongDateString(const CTime& time)
{
    return dateText(time, QLocale::LongFormat);
}

CString CvqDateUtilities::LongTimeString(const CTime& time)
{
    return timeText(time, QLocale::LongFormat);
}

CString CvqDateUtilities::DateTimeString(const CTime& time)
{
    CString result;
    result.Format(dateTimePattern(), ShortDateString(time), LongTimeString(time));
    return result;
}

CString CvqDateUtilities::ShortDateTimeString(const CTime& time)
{
    CString result;
    result.Format(dateTimePattern(), ShortDateString(time), ShortTimeString(time));
    return result;
}

CString CvqDateUtilities::ShortDateRangeString(const CTime& first, const CTime& second)
{
    const CString a = ShortDateString(first);
    // Decided by whole elapsed days, not calendar dates: 23:00 to 22:00 the next day is 0 days, so
    // only the first date is returned.
    if ((second - first).GetDays() == 0)
        return a;
    CString result;
    result.Format(CString(u"%s - %s"), a, ShortDateString(second));
    return result;
}

QString CvqDateUtilities::ShortWeekdayFromNSDate(const QDateTime& date)
{
    // Abbreviated weekday name in the current locale, taken from the local date.
    return QLocale().toString(date.toLocalTime().date(), QStringLiteral("ddd"));
}

CString CvqDateUtilities::ShortDayOfWeekString(const CTime& time)
{
    return CString(ShortWeekdayFromNSDate(time.GetNSDate()));
}

CString CvqDateUtilities::InstallTimeString(const CTime& time)
{
    std::tm tm{};
    time.GetLocalTm(&tm);
    CString result;
    // Fields are not zero-padded, so 9:05:00 is written 9:5:0, with month-day-year before the bar.
    result.Format(CString(u"%d-%d-%d|%d:%d:%d"), tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return result;
}

CString CvqDateUtilities::CreateInstallTime(const CString& prefix)
{
    // The prefix, a semicolon, then the current local time in InstallTimeString form.
    return prefix + CString(u";") + InstallTimeString(CTime::GetCurrentTime());
}

CTime CvqDateUtilities::ConvertUtcTimeToLocalTime(const CTime& time)
{
    // The local fields are a UTC wall-clock time: the instant they name is
    // the result, whose local fields are then that instant's local time.
    std::tm tm{};
    time.GetLocalTm(&tm);
    return CTime(static_cast<std::int64_t>(timegm(&tm)));
}

CTime CvqDateUtilities::ConvertLocalTimeToUtcTime(const CTime& time)
{
    std::tm tm{};
    time.GetGmtTm(&tm);
    // The UTC fields are reread as a local wall-clock time, which moves the instant by the local
    // UTC offset. The shift is in the opposite direction to ConvertUtcTimeToLocalTime.
    return CTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, -1);
}

bool CvqDateUtilities::IsValidTime(const CTime& time)
{
    return MinimumTime <= time && time <= MaximumTime;
}

CTime CvqDateUtilities::RemoveTimeFromDate(const CTime& time)
{
    // Out-of-range times come back unchanged rather than truncated.
    if (!IsValidTime(time))
        return time;
    // Rebuilt from the local fields, so the result is local midnight of the same day.
    return CTime(time.GetYear(), time.GetMonth(), time.GetDay(), 0, 0, 0, -1);
}

CTime CvqDateUtilities::RemoveDateFromTime(const CTime& time, bool dropSeconds)
{
    if (!IsValidTime(time))
        return time;
    std::tm tm{};
    time.GetLocalTm(&tm);
    // The time of day is placed on MinimumTime's date, so results compare by time alone and never
    // fall below MinimumTime.
    return CTime(MinimumTime.GetYear(), MinimumTime.GetMonth(), MinimumTime.GetDay(), tm.tm_hour, tm.tm_min,
                 dropSeconds ? 0 : tm.tm_sec, -1);
}

COleDateTime CvqDateUtilities::RemoveTimeFromDate(const COleDateTime& date)
{
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0);
}

CTime CvqDateUtilities::COleDateTimeToCTime(COleDateTime date)
{
    CTime t(date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(), date.GetMinute(), date.GetSecond(), -1);
    std::tm tm{};
    t.GetLocalTm(&tm);
    // Checks the local fields of the CTime as built. A year before 1970, either in the input or
    // after the conversion, sends the result to MinimumTime.
    const bool inRange = tm.tm_year + 1900 >= 1970 && tm.tm_mon >= 0 && tm.tm_mon <= 11 && tm.tm_mday >= 1
        && tm.tm_mday <= 31 && tm.tm_hour >= 0 && tm.tm_hour <= 23 && tm.tm_min >= 0 && tm.tm_min <= 59
        && tm.tm_sec >= 0 && tm.tm_sec <= 59 && date.GetYear() >= 1970;
    if (!inRange)
        t = MinimumTime;
    // Only years from 3001 become MaximumTime. Years up to 3000 keep the time as built, even past
    // MaximumTime's own day.
    return date.GetYear() >= 3001 ? MaximumTime : t;
}

COleDateTime CvqDateUtilities::CTimeToCOleDateTime(CTime time)
{
    std::tm tm{};
    time.GetLocalTm(&tm);
    return COleDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

CvqDateUtilities::SystemTimePoint CvqDateUtilities::NSDateToSystemTimePoint(const QDateTime& date)
{
    // Milliseconds are multiplied by 1000 into a microseconds duration, so the sub-millisecond
    // part is zero.
    return SystemTimePoint(std::chrono::microseconds(date.toMSecsSinceEpoch() * 1000));
}

QDateTime CvqDateUtilities::SystemTimePointToNSDate(const SystemTimePoint& point)
{
    // The count is divided by 1000, the inverse of NSDateToSystemTimePoint's scaling. Integer
    // division drops the remainder, and the result is expressed in UTC.
    return QDateTime::fromMSecsSinceEpoch(point.time_since_epoch().count() / 1000, QTimeZone::utc());
}

bool CvqDateUtilities::IsSameDay(const CTime& a, const CTime& b)
{
    return civilDay(a) == civilDay(b);
}

bool CvqDateUtilities::IsSameDay(const COleDateTime& a, const COleDateTime& b)
{
    // Compares the stored calendar fields directly, with no time-zone conversion.
    return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

int CvqDateUtilities::GetCalendarMonthSpan(const CTime& a, const CTime& b)
{
    // Months from b to a from the year and month alone, ignoring days: the last day of one month
    // to the first of the next counts 1.
    return (a.GetYear() - b.GetYear()) * 12 + (a.GetMonth() - b.GetMonth());
}

int CvqDateUtilities::GetCalendarDaySpan(const CTime& a, const CTime& b)
{
    // The span between the two dates (a time outside the valid range stays as
    // it is) in whole days, rounded to the nearest day, so that a day of 23 or
    // 25 hours counts once. The rounding goes both ways: -71 hours across a
    // spring change are -3 days, as 71 hours are 3.
    const CTimeSpan span = RemoveTimeFromDate(a) - RemoveTimeFromDate(b);
    const int hours = span.GetHours();
    return int(span.GetDays()) + (hours >= 12 ? 1 : (hours <= -12 ? -1 : 0));
}

int CvqDateUtilities::GetCalendarWeekSpan(const CTime& a, const CTime& b)
{
    const int n = GetCalendarDaySpan(a, b);
    if (n == 0)
        return 0;
    // Counts week starts crossed, with weeks beginning on the locale's first day: whole weeks,
    // plus one when the leftover days wrap past a week start. For example, with Sunday first,
    // Friday (5) to the next Monday (1) is n 3, w 0, and 1 < 5, so 1.
    const int w = n / 7;
    const int la = GetLocalDayOfWeek(a);
    const int lb = GetLocalDayOfWeek(b);
    if (n > 0 && la < lb)
        return w + 1;
    // The negative case mirrors the forward one. n / 7 truncates toward zero, so -3 days from
    // Monday back to Friday gives 0 - 1 = -1.
    return n <= 0 && lb < la ? w - 1 : w;
}

int CvqDateUtilities::GetLocalDayOfWeek(const CTime& time)
{
    // The weekday's place counted from the locale's first day; a negative difference wraps by 7
    // into 0..6.
    const int day = time.GetDayOfWeek() - CvqLocaleUtilities::GetFirstDayOfWeek();
    return day < 0 ? day + 7 : day;
}

COleDateTime CvqDateUtilities::GetWeekStart(const COleDateTime& date)
{
    // Steps back to midnight of the day that GetDayOfWeek numbers 1; a date already on that day
    // keeps its own date.
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0)
        - COleDateTimeSpan(date.GetDayOfWeek() - 1, 0, 0, 0);
}

COleDateTime CvqDateUtilities::GetWeekEnd(const COleDateTime& date)
{
    // The end is exclusive: midnight of the next week's first day.
    return GetWeekStart(date) + COleDateTimeSpan(7, 0, 0, 0);
}

namespace {
int daysBackToWeekStart(int dayOfWeek, const CString& language)
{
    // For "de" and "fr" the week starts on the day numbered 2, for other languages on day 1; back
    // is the number of days to step back. With "de", day 1 gives -1, which wraps to 6.
    const int k = language == CString(u"de") || language == CString(u"fr") ? -2 : -1;
    const int back = dayOfWeek + k;
    return back < 0 ? 6 : back;
}
} // namespace

COleDateTime CvqDateUtilities::GetLocalizedWeekStart(const COleDateTime& date, const CString& language)
{
    const int back = daysBackToWeekStart(date.GetDayOfWeek(), language);
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), 0, 0, 0) - COleDateTimeSpan(back, 0, 0, 0);
}

CTime CvqDateUtilities::GetLocalizedWeekStart(CTime time, CString language)
{
    // Invalid times and the first three days of January 1970 return MinimumTime.
    if (!IsValidTime(time) || IsFirstWeekOfFirstYear(time))
        return MinimumTime;
    const int back = daysBackToWeekStart(time.GetDayOfWeek(), language);
    // Back by calendar days (the constructor rolls the day over into the
    // month), so the result is 00:00 also across a daylight-saving change.
    return CTime(time.GetYear(), time.GetMonth(), time.GetDay() - back, 0, 0, 0, -1);
}

bool CvqDateUtilities::IsFirstWeekOfFirstYear(const CTime& time)
{
    return time.GetYear() == 1970 && time.GetMonth() == 1 && time.GetDay() < 4;
}

CString CvqDateUtilities::DefaultWorkweekString()
{
    CAtlArray<bool> flags;
    flags.SetCount(7);
    // Sets indexes 1 to 5 of the seven flags and leaves the day map empty, so the string holds
    // only the seven digits.
    for (int i = 1; i <= 5; ++i)
        flags[i] = true;
    CAtlMap<double, bool> days;
    return CreatePtmCalendarString(flags, days);
}

void CvqDateUtilities::ParsePtmCalendarString(CString text, CAtlArray<bool>& flags, CAtlMap<double, bool>& days)
{
    // Empty text leaves both outputs untouched, including any days already in the map.
    if (text.IsEmpty())
        return;
    flags.SetCount(7);
    // The flags are resized but only rewritten below when text has a flag part, whereas the day
    // map is always emptied.
    days.RemoveAll();
    // Tokenize skips empty tokens, so an empty flag part is noticed here.
    if (text.GetAt(0) != u';') {
        const int end = text.Find(u';');
        const CString first = end < 0 ? text : text.Left(end);
        for (int i = 0; i < 7; ++i)
            flags[i] = i < first.GetLength() && first.GetAt(i) != u'0';
    }
    int pos = text.Find(u';');
    if (pos < 0)
        return;
    ++pos;
    for (CString token = text.Tokenize(CString(u";"), pos); !token.IsEmpty(); token = text.Tokenize(CString(u";"), pos)) {
        double day = 0;
        // Tokens that do not parse or are not finite are skipped. Values are floored, so 45000.7
        // and 45000.2 collapse into the single key 45000.
        if (CvqStringConversionUtilities::StringToDouble(token, day) && std::isfinite(day))
            days.SetAt(std::floor(day), true);
    }
}

CString CvqDateUtilities::CreatePtmCalendarString(CAtlArray<bool>& flags, CAtlMap<double, bool>& days)
{
    CString result;
    for (std::size_t i = 0; i < 7; ++i)
        result.AppendFormat(CString(u"%d"), i < flags.GetCount() && flags[i] ? 1 : 0);
    for (POSITION pos = days.GetStartPosition(); pos;) {
        double day = 0;
        bool flag = false;
        days.GetNextAssoc(pos, day, flag);
        // Days come out in the map's iteration order, floored and printed without decimals, for
        // example ";45000".
        result.AppendFormat(CString(u";%.0f"), std::floor(day));
    }
    return result;
}

namespace {

QString offsetText(int seconds)
{
    const QChar sign = seconds < 0 ? u'-' : u'+';
    seconds = std::abs(seconds);
    // Written as ±HHMM with no colon: -16200 seconds gives -0430, and zero gives +0000.
    return sign + QStringLiteral("%1%2").arg(seconds / 3600, 2, 10, QLatin1Char('0')).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

QDateTime utcFromFields(const QRegularExpressionMatch& m, int millisecond)
{
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), millisecond);
    // Fields out of range, such as month 13 or hour 24, give an invalid QDateTime.
    if (!date.isValid() || !time.isValid())
        return {};
    // The fields are taken as UTC; ParseISO8601 then corrects for any offset.
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace

QString CvqDateUtilities::FormatISO8601(const QDateTime& date, bool local)
{
    const QLocale c = QLocale::c();
    if (!local)
        return c.toString(date.toUTC(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + u'Z';
    const QDateTime here = date.toLocalTime();
    return c.toString(here, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + offsetText(here.offsetFromUtc());
}

QDateTime CvqDateUtilities::ParseISO8601(const QString& text)
{
    // Exactly three millisecond digits are required, and the zone is Z, ±HHMM or ±HH:MM.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})\\.(\\d{3})(Z|[+-]\\d{2}:?\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    QDateTime result = utcFromFields(m, m.captured(7).toInt());
    if (!result.isValid())
        return {};
    const QString zone = m.captured(8);
    if (zone != u"Z") {
        QString digits = zone.mid(1);
        digits.remove(u':');
        const int hours = digits.left(2).toInt();
        const int minutes = digits.mid(2).toInt();
        if (hours > 23 || minutes > 59)
            return {};
        const int offset = (hours * 3600 + minutes * 60) * (zone.at(0) == u'-' ? -1 : 1);
        // The offset is subtracted to reach UTC: 10:00+02:00 becomes 08:00Z.
        result = result.addSecs(-offset);
    }
    return result;
}

QString CvqDateUtilities::FormatGanttDateTime(const QDateTime& date)
{
    // Local wall-clock text with no offset and no milliseconds.
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QDateTime CvqDateUtilities::ParseGanttDateTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    // No zone suffix is accepted, and the fields are read as UTC.
    return m.hasMatch() ? utcFromFields(m, 0) : QDateTime();
}
