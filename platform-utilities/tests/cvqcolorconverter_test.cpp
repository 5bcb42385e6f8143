/*
 * Table tests for CvqColorConverter. COLORREF 0x00BBGGRR maps to opaque ARGB 0xFFRRGGBB and back,
 * dropping the flag or alpha byte. ShadeOf moves each channel toward white or black by a
 * percentage and tags the result with 0x02 in the top byte.
 */
#include <gtest/gtest.h>

#include "kvplatformutilities/cvqcolorconverter.h"

namespace {

TEST(CvqColorConverter, ConversionTable)
{
    struct Case { unsigned int colorref, argb; };
    const Case cases[] = {
        {0x000000FF, 0xFFFF0000}, {0x0000FF00, 0xFF00FF00}, {0x00FF0000, 0xFF0000FF},
        {0x00000000, 0xFF000000}, {0x00FFFFFF, 0xFFFFFFFF}, {0x00563412, 0xFF123456},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CvqColorConverter::COLORREFToARGB(c.colorref), c.argb) << std::hex << c.colorref;
        EXPECT_EQ(CvqColorConverter::ARGBToCOLORREF(c.argb), c.colorref) << std::hex << c.argb;
    }
    EXPECT_EQ(CvqColorConverter::COLORREFToARGB(0x02123456), 0xFF563412u); // flag byte dropped
    EXPECT_EQ(CvqColorConverter::ARGBToCOLORREF(0x80FF0000), 0x000000FFu); // alpha dropped
}

TEST(CvqColorConverter, ShadeTable)
{
    struct Case { unsigned int colorref; int percent; unsigned int expected; };
    // Worked: channel 0x80 at +50 is 128 + 127 × 0.5 = 191.5, expected as 0xC0; at −50 it is 128 ×
    // 0.5 = 64 = 0x40. Beyond ±100 the colour comes back unchanged but tagged.
    const Case cases[] = {
        {0x00808080, 0, 0x02808080},   {0x00123456, 100, 0x02FFFFFF}, {0x00123456, -100, 0x02000000},
        {0x00808080, 50, 0x02C0C0C0},  {0x00808080, -50, 0x02404040}, {0x00123456, 101, 0x02123456},
        {0x00123456, -101, 0x02123456}, {0x02808080, 50, 0x02C0C0C0}, {0x00FF0000, 10, 0x02FF1A1A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CvqColorConverter::ShadeOf(c.colorref, c.percent), c.expected)
            << std::hex << c.colorref << std::dec << " " << c.percent;
}

} // namespace
