// String helpers on CString: case-insensitive search, line-break removal,
// UTF-8 re-encoding and environment-variable references in paths.
#pragma once

#include "quillmapkvutilities_export.h"

#include <tarnwick/cstring.h>

class QUILLMAPKVUTILITIES_EXPORT CvqStringUtilities {
public:
    // Position of find in text at or after start, ignoring case; -1 when absent.
    static int FindCaseInsensitive(const CString& text, const CString& find, int start = 0);
    // text without its carriage returns and line feeds.
    static CString RemoveCRLF(const CString& text);
    // The UTF-8 bytes of text, one byte per UTF-16 unit (0 to 255), and back.
    static CString UnicodeToUtf8(const CString& text);
    static CString Utf8ToUnicode(const CString& bytes);

    // Environment-variable references are written as a shell does: "$NAME"
    // or "${NAME}", NAME of letters, digits and "_" not beginning with a
    // digit. FindEnvironmentVariable gives the position of the first
    // reference (name receives NAME) or -1. ReplaceEnvironmentVariables
    // replaces each reference whose variable is set by its value and leaves
    // the others as written.
    static int FindEnvironmentVariable(const CString& path, CString& name);
    static CString ReplaceEnvironmentVariables(const CString& path);

    // printf-style formatting of a UTF-16 pattern (see CString::Format).
    template <typename... Args>
    static CString Format(const CString& pattern, const Args&... args)
    {
        CString result;
        result.Format(pattern, args...);
        return result;
    }
};
