// Icons whose image files are decoded when the icon is first drawn or asked
// for its sizes, not when it is made. The ribbon builds every control with
// the icons of both appearances and shows only one of them; deferring the
// decoding keeps the unused one (and those on pages never opened) on disk.
//
// Thread: main thread (pixmaps are GUI objects).
#pragma once

#include "ribbondeck_export.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <functional>

namespace Quillmap {

// An icon of the image files at paths, one pixmap each (mode Normal, state
// Off), in order; empty paths are skipped and an empty list gives a null
// icon. A file that cannot be decoded adds nothing once the icon is loaded.
RIBBONDECK_EXPORT QIcon lazyIconFromFiles(const QStringList& paths);

// An icon of every frame of the ICO file at path, as frames(path) reads
// them, decoded on first need; its sizes come from the file's directory.
// A file that is not a readable ICO file is read at once.
RIBBONDECK_EXPORT QIcon lazyIconFromIcoFile(const QString& path,
                                            std::function<QList<QImage>(const QString&)> frames);

// An icon of the one pixmap make() gives (none when it is null), made when
// the icon is first drawn; path names the file make() decodes, and size()
// answers the pixmap's size for layout before then.
RIBBONDECK_EXPORT QIcon lazyIconFromMaker(const QString& path, std::function<QPixmap()> make,
                                          std::function<QSize()> size);

// The icon make() gives, made when the icon is first drawn or measured;
// isNull answers isNull() before then.
RIBBONDECK_EXPORT QIcon lazyIconMadeBy(std::function<QIcon()> make, bool isNull);

// The pixel size of an image file, read from its header without decoding it.
RIBBONDECK_EXPORT QSize imageFileSize(const QString& path);

// The frame sizes an ICO file's directory lists; empty when path is not an
// ICO file with at least one entry.
RIBBONDECK_EXPORT QList<QSize> icoDirectorySizes(const QString& path);

// Lists the image files lazy icons decode while it lives (one at a time);
// for tests.
class RIBBONDECK_EXPORT LazyIconDecodeRecorder {
public:
    LazyIconDecodeRecorder();
    ~LazyIconDecodeRecorder();
    LazyIconDecodeRecorder(const LazyIconDecodeRecorder&) = delete;
    LazyIconDecodeRecorder& operator=(const LazyIconDecodeRecorder&) = delete;

    QStringList files;
};

} // namespace Quillmap
