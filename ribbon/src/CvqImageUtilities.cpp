/*
 * Turns the ribbon bundle's image resources and image files into pixmaps and icons, and converts
 * Core Graphics image records into QImages. Resource names become paths through the ribbon bundle;
 * an empty name or a missing bundle gives an empty path, which every reader turns into a null
 * pixmap or an empty icon. The lazy icons capture a path and a size: one function decodes through
 * pixmapFromFile or qtnPixmapFromPath when first drawn, and another gives the size ahead of
 * decoding. CGImageToQImage picks the QImage format matching the record's layout and converts
 * without a drawing context.
 */
#include "CvqImageUtilities.h"

#include "CvqLazyIcon.h"
#include "RibbonBundle.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>
#include <cocoa/cgimage.h>

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>

namespace Quillmap {

namespace {

// No bundle lookup happens for an empty name; the result is then an empty path.
QString resourcePath(const QString& name, const QString& type)
{
    cocoa::Bundle* bundle = ribbonBundle();
    return bundle && !name.isEmpty() ? bundle->pathForResource(name, type) : QString();
}

// Every frame of the file, in order; null frames left out.
QList<QImage> readFrames(const QString& path)
{
    QList<QImage> frames;
    if (path.isEmpty())
        return frames;
    QImageReader reader(path);
    // The reader then judges the format from the bytes, not from the suffix, so a mislabelled file
    // is still read.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return frames;
    // A count of 0 or 1 reads the one image at the reader's current position, without jumping.
    const int count = reader.imageCount();
    if (count <= 1) {
        const QImage image = CvqImageUtilities::readImage(reader);
        if (!image.isNull())
            frames << image;
        return frames;
    }
    for (int i = 0; i < count; ++i) {
        // The first frame the reader cannot reach ends the loop; the frames read before it are
        // kept.
        if (!reader.jumpToImage(i))
            break;
        const QImage image = CvqImageUtilities::readImage(reader);
        if (!image.isNull())
            frames << image;
    }
    return frames;
}

} // namespace

QString CvqImageUtilities::imageResourcePath(const QString& name)
{
    cocoa::Bundle* bundle = ribbonBundle();
    return bundle && !name.isEmpty() ? bundle->pathForImageResource(name) : QString();
}

QPixmap CvqImageUtilities::pixmapFromFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // The key changes when the file is rewritten or resized, so a replaced file is decoded again
    // rather than served from the cache.
    const QString key = QStringLiteral("quillmap_pixmap:%1:%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // An auto-detecting read first asks every image plug-in whether it reads
    // the format, loading them all (libtiff, libwebp, ...): several times the
    // cost of decoding the ribbon's icons. The suffix names the format.
    QImageReader reader(path, info.suffix().toLower().toLatin1());
    // Only the suffix's format is tried; when its handler fails, QPixmap(path) below detects the
    // format itself, and that result is not stored under this key.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return QPixmap(path);
    pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap CvqImageUtilities::qtnPixmap(const QString& name)
{
    return pixmapFromFile(imageResourcePath(name));
}

QIcon CvqImageUtilities::qtnLazyScaledIcon(const QString& name, const QSize& size)
{
    // Scaling needs a valid, non-empty size: QSize() or 0x16 leaves the pixmap at its own size.
    const bool scale = size.isValid() && !size.isEmpty();
    const QString path = imageResourcePath(name);
    return lazyIconFromMaker(
        path,
        [path, size, scale] {
            const QPixmap pixmap = pixmapFromFile(path);
            return scale && !pixmap.isNull() ? pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                             : pixmap;
        },
        [path, size, scale] {
            const QSize s = imageFileSize(path);
            // The size reported before decoding follows the same rule as the pixmap, e.g. a 64x32
            // file into 16x16 gives 16x8 both times.
            return scale && s.isValid() ? s.scaled(size, Qt::KeepAspectRatio) : s;
        });
}

QPixmap CvqImageUtilities::qtnPixmapFromIcoFormat(const QString& name, const QSize& size)
{
    return qtnPixmapFromPath(resourcePath(name, ICO_VALUE), size);
}

QIcon CvqImageUtilities::qtnLazyIcoIcon(const QString& name, const QSize& size)
{
    const QString path = resourcePath(name, ICO_VALUE);
    return lazyIconFromMaker(
        path, [path, size] { return qtnPixmapFromPath(path, size); },
        [path, size] {
            QSize widest; // the earliest of the widest, as qtnPixmapFromPath picks
            for (const QSize& frame : icoDirectorySizes(path))
                if (!widest.isValid() || frame.width() > widest.width())
                    widest = frame;
            return widest.isValid() ? widest.scaled(size, Qt::KeepAspectRatio) : QSize();
        });
}

QPixmap CvqImageUtilities::qtnPixmapFromPath(const QString& path, const QSize& size)
{
    const QList<QImage> frames = readFrames(path);
    const QImage* widest = nullptr;
    for (const QImage& frame : frames) {
        // Only a strictly wider frame replaces the choice, so the earliest of equal widths wins;
        // the pointer stays valid because frames lives until the return.
        if (!widest || frame.width() > widest->width())
            widest = &frame;
    }
    if (!widest)
        return {};
    return QPixmap::fromImage(widest->scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QImage CvqImageUtilities::readImage(QImageReader& reader)
{
    return reader.read();
}

QIcon CvqImageUtilities::qtnIcon(const QString& name16, const QString& name32)
{
    // Decoded when first drawn: most ribbon icons are never shown in a run.
    return lazyIconFromFiles({resourcePath(name16, PNG_VALUE), resourcePath(name32, PNG_VALUE)});
}

QIcon CvqImageUtilities::qtnIconFromIcoFormat(const QString& name)
{
    if (name.isEmpty())
        return {};
    return qtnIconFromIcoPath(resourcePath(name, ICO_VALUE));
}

QIcon CvqImageUtilities::qtnIconFromIcoPath(const QString& path)
{
    // Decoded when first drawn: most controls are on pages not yet shown.
    return lazyIconFromIcoFile(path, readFrames);
}

QIcon CvqImageUtilities::qIconFromPath(const QString& path, int width, int height)
{
    if (path.isEmpty() || width <= 0 || height <= 0)
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Vector images are rendered at the target size rather than scaled up.
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(QSize(2 * width, 2 * height));
    QImage image = reader.read();
    // A file the direct read cannot decode falls back to its widest readable frame.
    if (image.isNull()) {
        const QList<QImage> frames = readFrames(path);
        for (const QImage& frame : frames)
            if (image.isNull() || frame.width() > image.width())
                image = frame;
    }
    if (image.isNull())
        return {};
    // The image fills the rectangle, as drawing it into a bitmap context would.
    const QImage doubled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                               .scaled(2 * width, 2 * height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QIcon icon;
    // For 16x16, doubled is 32x32 and this one is 16x16; the icon holds both under Normal and Off
    // and picks the one matching the requested size.
    icon.addPixmap(QPixmap::fromImage(doubled.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(doubled), QIcon::Normal, QIcon::Off);
    return icon;
}

uint32_t CvqImageUtilities::CGBitmapInfoForQImage(const QImage& image)
{
    // Each format with a value here is one that formatOfLayout also yields; RGB888, which it
    // yields too, gives 0 here, as does any other format.
    switch (image.format()) {
    case QImage::Format_RGB32: return 0x2006;
    case QImage::Format_ARGB32: return 0x2004;
    case QImage::Format_ARGB32_Premultiplied: return 0x2002;
    case QImage::Format_RGBX8888: return 0x4005;
    case QImage::Format_RGBA8888: return 0x4003;
    case QImage::Format_RGBA8888_Premultiplied: return 0x4001;
    default: return 0;
    }
}

namespace {

// The QImage format whose memory layout is the Core Graphics image's, or
// Format_Invalid when there is none.
QImage::Format formatOfLayout(const cocoa::CGImage& image)
{
    // Only 8-bit components are mapped; any other depth converts nothing.
    if (image.bitsPerComponent != 8)
        return QImage::Format_Invalid;
    const uint32_t alpha = image.bitmapInfo & cocoa::CGBitmap::AlphaInfoMask;
    const uint32_t order = image.bitmapInfo & cocoa::CGBitmap::ByteOrderMask;
    // Three-byte pixels match only when they have no alpha and use the default byte order.
    if (image.bitsPerPixel == 24)
        return alpha == cocoa::CGBitmap::AlphaNone && order == 0 ? QImage::Format_RGB888 : QImage::Format_Invalid;
    if (image.bitsPerPixel != 32)
        return QImage::Format_Invalid;
    // A little-endian 32-bit word with alpha first is how a little-endian machine stores Qt's
    // 32-bit ARGB word.
    if (order == cocoa::CGBitmap::ByteOrder32Little) {
        switch (alpha) {
        case cocoa::CGBitmap::AlphaNoneSkipFirst: return QImage::Format_RGB32;
        case cocoa::CGBitmap::AlphaFirst: return QImage::Format_ARGB32;
        case cocoa::CGBitmap::AlphaPremultipliedFirst: return QImage::Format_ARGB32_Premultiplied;
        default: return QImage::Format_Invalid;
        }
    }
    // The 8888 formats are laid out byte by byte as R, G, B, then alpha or padding, matching
    // big-endian words with alpha last.
    if (order == cocoa::CGBitmap::ByteOrder32Big || order == 0) { // the default order is big-endian
        switch (alpha) {
        case cocoa::CGBitmap::AlphaNoneSkipLast: return QImage::Format_RGBX8888;
        case cocoa::CGBitmap::AlphaLast: return QImage::Format_RGBA8888;
        case cocoa::CGBitmap::AlphaPremultipliedLast: return QImage::Format_RGBA8888_Premultiplied;
        default: return QImage::Format_Invalid;
        }
    }
    return QImage::Format_Invalid;
}

} // namespace

QImage CvqImageUtilities::CGImageToQImage(cocoa::CGImage* image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return {};
    // The result is allocated before the layout is checked; an allocation that fails gives a null
    // image.
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    result.fill(Qt::transparent);
    const QImage::Format format = formatOfLayout(*image);
    // An unknown layout or pixel data that does not match its numbers gives a transparent image of
    // the requested size, not a null one.
    if (format == QImage::Format_Invalid || !image->isValid())
        return result; // a context draws nothing it cannot read
    // A view of the caller's pixel rows; converting makes the copy.
    const QImage source(reinterpret_cast<const uchar*>(image->data.constData()), image->width, image->height,
                        image->bytesPerRow, format);
    QImage drawn = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The size is forced without keeping the aspect ratio: a 100x50 record asked for at 20x20 is
    // stretched to 20x20.
    if (drawn.size() != result.size())
        drawn = drawn.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A conversion or scale that fails leaves the transparent image.
    return drawn.isNull() ? result : drawn;
}

QImage CvqImageUtilities::CGImageToQImage(cocoa::CGImage* image)
{
    // A null record gives a null image here, where the sized form would give the same.
    return image ? CGImageToQImage(image, image->width, image->height) : QImage();
}

} // namespace Quillmap
