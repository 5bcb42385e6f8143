// A Core Graphics bitmap image as the ribbon's image code receives one: its
// pixel size, bits per component and per pixel, bytes per row, the bitmap
// info flags (alpha placement and byte order) and the pixel rows. A plain
// value; nothing here draws.
#pragma once

#include "quillmapcocoa_export.h"

#include <QByteArray>

#include <cstdint>

namespace cocoa {

// Bitmap info flags (the values Core Graphics uses).
namespace CGBitmap {
constexpr uint32_t AlphaNone = 0;
constexpr uint32_t AlphaPremultipliedLast = 1;
constexpr uint32_t AlphaPremultipliedFirst = 2;
constexpr uint32_t AlphaLast = 3;
constexpr uint32_t AlphaFirst = 4;
constexpr uint32_t AlphaNoneSkipLast = 5;
constexpr uint32_t AlphaNoneSkipFirst = 6;
constexpr uint32_t AlphaInfoMask = 0x1F;
constexpr uint32_t ByteOrder32Big = 0x4000;
constexpr uint32_t ByteOrder32Little = 0x2000;
constexpr uint32_t ByteOrderMask = 0x7000;
} // namespace CGBitmap

struct QUILLMAPCOCOA_EXPORT CGImage {
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    int bitsPerPixel = 0;
    int bytesPerRow = 0;
    uint32_t bitmapInfo = 0;
    QByteArray data;

    // Whether the numbers describe pixel rows that data actually holds: a
    // positive size, whole bytes per pixel, rows wide enough and all present.
    bool isValid() const;
};

} // namespace cocoa
