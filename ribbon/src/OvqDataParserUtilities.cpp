/*
 * Turns ribbon description dictionaries into what the ribbon shows: description maps, icons, a
 * menu style sheet and a stored second icon. loadPlistData first asks CvqDescriptionPrefetch for a
 * map already read for the name, and otherwise calls readPlistData. readPlistData reports each
 * failure through CvqDescriptionCheck::warn and returns an empty map. iconWithData picks one icon
 * source by key priority, and checkAppearenceModeLightData reuses it for a control's alternative
 * icon. No state is kept; each helper looks up the ribbon bundle again.
 */
#include "OvqDataParserUtilities.h"

#include "CvqDescriptionCheck.h"
#include "CvqDescriptionPrefetch.h"
#include "CvqImageUtilities.h"
#include "CvqLazyIcon.h"
#include "RibbonBundle.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>
#include <cocoa/propertylist.h>

#include <QGuiApplication>
#include <QMenu>

using Quillmap::CvqImageUtilities;

namespace {

// The bundle's image called name, to be decoded when the icon is first drawn.
void addImage(QStringList& paths, const QString& name)
{
    // With no bundle or an empty name nothing is appended, so the icon is built from fewer files.
    cocoa::Bundle* bundle = Quillmap::ribbonBundle();
    if (bundle && !name.isEmpty())
        paths << bundle->pathForImageResource(name);
}

// A path inside url("..."): quoted so that blanks and parentheses survive.
QString quotedUrl(const QString& path)
{
    QString escaped = path;
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // in front of each quote would be doubled too. Example: a"b becomes a\"b, giving url("a\"b").
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    return QStringLiteral("url(\"%1\")").arg(escaped);
}

} // namespace

QVariantMap OvqDataParserUtilities::loadPlistData(const QString& name)
{
    // When the prefetcher has a result for name, it is returned as it is, with no new read.
    // Otherwise the file is read now, with no warnings list and no path out.
    if (std::optional<QVariantMap> readAhead = Quillmap::CvqDescriptionPrefetch::take(name))
        return *std::move(readAhead);
    return readPlistData(name, nullptr, nullptr);
}

QString OvqDataParserUtilities::descriptionPath(const QString& name)
{
    cocoa::Bundle* bundle = Quillmap::ribbonBundle();
    // These are the same bundle checks readPlistData makes, so the path matches what it would
    // read, but nothing is reported.
    if (!bundle || bundle->bundlePath().isEmpty())
        return {};
    return bundle->pathForResource(name, QStringLiteral("plist"));
}

QVariantMap OvqDataParserUtilities::readPlistData(const QString& name, QStringList* warnings, QString* path)
{
    // The bundle is outside data: a missing or broken file is reported and
    // gives an empty description (that part of the ribbon is not built).
    const auto warn = [warnings](const QString& line) { Quillmap::CvqDescriptionCheck::warn(line, warnings); };
    // The file name is used only in messages; the lookup takes name and the extension separately.
    const QString file = name + QStringLiteral(".plist");
    cocoa::Bundle* bundle = Quillmap::ribbonBundle();
    if (!bundle || bundle->bundlePath().isEmpty()) {
        warn(QStringLiteral("Ribbon description \"%1\": no bundle \"%2\" is installed; skipped").arg(file, bundleIdentifier));
        return {};
    }
    const QString theFilePath = bundle->pathForResource(name, QStringLiteral("plist"));
    // The path is set before the empty check, so a caller gets an empty path when the bundle has
    // no such resource.
    if (path)
        *path = theFilePath;
    if (theFilePath.isEmpty()) {
        warn(QStringLiteral("Ribbon description \"%1\": not found in the bundle at %2; skipped")
                 .arg(file, bundle->bundlePath()));
        return {};
    }
    QString error;
    const QVariant data = cocoa::PropertyList::readFile(theFilePath, &error, warnings);
    // An invalid result and any error text both count as failure. When the reader gave no reason,
    // the message says "no data".
    if (!data.isValid() || !error.isEmpty()) {
        warn(QStringLiteral("Ribbon description \"%1\": cannot be read (%2); skipped")
                 .arg(theFilePath, error.isEmpty() ? QStringLiteral("no data") : error));
        return {};
    }
    // A readable file still passes through checkedDescription, which gets the file name for its
    // messages.
    return Quillmap::CvqDescriptionCheck::checkedDescription(data, file, warnings);
}

