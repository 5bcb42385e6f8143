// Number conversions of texts, locale-independent ("." as decimal point).
#pragma once

#include "quillmapkvutilities_export.h"

#include <tarnwick/cstring.h>

class QUILLMAPKVUTILITIES_EXPORT CvqStringConversionUtilities {
public:
    // True when the whole text (blanks around it allowed) is a decimal
    // number; value is written only then.
    static bool StringToDouble(const CString& text, double& value);
    static bool StringToInt(const CString& text, int& value);
    static CString DoubleToString(double value);
    static CString IntToString(long long value);
};
