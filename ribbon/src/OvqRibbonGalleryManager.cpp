/*
 * Keeps the map-style gallery's model and builds Qtitan gallery groups from it. updateData
 * replaces the groups with the host's lists, and updateCustomTheme adds or removes a current-theme
 * group at index 0; both set m_dataUpdated. updateGallery acts only while that flag is set. It
 * clears the flag, fills a new group for the inline gallery and another for the popup, and hides
 * the inline separators. fillGalleryGroup tags items with one running number across all groups and
 * returns the size a five-column grid of them needs.
 */
#include "OvqRibbonGalleryManager.h"

#include "GalleryPopupMenu.h"
#include "OvqDataParserUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGallery.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>

#include <QFileInfo>
#include <QIcon>
#include <QMargins>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

const QString kIdentifier = QStringLiteral("identifier");
const QString kMapStyleGallery = QStringLiteral("ID_RIBBON_GALLERY_MAP_STYLE");
const QString kGroupNames = QStringLiteral("groupNames");
const QString kGroupPaths = QStringLiteral("groupPaths");
const QString kGroupImages = QStringLiteral("groupImages");
const QString kCurrentThemeGroup = QStringLiteral("IDS_CURRENT_THEME_GROUP");
const QString kCurrentTheme = QStringLiteral("IDS_CURRENT_THEME");
const int kColumns = 5;
const int kSeparatorHeight = 19;

bool isList(const QVariant& value)
{
    // Both list types count, since toList() converts either one.
    return value.metaType().id() == QMetaType::QVariantList || value.metaType().id() == QMetaType::QStringList;
}

// The host's previews: images, or pixmaps; anything else gives an empty preview.
QImage imageFrom(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QImage:
        return value.value<QImage>();
    case QMetaType::QPixmap:
        return value.value<QPixmap>().toImage();
    default:
        return {};
    }
}

QString fileNameWithoutExtension(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

} // namespace

OvqRibbonGalleryManager::OvqRibbonGalleryManager() = default;

QString OvqRibbonGalleryManager::localizedStringFrom(const QString& key)
{
    return OvqRibbonControlUtilities::localizedStringWithId(key);
}

void OvqRibbonGalleryManager::updateData(const QVariant& object)
{
    // Anything but a map, or a map for another identifier, leaves the model and the update flag
    // unchanged.
    if (object.metaType().id() != QMetaType::QVariantMap)
        return;
    const QVariantMap data = object.toMap();
    if (data.value(kIdentifier).toString() != kMapStyleGallery)
        return;
    const QVariant names = data.value(kGroupNames);
    const QVariant paths = data.value(kGroupPaths);
    const QVariant images = data.value(kGroupImages);
    if (!isList(names) || !isList(paths) || !isList(images))
        return; // not the shape the gallery is built from: keep what it shows

    const QVariantList nameList = names.toList();
    const QVariantList pathList = paths.toList();
    const QVariantList imageList = images.toList();
    // Example: 3 names, 2 path lists and 4 image lists keep 2 groups.
    const qsizetype groups = std::min({nameList.size(), pathList.size(), imageList.size()});
    QStringList styleGroups;
    QList<QStringList> stylePaths;
    QList<QList<QImage>> styleImages;
    for (qsizetype g = 0; g < groups; ++g) {
        // A group entry that is not a list gives an empty group, which still keeps its name.
        const QVariantList groupPaths = isList(pathList.at(g)) ? pathList.at(g).toList() : QVariantList();
        const QVariantList groupImages = isList(imageList.at(g)) ? imageList.at(g).toList() : QVariantList();
        // Paths and previews are cut to the shorter of the two in each group. A preview that is
        // neither an image nor a pixmap becomes a null image.
        const qsizetype count = std::min(groupPaths.size(), groupImages.size());
        QStringList p;
        QList<QImage> i;
        for (qsizetype k = 0; k < count; ++k) {
            p << groupPaths.at(k).toString();
            i << imageFrom(groupImages.at(k));
        }
        styleGroups << nameList.at(g).toString();
        stylePaths << p;
        styleImages << i;
    }
    // The members are replaced only after all the input is converted, so an early return above
    // leaves the old model whole.
    m_styleGroups = styleGroups;
    m_stylePaths = stylePaths;
    m_styleImages = styleImages;
    // New host data holds no current-theme group, so the custom flag resets. A later
    // updateCustomTheme("") adds the group again.
    m_hasCustomTheme = false;
    m_dataUpdated = true;
}

void OvqRibbonGalleryManager::updateCustomTheme(const QString& themeName, const QImage& image)
{
    // A custom theme is the empty name; a null name (no answer) is none.
    const bool isCustom = !themeName.isNull() && themeName.isEmpty();
    // When the state is unchanged, nothing changes and no rebuild is flagged.
    if (isCustom == m_hasCustomTheme)
        return;
    const QString title = localizedStringFrom(kCurrentThemeGroup);
    const QString current = localizedStringFrom(kCurrentTheme);
    if (isCustom) {
        // The group goes to index 0 in all three lists, with the localised current-theme text as
        // its one path. The removal below finds it by that title and path.
        m_styleGroups.prepend(title);
        m_stylePaths.prepend(QStringList{current});
        m_styleImages.prepend(QList<QImage>{image});
        m_hasCustomTheme = true;
    } else {
        bool found = false;
        for (const QStringList& paths : std::as_const(m_stylePaths))
            for (const QString& path : paths)
                found = found || fileNameWithoutExtension(path).compare(themeName, Qt::CaseInsensitive) == 0;
        // Unmatched, the current-theme group stays in front until a known
        // style is current; the gallery is still marked for a rebuild.
        if (found) {
            // The custom group goes as a whole: the same index in all three arrays.
            for (qsizetype g = 0; g < m_styleGroups.size(); ++g) {
                // Only the first group matching both title and path is removed.
                if (m_styleGroups.at(g) == title && m_stylePaths.at(g) == QStringList{current}) {
                    m_styleGroups.removeAt(g);
                    m_stylePaths.removeAt(g);
                    m_styleImages.removeAt(g);
                    break;
                }
            }
            m_hasCustomTheme = false;
        }
    }
    // The flag is set even when an unmatched name keeps the group.
    m_dataUpdated = true;
}