QIcon OvqDataParserUtilities::iconWithData(const QVariantMap& entry)
{
    QStringList images;
    // Key priority: imageType together with icon wins, decoded from ico-format text. Next comes
    // the first complete size pair, then imagePath, then whichever single-size keys are present.
    // Example: an entry with image16, image32 and imagePath gets a lazy icon built from the two
    // image files.
    if (entry.contains(imageTypeKey) && entry.contains(iconKey))
        return CvqImageUtilities::qtnIconFromIcoFormat(entry.value(iconKey).toString());
    for (const auto& [small, large] : {std::pair{QStringLiteral("icon16Off"), QStringLiteral("icon32Off")},
                                       std::pair{QStringLiteral("image16"), QStringLiteral("image32")}}) {
        // A pair counts only when both keys are present; a lone icon16Off falls through to the
        // later checks.
        if (entry.contains(small) && entry.contains(large)) {
            addImage(images, entry.value(small).toString());
            addImage(images, entry.value(large).toString());
            return Quillmap::lazyIconFromFiles(images);
        }
    }
    if (entry.contains(imagePathKey))
        return CvqImageUtilities::qtnIconFromIcoPath(entry.value(imagePathKey).toString());
    // Every size present is added to one icon. With none present, lazyIconFromFiles gets an empty
    // list.
    for (const QString& key : {icon16Key, icon32Key, QStringLiteral("icon64")}) {
        if (entry.contains(key))
            addImage(images, entry.value(key).toString());
    }
    return Quillmap::lazyIconFromFiles(images);
}

QString OvqDataParserUtilities::stateIconStyleSheet(const QString& imagePath, int itemHeight)
{
    const QString url = quotedUrl(imagePath);
    // The same quoted url serves both check states; the checked state only adds a background. The
    // indicator's negative left margin places it inside the 35px margin given to items and
    // separators.
    return QStringLiteral(
               "QMenu { margin: 2px; }\n"
               "QMenu::separator { height: 1px; background: none; margin-left: 35px; }\n"
               "QMenu::indicator:non-exclusive:unchecked { image: %1; }\n"
               "QMenu::indicator:non-exclusive:checked { image: %1; background: palette(midlight); }\n"
               "QMenu::item:selected { background: palette(highlight); }\n"
               "QMenu::indicator { width: 25px; height: 20px; margin-right: 4px; margin-left: -35px; }\n"
               "QMenu::item { margin-left: 35px; border: 1px solid transparent; height: %2px; }\n")
        .arg(url)
        .arg(itemHeight);
}

void OvqDataParserUtilities::setStateIcon(const QVariantMap& menuDescription, QMenu* menu)
{
    if (menuDescription.isEmpty() || !menu)
        return;
    // Without a QGuiApplication a ratio of 1 is assumed, so the 16 key is used. A ratio of 2 or
    // more picks the 32 key.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QString name = menuDescription.value(ratio >= 2.0 ? stateIcon32Key : stateIcon16Key).toString();
    if (name.isEmpty())
        return;
    cocoa::Bundle* bundle = Quillmap::ribbonBundle();
    // Without a bundle the path is empty, and the style sheet is still set with url("").
    const QString path = bundle ? bundle->pathForResource(name, PNG_VALUE) : QString();
    menu->setStyleSheet(stateIconStyleSheet(path, s_menuItemHeight));
}

void OvqDataParserUtilities::checkAppearenceModeLightData(const QVariantMap& entry, QObject* object)
{
    if (!entry.contains(appearenceModeLightKey))
        return;
    // This only fires in debug builds; in a release build a null object just returns.
    Q_ASSERT_X(object != nullptr, "checkAppearenceModeLightData", "object != nullptr");
    if (!object)
        return;
    const QVariantMap light = entry.value(appearenceModeLightKey).toMap();
    // imageKey takes precedence and is stored as a QPixmap. Otherwise the iconWithData rules apply
    // and a QIcon is stored. storedIcon reads back either type.
    if (light.contains(imageKey))
        object->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance,
                            QVariant::fromValue(CvqImageUtilities::qtnPixmap(light.value(imageKey).toString())));
    else
        object->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, QVariant::fromValue(iconWithData(light)));
    // Mode 0 means not switched yet. changeIconAppearenceForObject treats a first change from 0 to
    // dark as having nothing to exchange.
    object->setProperty(CRibbonControlHelper::propertyKeyModeData, 0);
}

QPixmap OvqDataParserUtilities::qtnPixmapFromImage(const QImage& image, const QSize* size)
{
    if (image.isNull() || !size)
        return {};
    // Example: a 64x32 image with size 20x20 gives a 20x10 pixmap. A null size gives a null
    // pixmap, just as a null image does.
    return QPixmap::fromImage(image.scaled(*size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
