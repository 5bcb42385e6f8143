// Icons whose image files are decoded when the icon is first drawn or asked
// for its sizes, not when it is made. The ribbon builds every control with
// the icons of both appearances and shows only one of them; deferring the
// decoding keeps the unused one (and those on pages never opened) on disk.
//
// Thread: main thread (pixmaps are GUI objects).
#pragma once

#include "ribbondeck_export.h"

#include <QIcon>
#include <QStringList>

namespace Quillmap {

// An icon of the image files at paths, one pixmap each (mode Normal, state
// Off), in order; empty paths are skipped and an empty list gives a null
// icon. A file that cannot be decoded adds nothing once the icon is loaded.
RIBBONDECK_EXPORT QIcon lazyIconFromFiles(const QStringList& paths);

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
