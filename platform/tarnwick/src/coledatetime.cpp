/*
 * Holds a date and time as a double counting days from 1899-12-30 00:00, with the fraction as the
 * time of day, alongside a status that marks invalid values. Calendar fields are converted through
 * days since 1970 using proleptic Gregorian arithmetic. fields() rounds to whole seconds before
 * splitting, and every getter depends on it.
 */
#include "tarnwick/coledatetime.h"

#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, which puts the leap day at the
    // end of a year.
    y -= m <= 2;
    // Eras are 400 years of 146097 days each; subtracting 399 makes the division round down for
    // negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01: y 1969, era 4,
    // yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + (long long)doe - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// The number of days from 1899-12-30 to 1970-01-01.
constexpr long long kDaysFrom1899To1970 = 25569;

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month must be 1 to 12. 1900 has a 28-day February; 2000 has 29.
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

COleDateTimeSpan::COleDateTimeSpan(long days, int hours, int minutes, int seconds)
    : m_span(double(days) + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0)
{
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // A year outside 100 to 9999, a day past the month's end such as February 30, or a second of
    // 60 makes the value invalid, with m_dt 0 and a return of 1.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)
        || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // For example, 1970-01-01 12:00:00 gives 0 + 25569 + 0.5 = 25569.5.
    m_dt = double(daysFromCivil(year, unsigned(month), unsigned(day)) + kDaysFrom1899To1970)
        + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    m_status = valid;
    return 0;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return COleDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool COleDateTime::fields(Fields& out) const
{
    if (m_status != valid || !std::isfinite(m_dt))
        return false;
    // Round to the nearest second so that sums of spans land on whole seconds.
    const long long seconds = std::llround(m_dt * 86400.0);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Dates before 1899-12-30 are negative. For -0.25: -21600 seconds becomes day -1 with 64800
    // seconds left, which is 1899-12-29 18:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    civilFromDays(days - kDaysFrom1899To1970, out.year, out.month, out.day);
    out.hour = int(rest / 3600);
    out.minute = int(rest / 60 % 60);
    out.second = int(rest % 60);
    // 1899-12-30 was a Saturday.
    out.dayOfWeek = int(((days % 7) + 7 + 6) % 7) + 1;
    return true;
}

// Each getter gives -1 for an invalid or non-finite value.
int COleDateTime::GetYear() const { Fields f; return fields(f) ? f.year : -1; }
int COleDateTime::GetMonth() const { Fields f; return fields(f) ? f.month : -1; }
int COleDateTime::GetDay() const { Fields f; return fields(f) ? f.day : -1; }
int COleDateTime::GetHour() const { Fields f; return fields(f) ? f.hour : -1; }
int COleDateTime::GetMinute() const { Fields f; return fields(f) ? f.minute : -1; }
int COleDateTime::GetSecond() const { Fields f; return fields(f) ? f.second : -1; }
int COleDateTime::GetDayOfWeek() const { Fields f; return fields(f) ? f.dayOfWeek : -1; }

COleDateTime COleDateTime::operator+(COleDateTimeSpan span) const
{
    COleDateTime result(m_dt + span.m_span);
    // The status is copied from the left operand, so an invalid date stays invalid.
    result.m_status = m_status;
    return result;
}

COleDateTime COleDateTime::operator-(COleDateTimeSpan span) const
{
    COleDateTime result(m_dt - span.m_span);
    result.m_status = m_status;
    return result;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    // Two values are equal when their statuses match and they round to the same second, so tiny
    // floating differences are ignored.
    return m_status == other.m_status && std::llround(m_dt * 86400.0) == std::llround(other.m_dt * 86400.0);
}
