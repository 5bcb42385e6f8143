// Images of the ribbon: PNG and ICO resources of the framework bundle and
// image files the host names by path, as pixmaps and icons. Every failure
// (empty name, missing resource, unreadable file, no usable frame) gives a
// null pixmap or an empty icon, never an error.
//
// Thread: main thread (pixmaps are GUI objects).
#pragma once

#include "ribbondeck_export.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstdint>

class QImageReader;

namespace cocoa {
struct CGImage;
}

namespace Quillmap {

class RIBBONDECK_EXPORT CvqImageUtilities {
public:
    // The bundle's image resource called name.
    static QPixmap qtnPixmap(const QString& name);
    // The image file at path, read as the format its suffix names; a file
    // whose content does not match its suffix is read the ordinary way. Like
    // QPixmap(path), shares one decoding per file through the pixmap cache.
    static QPixmap pixmapFromFile(const QString& path);
    // The path qtnPixmap decodes for name; empty when there is none.
    static QString imageResourcePath(const QString& name);
    // qtnPixmap(name) scaled to fit size (aspect kept; unscaled for an empty
    // size), decoded when the icon is first drawn.
    static QIcon qtnLazyScaledIcon(const QString& name, const QSize& size);
    // The widest frame of the bundle's "ico" resource name, scaled into size.
    static QPixmap qtnPixmapFromIcoFormat(const QString& name, const QSize& size);
    // qtnPixmapFromIcoFormat(name, size), decoded when the icon is first drawn.
    static QIcon qtnLazyIcoIcon(const QString& name, const QSize& size);
    // The widest frame of the image file (earliest among equal widths),
    // scaled into size keeping its aspect ratio.
    static QPixmap qtnPixmapFromPath(const QString& path, const QSize& size);
    static QImage readImage(QImageReader& reader);
    // The bundle's "png" resources name16 and name32 as one icon (Normal, Off).
    static QIcon qtnIcon(const QString& name16, const QString& name32);
    static QIcon qtnIconFromIcoFormat(const QString& name);
    // Every readable frame of the file, in file order.
    static QIcon qtnIconFromIcoPath(const QString& path);
    // The file drawn at width x height and at twice that, for sharp drawing
    // on double-density screens.
    static QIcon qIconFromPath(const QString& path, int width, int height);
    // Bitmap layout flags a Core Graphics context would need for image's
    // format; 0 for formats it cannot draw into.
    static uint32_t CGBitmapInfoForQImage(const QImage& image);
    // The Core Graphics image drawn into a new premultiplied ARGB image of
    // width x height pixels (transparent where nothing is drawn); the second
    // form keeps the image's own size. Layouts of the table above and 24-bit
    // RGB are drawn; an image whose numbers do not match its pixel data, or
    // of another layout, draws nothing. A null image for a null argument or
    // an empty size.
    static QImage CGImageToQImage(cocoa::CGImage* image, int width, int height);
    static QImage CGImageToQImage(cocoa::CGImage* image);
};

} // namespace Quillmap
