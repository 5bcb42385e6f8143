// CvqDateUtilities: dates and calendars. Static functions, no state of their
// own; any thread.
//
// Locale texts come from Qt's default locale (the process locale unless the
// application sets another) at the time of the call; local time is the
// process's time zone (TZ). QDateTime stands for a platform date and is
// returned in UTC unless a function says otherwise.
//
// Calendar arithmetic works on calendar days, so week starts and day spans
// hold across daylight-saving changes. UTC/local conversions use the offset
// in force at the argument's own instant.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/atlcoll.h>
#include <tarnwick/coledatetime.h>
#include <tarnwick/cstring.h>
#include <tarnwick/ctime.h>

#include <QDateTime>
#include <QString>

#include <chrono>

class KVPLATFORMUTILITIES_EXPORT CvqDateUtilities {
public:
    using SystemTimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    // Valid CTimes lie from MinimumTime to MaximumTime, both included.
    static const CTime NullTime;      // CTime()
    static const CTime MinimumTime;   // 1970-01-02 00:00:00 local, when loaded
    static const CTime MaximumTime;   // 3000-12-30 23:59:59 local, when loaded
    static void InitNullDate();

    // Locale texts.
    static CString CurrentShortDateString();
    static CString ShortDateString(const CTime& time);
    static CString CurrentShortTimeString();
    static CString ShortTimeString(const CTime& time);
    static CString LongDateString(const CTime& time);
    static CString LongTimeString(const CTime& time);
    static CString DateTimeString(const CTime& time);        // short date, long time
    static CString ShortDateTimeString(const CTime& time);   // short date, short time
    // One date when the times are less than 24 hours apart, else "first - second".
    static CString ShortDateRangeString(const CTime& first, const CTime& second);
    static QString ShortWeekdayFromNSDate(const QDateTime& date);
    static CString ShortDayOfWeekString(const CTime& time);

    // "month-day-year|hour:minute:second" without leading zeros, local time.
    static CString InstallTimeString(const CTime& time);
    static CString CreateInstallTime(const CString& prefix);   // prefix;InstallTimeString(now)

    // A CTime whose local fields are a UTC wall-clock time, to one whose
    // local fields are the local wall-clock time of the same instant; and back.
    static CTime ConvertUtcTimeToLocalTime(const CTime& time);
    static CTime ConvertLocalTimeToUtcTime(const CTime& time);
    static bool IsValidTime(const CTime& time);
    static CTime RemoveTimeFromDate(const CTime& time);                 // 00:00 of its day
    static CTime RemoveDateFromTime(const CTime& time, bool dropSeconds);   // on 1970-01-02
    static COleDateTime RemoveTimeFromDate(const COleDateTime& date);
    static CTime COleDateTimeToCTime(COleDateTime date);
    static COleDateTime CTimeToCOleDateTime(CTime time);
    // Microseconds since 1970 (Qt dates carry milliseconds).
    static SystemTimePoint NSDateToSystemTimePoint(const QDateTime& date);
    static QDateTime SystemTimePointToNSDate(const SystemTimePoint& point);

    // Calendar arithmetic; "a - b" in calendar units, positive when a is later.
    static bool IsSameDay(const CTime& a, const CTime& b);
    static bool IsSameDay(const COleDateTime& a, const COleDateTime& b);
    static int GetCalendarMonthSpan(const CTime& a, const CTime& b);
    static int GetCalendarDaySpan(const CTime& a, const CTime& b);
    static int GetCalendarWeekSpan(const CTime& a, const CTime& b);   // week boundaries between them
    static int GetLocalDayOfWeek(const CTime& time);   // 0 = the locale's first day of the week
    static COleDateTime GetWeekStart(const COleDateTime& date);   // its Sunday, 00:00
    static COleDateTime GetWeekEnd(const COleDateTime& date);     // the next Sunday, 00:00
    // Weeks start on Monday for "de" and "fr", on Sunday otherwise; 00:00.
    static COleDateTime GetLocalizedWeekStart(const COleDateTime& date, const CString& language);
    static CTime GetLocalizedWeekStart(CTime time, CString language);
    static bool IsFirstWeekOfFirstYear(const CTime& time);

    // Work-week text: seven "0"/"1" flags from Sunday, then ";day" for each
    // listed day (whole numbers). Flags missing from a short text are 0;
    // day texts that are not numbers are skipped.
    static CString DefaultWorkweekString();
    static void ParsePtmCalendarString(CString text, CAtlArray<bool>& flags, CAtlMap<double, bool>& days);
    static CString CreatePtmCalendarString(CAtlArray<bool>& flags, CAtlMap<double, bool>& days);

    // Locale-independent forms. ISO 8601 with milliseconds: local with a
    // numeric offset ("+0100"), or UTC with "Z"; parsing takes either and
    // needs the milliseconds. Gantt: local wall clock, parsed as UTC.
    static QString FormatISO8601(const QDateTime& date, bool local);
    static QDateTime ParseISO8601(const QString& text);      // invalid when not in the form
    static QString FormatGanttDateTime(const QDateTime& date);
    static QDateTime ParseGanttDateTime(const QString& text);   // invalid when not in the form
};
