/*
 * Converts between COLORREF packing (red in the low byte, blue in bits 16–23) and opaque ARGB.
 * Also derives lighter or darker shades of a COLORREF, which are marked with a flag bit above the
 * color bytes.
 */
#include "kvplatformutilities/cvqcolorconverter.h"

#include <cstdlib>

namespace {

constexpr unsigned int kShadeFlag = 0x02000000;

unsigned int red(unsigned int colorref) { return colorref & 0xFF; }
unsigned int green(unsigned int colorref) { return (colorref >> 8) & 0xFF; }
unsigned int blue(unsigned int colorref) { return (colorref >> 16) & 0xFF; }

} // namespace

unsigned int CvqColorConverter::COLORREFToARGB(unsigned int colorref)
{
    // Alpha is forced to FF, and any high byte of the COLORREF is dropped.
    return 0xFF000000u | red(colorref) << 16 | green(colorref) << 8 | blue(colorref);
}

unsigned int CvqColorConverter::ARGBToCOLORREF(unsigned int argb)
{
    // The alpha byte is discarded, so the result has a zero high byte.
    return (argb & 0xFF) << 16 | ((argb >> 8) & 0xFF) << 8 | ((argb >> 16) & 0xFF);
}

unsigned int CvqColorConverter::ShadeOf(unsigned int colorref, int percent)
{
    if (percent < -100 || percent > 100)
        return (colorref & 0x00FFFFFF) | kShadeFlag;
    const auto shade = [percent](unsigned int x) -> unsigned int {
        const int v = static_cast<int>(x);
        if (percent >= 1)
            return static_cast<unsigned int>(v + (percent * (255 - v) + 50) / 100);
        // Darkens toward 0 by that share of the value: 100 at -50% gives 100 - (5000 + 50) / 100 =
        // 50.
        return static_cast<unsigned int>(v - (std::abs(percent) * v + 50) / 100);
    };
    return kShadeFlag | shade(blue(colorref)) << 16 | shade(green(colorref)) << 8 | shade(red(colorref));
}
