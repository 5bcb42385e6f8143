// CvqCharFormat, the format of one character of rich text, and
// CvqCharFormatArray, a growable array of pointers to formats whose owner
// (the caller who filled it) deletes them.
#pragma once

#include "quillmapkvutilities_export.h"

#include <tarnwick/atlcoll.h>
#include <tarnwick/cstring.h>

#include <cstddef>
#include <limits>

class QUILLMAPKVUTILITIES_EXPORT CvqCharFormat {
public:
    CvqCharFormat() = default;
    void SetFormat(unsigned int argb, float size, bool bold, bool underline, bool italic, bool strikethrough,
                   const CString& family);

    unsigned int GetColor() const { return m_argb; }
    float GetSize() const { return m_size; }
    bool IsBold() const { return m_bold; }
    bool IsUnderline() const { return m_underline; }
    bool IsItalic() const { return m_italic; }
    bool IsStrikethrough() const { return m_strikethrough; }
    const CString& GetFamily() const { return m_family; }
    bool operator==(const CvqCharFormat& other) const = default;

private:
    unsigned int m_argb = 0xFF000000;
    float m_size = 0;
    bool m_bold = false;
    bool m_underline = false;
    bool m_italic = false;
    bool m_strikethrough = false;
    CString m_family;
};

class QUILLMAPKVUTILITIES_EXPORT CvqCharFormatArray : public CAtlArray<CvqCharFormat*> {
public:
    // Appends one format; raises AtlThrow(ATL_E_OUTOFMEMORY) when the array
    // cannot grow, the items already in it staying.
    std::size_t Add(CvqCharFormat* format);
    // Deletes every format and empties the array.
    void DeleteAll();
    // Most items the array may hold; growing beyond it fails as running out
    // of memory does (lets callers and tests meet that failure).
    void SetMaxCount(std::size_t count) { m_maxCount = count; }

private:
    std::size_t m_maxCount = std::numeric_limits<std::size_t>::max();
};
