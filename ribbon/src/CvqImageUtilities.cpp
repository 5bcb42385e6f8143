#include "CvqImageUtilities.h"

#include "CvqLazyIcon.h"
#include "RibbonBundle.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>

#include <QImageReader>

namespace Quillmap {

namespace {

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
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return frames;
    const int count = reader.imageCount();
    if (count <= 1) {
        const QImage image = CvqImageUtilities::readImage(reader);
        if (!image.isNull())
            frames << image;
        return frames;
    }
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            break;
        const QImage image = CvqImageUtilities::readImage(reader);
        if (!image.isNull())
            frames << image;
    }
    return frames;
}

} // namespace

QPixmap CvqImageUtilities::qtnPixmap(const QString& name)
{
    cocoa::Bundle* bundle = ribbonBundle();
    if (!bundle || name.isEmpty())
        return {};
    const QString path = bundle->pathForImageResource(name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QPixmap CvqImageUtilities::qtnPixmapFromIcoFormat(const QString& name, const QSize& size)
{
    return qtnPixmapFromPath(resourcePath(name, ICO_VALUE), size);
}

QPixmap CvqImageUtilities::qtnPixmapFromPath(const QString& path, const QSize& size)
{
    const QList<QImage> frames = readFrames(path);
    const QImage* widest = nullptr;
    for (const QImage& frame : frames) {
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
    QIcon icon;
    for (const QImage& frame : readFrames(path))
        icon.addPixmap(QPixmap::fromImage(frame), QIcon::Normal, QIcon::Off);
    return icon;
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
    icon.addPixmap(QPixmap::fromImage(doubled.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(doubled), QIcon::Normal, QIcon::Off);
    return icon;
}

uint32_t CvqImageUtilities::CGBitmapInfoForQImage(const QImage& image)
{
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

} // namespace Quillmap
