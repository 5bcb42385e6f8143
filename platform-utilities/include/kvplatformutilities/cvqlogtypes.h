// CvqLogTypes: the category names the host gives log entries
// (CvqLogWriter). Entries without a category are logged as "General".
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

// Holds the category names passed with log entries; CvqLogSettings compares each name exactly and
// case-sensitively with its ls:IncludeCategory and ls:ExcludeCategory texts, so an entry in a
// listed category is written only when that name or "*" is included and the name itself is not
// excluded.
class KVPLATFORMUTILITIES_EXPORT CvqLogTypes {
public:
    static const CString LogTypeObjectModel;
    static const CString LogTypeCom;
    static const CString LogTypeVerboseCom;
    static const CString LogTypeKestrunDomain;
    static const CString LogTypeProgressiveLoad;
    static const CString LogTypeAsyncAction;
    static const CString LogTypeCache;
    static const CString LogTypeNotification;
    static const CString LogTypeConnection;
    static const CString LogTypeApplicationStart;
    static const CString LogTypeApplicationExit;
    static const CString LogTypeComAddIn;
    // The Op, Selection, Cursor and Other categories each have separate In and Out names, and the
    // Op ones also Brief and Full, so settings can keep one direction or detail and drop another.
    static const CString LogTypeOpInBrief;
    static const CString LogTypeOpOutBrief;
    static const CString LogTypeOpInFull;
    static const CString LogTypeOpOutFull;
    static const CString LogTypeSelectionIn;
    static const CString LogTypeSelectionOut;
    static const CString LogTypeCursorIn;
    static const CString LogTypeCursorOut;
    static const CString LogTypeOtherIn;
    static const CString LogTypeOtherOut;
};
