// Conversions between the Windows-style COLORREF (0x00BBGGRR, flag byte on
// top) and ARGB (0xAARRGGBB), and lighter or darker shades. Pure functions,
// safe on any thread.
#pragma once

#include "kvplatformutilities_export.h"

class KVPLATFORMUTILITIES_EXPORT CvqColorConverter {
public:
    // The same colour, opaque; the flag byte is dropped.
    static unsigned int COLORREFToARGB(unsigned int colorref);
    // Flag byte 0; alpha is dropped.
    static unsigned int ARGBToCOLORREF(unsigned int argb);
    // percent 1..100 moves each channel towards 255, 0..-100 towards 0. The
    // result carries the flag byte 0x02; outside -100..100 the colour is
    // returned unchanged with that flag.
    static unsigned int ShadeOf(unsigned int colorref, int percent);
};
