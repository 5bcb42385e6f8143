// Local time that a forked child can take: fork() copies the C library's time
// zone lock, and Qt's, in whatever state another thread left them, so a child
// whose parent was inside localtime_r or a QDateTime local time at the fork
// would wait forever at its first localtime_r.
//
// The process keeps a table of the local UTC offsets (and zone
// abbreviations) from a day before the time asked for until about a year
// after it, built with localtime_r. A lookup inside the table is plain
// arithmetic under a lock of this library's own, which is held across fork()
// and so is free in the child. The parent answers with localtime_r itself
// and builds the table again once a time asked for lies outside it, a month
// after its start, or where localtime_r no longer agrees with it (the zone
// changed); fork() brings it up to date for the time of the fork, so a child
// has it also when its parent never asked for a local time. A forked child
// (and its own children) never build it, and keep the nearest offset beyond
// the table's ends.
//
// Thread: any thread.
#pragma once

#include "quillmapcocoa_export.h"

#include <ctime>

namespace cocoa {

struct LocalTime {
    int year = 1970;
    int month = 1;     // 1 to 12
    int day = 1;       // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 4;   // 0 Sunday to 6 Saturday
    long utcOffset = 0;
    char zone[16] = {};
};

// The local time of `when` as localtime_r gives it. No allocation; the C
// library's time zone lock only in the parent, never in a forked child.
QUILLMAPCOCOA_EXPORT LocalTime localTimeOf(std::time_t when);

// The local time of `when` from the table alone, by the arithmetic a forked
// child's localTimeOf uses. In the parent the table is first brought up to
// date for `when`, as fork() brings it up to date for the time of the fork,
// so the answer is the one a child forked then would give; localtime_r is
// asked about the zone there, never for the answer itself.
QUILLMAPCOCOA_EXPORT LocalTime tableLocalTimeOf(std::time_t when);

// Builds the table around `when` now, off the path of the lines to come (a
// logger does so when it starts). Does nothing in a forked child.
QUILLMAPCOCOA_EXPORT void prepareLocalTime(std::time_t when);

} // namespace cocoa
