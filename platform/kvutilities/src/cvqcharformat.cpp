/*
 * Stores a character's format fields, and keeps a pointer array whose Add refuses to grow past a
 * set limit and whose DeleteAll frees each format.
 */
#include "kvutilities/cvqcharformat.h"

void CvqCharFormat::SetFormat(unsigned int argb, float size, bool bold, bool underline, bool italic,
                              bool strikethrough, const CString& family)
{
    m_argb = argb;
    m_size = size;
    m_bold = bold;
    m_underline = underline;
    m_italic = italic;
    m_strikethrough = strikethrough;
    m_family = family;
}

std::size_t CvqCharFormatArray::Add(CvqCharFormat* format)
{
    // With a limit of 2, the third Add throws before the base Add runs, so the two stored pointers
    // remain.
    if (GetCount() >= m_maxCount)
        AtlThrow(ATL_E_OUTOFMEMORY);
    return CAtlArray<CvqCharFormat*>::Add(format);
}

void CvqCharFormatArray::DeleteAll()
{
    // Each format is deleted before RemoveAll drops the pointers, so no dangling pointer is left
    // in the array.
    for (std::size_t i = 0; i < GetCount(); ++i)
        delete GetAt(i);
    RemoveAll();
}
