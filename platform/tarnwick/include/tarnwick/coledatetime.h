// COleDateTime and COleDateTimeSpan: a calendar date and time without a time
// zone, held as days since 1899-12-30 00:00 (the fraction is the time of
// day), and a span in days. Unlike the Windows DATE, values before 1899 are
// plain negative day counts, so arithmetic is continuous. A value made from
// fields out of range has the status invalid and gives -1 from its getters.
#pragma once

#include "quillmaptarnwick_export.h"

#include <compare>

class QUILLMAPTARNWICK_EXPORT COleDateTimeSpan {
public:
    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double days) : m_span(days) {}
    COleDateTimeSpan(long days, int hours, int minutes, int seconds);

    double GetTotalDays() const { return m_span; }
    double GetTotalSeconds() const { return m_span * 86400.0; }
    long GetDays() const { return long(m_span); }

    COleDateTimeSpan operator-() const { return COleDateTimeSpan(-m_span); }
    auto operator<=>(const COleDateTimeSpan&) const = default;

    double m_span = 0;
};

class QUILLMAPTARNWICK_EXPORT COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(double days) : m_dt(days) {}
    // Year 100 to 9999, month 1 to 12, a day of that month, 0:00:00 to 23:59:59.
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();   // local wall-clock time

    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    DateTimeStatus GetStatus() const { return m_status; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 = Sunday to 7 = Saturday

    COleDateTime operator+(COleDateTimeSpan span) const;
    COleDateTime operator-(COleDateTimeSpan span) const;
    COleDateTimeSpan operator-(const COleDateTime& other) const { return COleDateTimeSpan(m_dt - other.m_dt); }
    bool operator==(const COleDateTime& other) const;
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const { return m_dt < other.m_dt; }
    bool operator>(const COleDateTime& other) const { return m_dt > other.m_dt; }
    bool operator<=(const COleDateTime& other) const { return m_dt <= other.m_dt; }
    bool operator>=(const COleDateTime& other) const { return m_dt >= other.m_dt; }

    double m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    struct Fields { int year, month, day, hour, minute, second, dayOfWeek; };
    bool fields(Fields& out) const;
};
