// The user's locale: Qt's default locale, which is the process locale
// (LC_ALL / LC_TIME / LANG) unless the application sets another.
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
