// The host's table of named colours, lent to the library, and colour names
// from it.
//
// The host derives its table from CvqBaseColorTable, keeps it alive while it
// is set and calls Set(nullptr) before destroying it; the library never owns
// it. The current-table pointer is set once by the host before other threads
// call GetColorText; it is not locked.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

struct SvqColorTableEntry {
    unsigned int argb;  // ARGB; only opaque entries (alpha 0xFF) are ever found
    CString nameKey;    // key of the localised name (CString::LoadString)
};

class KVPLATFORMUTILITIES_EXPORT CvqBaseColorTable {
public:
    virtual ~CvqBaseColorTable() = default;
    virtual SvqColorTableEntry* GetColorEntries() = 0;
    virtual int GetColorCount() = 0;

    static void Set(CvqBaseColorTable* table);
    static CvqBaseColorTable* Get();
    // The localised name of the COLORREF from the current table's first entry
    // of that colour, else "{RR,GG,BB}" in upper-case hexadecimal.
    static CString GetColorText(unsigned int colorref);
};
