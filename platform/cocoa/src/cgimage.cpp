#include "cocoa/cgimage.h"

namespace cocoa {

bool CGImage::isValid() const
{
    if (width <= 0 || height <= 0 || bitsPerComponent <= 0 || bitsPerPixel <= 0 || bitsPerPixel % 8 != 0
        || bitsPerPixel < bitsPerComponent || bytesPerRow <= 0)
        return false;
    // 64-bit arithmetic: the numbers come from outside and may be anything.
    const qint64 rowBytes = qint64(width) * (bitsPerPixel / 8);
    if (bytesPerRow < rowBytes)
        return false;
    return qint64(data.size()) >= qint64(bytesPerRow) * (height - 1) + rowBytes;
}

} // namespace cocoa
