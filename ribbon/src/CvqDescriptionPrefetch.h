// Reads the ribbon's description files ahead, on worker threads, while the
// main thread builds the bar: the root file, then each page file its
// "Pages" names, then the root once more (the customisation reads it after
// the pages). The main thread takes each result when it asks for it, in
// whatever order it asks; reading, parsing and the description check of
// later pages go on meanwhile. Two one-time costs of the process are paid
// there too, which the main thread would otherwise pay when it first needs
// them: the bundle's strings tables (after the first page) and, once the
// pages are read, the image-format plug-ins that the first image read that
// guesses a format loads.
//
// A result is exactly what a read on the main thread gives: the same
// bundle path (looked up again when the result is taken; another path, or
// the file replaced or changed since, makes the result void and the file is
// read again), the same dictionary, the same warnings, written by the main
// thread when it takes the result. A name
// that is not read ahead, or asked for a second time, is read as usual.
//
// It serves the build that runs in the turn of the event loop in which it
// was made (the ribbon's controller makes it, and the host builds the
// ribbon right after); at the next turn what was not taken is dropped.
//
// Thread: made, asked and destroyed on the main thread. The destructor
// drops what was not started and waits for the reads under way (a file
// each): nothing runs and nothing is registered once it is gone.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqDescriptionPrefetch : public QObject {
    Q_OBJECT
public:
    // Starts reading root and the pages it names, on up to workers threads
    // (0: one fewer than the cores, at most three). Does nothing without a
    // Qt application or without the bundle (found through the application).
    explicit CvqDescriptionPrefetch(const QString& root, QObject* parent = nullptr, int workers = 0);
    ~CvqDescriptionPrefetch() override;

    // The next result for name of the prefetch alive, its warnings logged
    // now; nothing when none is alive or it has no result for name. Waits
    // for a read under way; reads one not started yet right here.
    static std::optional<QVariantMap> take(const QString& name);

    struct Private; // named here for the source file's list of live prefetches

private:
    // Ends serving: drops what was not started or taken, unregisters.
    void stop();

    std::unique_ptr<Private> d;
};

} // namespace Quillmap
