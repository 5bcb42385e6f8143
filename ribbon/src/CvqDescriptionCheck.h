// Checks ribbon description data that comes from outside the code (the
// bundle's property lists, the host's dynamic-menu answers) before the
// builders see it. The builders assert their own contracts; data that would
// break one is removed here instead, with one warning line per element that
// names the source and the key path, so no outside data aborts the process
// or reaches an unchecked conversion.
//
// What is removed: a value of a numeric key that is not an integer in its
// range (the key then reads as absent), a represented object that is not a
// string, a 64-bit integer or null, a gallery group whose type is unknown or
// that has items but no "menu" array, a "CONTROL" group item that is not the
// font control, and containers nested deeper than any description needs.
// Stateless and reentrant: descriptions are checked on the threads that read
// them, each warning then collected for the thread that logs it.
#pragma once

#include "ribbondeck_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqDescriptionCheck {
public:
    // The largest pixel size a description may ask for (images, items,
    // galleries, menus): sums with the layouts' margins stay far inside int.
    static constexpr int kMaxPixels = 2048;
    // Containers deeper than this are cut off (the deepest description
    // nests a few submenus inside a group inside a page).
    static constexpr int kMaxDepth = 24;

    // A description dictionary with its broken elements removed; source
    // names it in the warnings (a file name, or the host block and its
    // argument). Anything but a dictionary gives an empty one. The warnings
    // go to the Qt log, or in order into *warnings when given.
    static QVariantMap checkedDescription(const QVariant& description, const QString& source,
                                          QStringList* warnings = nullptr);
    // The same for an array of entries (a host's dynamic-menu answer).
    static QVariantList checkedEntries(const QVariant& entries, const QString& source);

    // Logs a warning about a description, or appends it to *warnings when
    // given (a reader on another thread; the taker logs it later).
    static void warn(const QString& line, QStringList* warnings);
};

} // namespace Quillmap
