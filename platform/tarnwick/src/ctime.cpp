#include "tarnwick/ctime.h"

#include <QDateTime>
#include <QTimeZone>

namespace {
constexpr std::int64_t kSecondsFrom1970To2001 = 978307200;

std::tm localFields(std::int64_t t)
{
    std::tm tm{};
    const std::time_t value = static_cast<std::time_t>(t);
    localtime_r(&value, &tm);
    return tm;
}

// The offset of local time from UTC at t, in seconds east.
bool offsetAt(std::int64_t t, std::int64_t* offset)
{
    std::tm tm{};
    const std::time_t value = static_cast<std::time_t>(t);
    if (!localtime_r(&value, &tm))
        return false;
    *offset = tm.tm_gmtoff;
    return true;
}

// Local wall-clock fields as an instant by one fixed rule, whatever was
// converted before (mktime with tm_isdst -1 answers from a guess that earlier
// calls leave behind, and with a fixed tm_isdst it cannot resolve a change of
// the standard offset): a wall time that occurs twice is the earlier instant,
// one that a change skips is read with the offset in force before the change.
std::int64_t localInstant(std::tm fields)
{
    tzset(); // as mktime does: TZ may have changed since the last conversion
    fields.tm_isdst = 0;
    const std::int64_t wall = timegm(&fields); // the fields counted as if UTC; normalises them
    // A wall time lies less than a day from its instant, and offset changes
    // are days apart: a day either side gives the offsets before and after
    // any change near it.
    std::int64_t before = 0;
    std::int64_t after = 0;
    if (!offsetAt(wall - 86400, &before) || !offsetAt(wall + 86400, &after))
        return -1; // beyond what the system can break down; mktime fails there too
    std::int64_t offset = 0;
    if (offsetAt(wall - before, &offset) && offset == before)
        return wall - before;
    if (offsetAt(wall - after, &offset) && offset == after)
        return wall - after;
    return wall - before;
}
} // namespace

CTimeSpan::CTimeSpan(std::int64_t days, int hours, int minutes, int seconds)
    : m_span(seconds + 60 * (minutes + 60 * (std::int64_t(hours) + 24 * days)))
{
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    if (dst < 0) {
        m_time = localInstant(tm);
        return;
    }
    tm.tm_isdst = dst > 0 ? 1 : 0;
    m_time = static_cast<std::int64_t>(std::mktime(&tm));
}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<std::int64_t>(std::time(nullptr)));
}

CTime CTime::FromNSDate(const QDateTime& date)
{
    return CTime(date.toSecsSinceEpoch());
}

int CTime::GetYear() const { return localFields(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return localFields(m_time).tm_mon + 1; }
int CTime::GetDay() const { return localFields(m_time).tm_mday; }
int CTime::GetHour() const { return localFields(m_time).tm_hour; }
int CTime::GetMinute() const { return localFields(m_time).tm_min; }
int CTime::GetSecond() const { return localFields(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return localFields(m_time).tm_wday + 1; }

std::tm* CTime::GetGmtTm(std::tm* tm) const
{
    const std::time_t value = static_cast<std::time_t>(m_time);
    return tm ? gmtime_r(&value, tm) : nullptr;
}

std::tm* CTime::GetLocalTm(std::tm* tm) const
{
    const std::time_t value = static_cast<std::time_t>(m_time);
    return tm ? localtime_r(&value, tm) : nullptr;
}

double CTime::GetCFAbsoluteTime() const
{
    return double(m_time - kSecondsFrom1970To2001);
}

QDateTime CTime::GetNSDate() const
{
    return QDateTime::fromSecsSinceEpoch(m_time, QTimeZone::utc());
}
