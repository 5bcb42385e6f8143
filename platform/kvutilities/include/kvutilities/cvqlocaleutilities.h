// The user's locale as the process sees it (LANG / LC_ALL through QLocale).
#pragma once

#include "quillmapkvutilities_export.h"

#include <tarnwick/cstring.h>

class QUILLMAPKVUTILITIES_EXPORT CvqLocaleUtilities {
public:
    // First day of the week: 1 = Sunday to 7 = Saturday.
    static int GetFirstDayOfWeek();
    // Two-letter language code of the locale, such as "de".
    static CString GetLanguageCode();
};
