// Helpers that turn description dictionaries into what the ribbon shows:
// loading a description resource, icons from the icon keys, the check-mark
// style sheet of a menu and the light-appearance icon of a control.
//
// Thread: main thread, but for readPlistData() and descriptionPath(), which
// any thread may call. No state.
#pragma once

#include "ribbondeck_export.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QVariantMap>

class QMenu;
class QObject;

class RIBBONDECK_EXPORT OvqDataParserUtilities {
public:
    // The dictionary of the bundle's property list name.plist; read anew on
    // every call (or just before it, by the reader ahead of a ribbon build).
    // A missing or broken resource is reported and gives an empty one.
    static QVariantMap loadPlistData(const QString& name);
    // The same read, reentrant: the warnings go in order into *warnings
    // when given, and *path is the file the bundle named (empty for none).
    static QVariantMap readPlistData(const QString& name, QStringList* warnings, QString* path);
    // The file readPlistData() reads for name; empty when there is none.
    static QString descriptionPath(const QString& name);
    // The icon the entry's icon keys describe; a null icon when none applies.
    static QIcon iconWithData(const QVariantMap& entry);
    // Gives menu the check-mark style sheet when the description names a
    // state icon for the screen's density.
    static void setStateIcon(const QVariantMap& menuDescription, QMenu* menu);
    // Stores the entry's light-appearance icon on object and marks it as not
    // switched yet.
    static void checkAppearenceModeLightData(const QVariantMap& entry, QObject* object);
    // image scaled into *size keeping its aspect ratio; null for a null image.
    static QPixmap qtnPixmapFromImage(const QImage& image, const QSize* size);

    // The text of the check-mark style sheet for an image path and an item
    // height.
    static QString stateIconStyleSheet(const QString& imagePath, int itemHeight);
};
