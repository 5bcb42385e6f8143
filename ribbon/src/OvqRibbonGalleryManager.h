// The model of the map-style gallery: the host's style groups, the style files
// of each group and a preview per file, plus the current-theme group at the
// front while the map's theme is a custom one. Fills the inline gallery and
// its drop-down with it and rebuilds both when the model changed.
//
// One per view controller. The three arrays always have one entry per group
// and, per group, as many previews as paths: host data that does not fit is
// cut to the common length or, when it is no array at all, ignored.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Qtitan {
class RibbonGallery;
class RibbonGalleryGroup;
}

class RIBBONDECK_EXPORT OvqRibbonGalleryManager {
public:
    OvqRibbonGalleryManager();

    // Takes the host's dictionary for "ID_RIBBON_GALLERY_MAP_STYLE"; anything
    // else leaves the model unchanged.
    void updateData(const QVariant& object);
    // An empty name means a custom theme, shown in front with image.
    void updateCustomTheme(const QString& themeName, const QImage& image);

    // Fills group from the model; returns the size all its items need.
    QSizeF fillGalleryGroup(Qtitan::RibbonGalleryGroup* group);
    QSizeF fillGalleryGroup(Qtitan::RibbonGalleryGroup* group, const QString& action, const QSizeF& imageSize,
                            const QSizeF& itemSize);
    // Rebuilds the inline gallery and its drop-down when the model changed.
    bool updateGallery(Qtitan::RibbonGallery* gallery);
    static void hideSeparators(bool hide, Qtitan::RibbonGallery* gallery);
    static QString localizedStringFrom(const QString& key);

    // The item size and margins the model's galleries use.
    QSize galleryItemSize() const;
    static QMargins galleryItemMargins();

    QStringList styleGroups() const { return m_styleGroups; }
    QList<QStringList> stylePaths() const { return m_stylePaths; }
    QList<QList<QImage>> styleImages() const { return m_styleImages; }
    QString action() const { return m_action; }
    QSizeF imageSize() const { return m_imageSize; }
    QSizeF itemSize() const { return m_itemSize; }
    bool dataUpdated() const { return m_dataUpdated; }
    bool hasCustomTheme() const { return m_hasCustomTheme; }
    void setAction(const QString& action) { m_action = action; }
    void setImageSize(const QSizeF& size) { m_imageSize = size; }
    void setItemSize(const QSizeF& size) { m_itemSize = size; }
    void setDataUpdated(bool updated) { m_dataUpdated = updated; }

private:
    QStringList m_styleGroups;
    QList<QStringList> m_stylePaths;
    QList<QList<QImage>> m_styleImages;
    QString m_action;
    QSizeF m_imageSize;
    QSizeF m_itemSize;
    bool m_dataUpdated = false;
    bool m_hasCustomTheme = false;
};
