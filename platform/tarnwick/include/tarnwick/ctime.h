// CTime and CTimeSpan: a point in time as whole seconds since 1970-01-01 UTC
// (64-bit), broken down in the process's local time zone (TZ) unless a
// member says UTC, and a signed span of whole seconds. CTime() is the null
// time, 0.
#pragma once

#include "quillmaptarnwick_export.h"

#include <compare>
#include <cstdint>
#include <ctime>

class QDateTime;

class QUILLMAPTARNWICK_EXPORT CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(std::int64_t seconds) : m_span(seconds) {}
    CTimeSpan(std::int64_t days, int hours, int minutes, int seconds);

    std::int64_t GetTimeSpan() const { return m_span; }
    std::int64_t GetDays() const { return m_span / 86400; }
    // The parts of the span; each keeps the span's sign.
    int GetHours() const { return int(m_span / 3600 % 24); }
    int GetMinutes() const { return int(m_span / 60 % 60); }
    int GetSeconds() const { return int(m_span % 60); }
    std::int64_t GetTotalHours() const { return m_span / 3600; }
    std::int64_t GetTotalMinutes() const { return m_span / 60; }
    std::int64_t GetTotalSeconds() const { return m_span; }

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(m_span + other.m_span); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(m_span - other.m_span); }
    CTimeSpan operator-() const { return CTimeSpan(-m_span); }
    auto operator<=>(const CTimeSpan&) const = default;

private:
    std::int64_t m_span = 0;
};

class QUILLMAPTARNWICK_EXPORT CTime {
public:
    CTime() = default;
    explicit CTime(std::int64_t secondsSince1970) : m_time(secondsSince1970) {}
    // Local wall-clock fields; dst 1 or 0 says whether daylight saving is in
    // force, -1 lets the time zone rules decide: a wall time that occurs twice
    // is the earlier instant, one skipped by a change is read with the offset
    // before it (02:30 in a gap from 02:00 to 03:00 is 03:30), the same on
    // every call. Out-of-range fields roll over into the next larger one.
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CTime GetCurrentTime();
    static CTime FromNSDate(const QDateTime& date);

    std::int64_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;       // 1 to 12
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 = Sunday to 7 = Saturday

    // Fill *tm and return it.
    std::tm* GetGmtTm(std::tm* tm) const;
    std::tm* GetLocalTm(std::tm* tm) const;

    double GetCFAbsoluteTime() const;   // seconds since 2001-01-01 00:00:00 UTC
    QDateTime GetNSDate() const;        // the same instant, in UTC

    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
    CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
    auto operator<=>(const CTime&) const = default;

private:
    std::int64_t m_time = 0;
};