QSize OvqRibbonGalleryManager::galleryItemSize() const
{
    // Example: an item size of 60x40 gives 71x61.
    return QSize(int(m_itemSize.width() + 11), int(m_itemSize.height() + 21));
}

QMargins OvqRibbonGalleryManager::galleryItemMargins()
{
    return QMargins(5, 11, 5, 10);
}

QSizeF OvqRibbonGalleryManager::fillGalleryGroup(Qtitan::RibbonGalleryGroup* group)
{
    if (!group)
        return {};
    // The image size is truncated to whole pixels.
    const QSize imageSize(int(m_imageSize.width()), int(m_imageSize.height()));
    const QSize item = galleryItemSize();
    int index = 0;
    int rows = 0;
    for (qsizetype g = 0; g < m_styleGroups.size(); ++g) {
        group->addSeparator(m_styleGroups.at(g));
        const QStringList& paths = m_stylePaths.at(g);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // value(i) gives a null image when the previews are fewer than the paths, and that
            // gives a null pixmap.
            const QPixmap pixmap = OvqDataParserUtilities::qtnPixmapFromImage(m_styleImages.at(g).value(i), &imageSize);
            Qtitan::RibbonGalleryItem* it = group->addItem(QString(), pixmap, QColor());
            // The kit's tip draws plain text: a host name shows as it is spelled.
            it->setToolTip(fileNameWithoutExtension(paths.at(i)));
            it->setData(galleryItemRoleAction, m_action);
            // The tag counts across groups. With 5 items in the first group, the third item of the
            // second group gets tag 7.
            it->setData(galleryItemRoleTag, index++);
            // The title role holds the full path; the tooltip shows only its base name.
            it->setData(galleryItemRoleTitle, paths.at(i));
        }
        // Rows are rounded up per group: 7 paths take 2 rows.
        rows += int((paths.size() + kColumns - 1) / kColumns);
    }
    // Example: items of 71x61 and two groups of 7 and 3 paths make 3 rows. That gives a width of
    // 71*5+2=357 and a height of 19*2+3*61=221.
    return QSizeF(item.width() * kColumns + 2, kSeparatorHeight * m_styleGroups.size() + rows * item.height());
}

QSizeF OvqRibbonGalleryManager::fillGalleryGroup(Qtitan::RibbonGalleryGroup* group, const QString& action,
                                                 const QSizeF& imageSize, const QSizeF& itemSize)
{
    // These are kept for later updateGallery rebuilds, which call the one-argument overload.
    m_action = action;
    m_imageSize = imageSize;
    m_itemSize = itemSize;
    return fillGalleryGroup(group);
}

bool OvqRibbonGalleryManager::updateGallery(Qtitan::RibbonGallery* gallery)
{
    if (!m_dataUpdated || !gallery)
        return false;
    // The flag is cleared before building, so a repeat call returns false until the model changes
    // again.
    m_dataUpdated = false;

    // Old groups are parentless and shown by this gallery alone: the kit
    // deletes each when the gallery lets go of it.
    auto* inlineGroup = new Qtitan::RibbonGalleryGroup;
    const QSizeF size = fillGalleryGroup(inlineGroup);
    gallery->setGalleryGroup(inlineGroup);
    gallery->setItemSize(galleryItemSize());
    gallery->setItemMargins(galleryItemMargins());

    if (auto* popup = qobject_cast<GalleryPopupMenu*>(gallery->popupMenu())) {
        auto* popupGroup = new Qtitan::RibbonGalleryGroup;
        // The popup gets its own group filled from the same model, and is sized to the inline
        // group's computed size.
        fillGalleryGroup(popupGroup);
        popup->setGalleryGroupSize(QSize(int(size.width()), int(size.height())));
        if (popup->popupGallery()) {
            popup->setGalleryGroup(popupGroup);
            popup->setItemSize(galleryItemSize(), galleryItemMargins());
        } else {
            // Without a popup gallery nothing takes this group, so it is deleted here.
            delete popupGroup;
        }
        popup->close();
    }
    // Only the inline gallery's separators are hidden; the popup keeps its headings.
    hideSeparators(true, gallery);
    gallery->updateLayout();
    return true;
}

void OvqRibbonGalleryManager::hideSeparators(bool hide, Qtitan::RibbonGallery* gallery)
{
    Qtitan::RibbonGalleryGroup* group = gallery ? gallery->galleryGroup() : nullptr;
    if (!group)
        return;
    // The group's property records the last state. A new group has none, reads as false, and so
    // hide=true goes ahead.
    const bool stored = group->property(CRibbonControlHelper::propertyKeyControlGallery).toBool();
    if (hide == stored)
        return;
    group->setProperty(CRibbonControlHelper::propertyKeyControlGallery, hide ? 1 : 0);
    for (int i = 0; i < group->itemCount(); ++i) {
        Qtitan::RibbonGalleryItem* item = group->item(i);
        if (item->isSeparator())
            item->setVisible(!hide);
    }
}
