/*
 * Keeps one process-wide color table, stored and read through the static Set and Get. It turns a
 * COLORREF into display text: the table's localized name when an entry matches its ARGB form,
 * otherwise a hex triple.
 */
#include "kvplatformutilities/cvqbasecolortable.h"

#include "kvplatformutilities/cvqcolorconverter.h"

namespace {
CvqBaseColorTable* g_table = nullptr;
}

void CvqBaseColorTable::Set(CvqBaseColorTable* table)
{
    g_table = table;
}

CvqBaseColorTable* CvqBaseColorTable::Get()
{
    return g_table;
}

CString CvqBaseColorTable::GetColorText(unsigned int colorref)
{
    CString text;
    if (CvqBaseColorTable* table = g_table) {
        const unsigned int argb = CvqColorConverter::COLORREFToARGB(colorref);
        const SvqColorTableEntry* entries = table->GetColorEntries();
        // A table whose entry array is null is treated as having no entries.
        const int count = entries ? table->GetColorCount() : 0;
        for (int i = 0; i < count; ++i) {
            if (entries[i].argb == argb) {
                text.LoadString(entries[i].nameKey);
                break;
            }
        }
    }
    if (text.IsEmpty())
        text.Format("{%02X,%02X,%02X}", colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
    return text;
}
