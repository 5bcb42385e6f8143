/*
 * Tests CGImage::isValid, which must accept an image only when its size fields agree with each
 * other and with its pixel bytes. Each row changes one field of a valid 3 × 2 padded image and
 * states the expected result.
 */
#include <gtest/gtest.h>

#include "cocoa/cgimage.h"

#include <climits>
#include <functional>

namespace {

// 3 x 2 pixels of 32 bits in rows of 16 bytes (4 bytes of padding).
cocoa::CGImage paddedImage()
{
    cocoa::CGImage image;
    image.width = 3;
    image.height = 2;
    image.bitsPerComponent = 8;
    image.bitsPerPixel = 32;
    image.bytesPerRow = 16;
    image.bitmapInfo = cocoa::CGBitmap::ByteOrder32Little | cocoa::CGBitmap::AlphaPremultipliedFirst;
    // 28 bytes: 16 for the first row, with padding, and 12 for the last row (3 pixels × 4 bytes).
    image.data = QByteArray(16 + 12, '\0'); // the last row needs no padding
    return image;
}

TEST(CGImage, ValidOnlyWhenTheNumbersMatchThePixelRows)
{
    EXPECT_TRUE(paddedImage().isValid());
    EXPECT_FALSE(cocoa::CGImage().isValid());
    struct Row {
        const char* name;
        std::function<void(cocoa::CGImage&)> change;
        bool valid;
    };
    const Row rows[] = {
        {"padding after the last row too", [](cocoa::CGImage& i) { i.data.append(4, '\0'); }, true},
        {"24-bit pixels", [](cocoa::CGImage& i) { i.bitsPerPixel = 24; }, true},
        {"last row short by a byte", [](cocoa::CGImage& i) { i.data.chop(1); }, false},
        {"rows narrower than the pixels", [](cocoa::CGImage& i) { i.bytesPerRow = 11; }, false},
        {"no height", [](cocoa::CGImage& i) { i.height = 0; }, false},
        {"negative width", [](cocoa::CGImage& i) { i.width = -3; }, false},
        {"pixels of part of a byte", [](cocoa::CGImage& i) { i.bitsPerPixel = 12; }, false},
        {"components wider than the pixel", [](cocoa::CGImage& i) { i.bitsPerComponent = 64; }, false},
        {"sizes whose product overflows int", [](cocoa::CGImage& i) { i.width = INT_MAX; i.bytesPerRow = INT_MAX; }, false},
    };
    for (const Row& row : rows) {
        cocoa::CGImage image = paddedImage();
        row.change(image);
        EXPECT_EQ(image.isValid(), row.valid) << row.name;
    }
}

} // namespace
