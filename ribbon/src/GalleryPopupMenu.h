// The drop-down of a ribbon gallery: a kit popup menu whose first entry is a
// second gallery (the popup gallery), sized to the gallery's content and
// capped at 70 % of its screen's height (a scroll bar only when the cap is
// reached), and kept on its screen when shown.
//
// The popup gallery is the default widget of the menu's first widget action;
// it belongs to the menu. Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/OfficePopupMenu.h>

#include <QMargins>
#include <QSize>

namespace Qtitan {
class RibbonGallery;
class RibbonGalleryGroup;
}

class RIBBONDECK_EXPORT GalleryPopupMenu : public Qtitan::OfficePopupMenu {
    Q_OBJECT
public:
    explicit GalleryPopupMenu(QWidget* parent = nullptr);
    ~GalleryPopupMenu() override;

    // 70 % of the height of the menu's screen (the primary screen without one).
    int calculateMenuHeight() const;
    int heightCap() const;

    // The pixel size all items of the popup gallery need, laid out.
    void setGalleryGroupSize(const QSize& size);
    QSize galleryGroupSize() const;
    void setItemSize(const QSize& size, const QMargins& margins);

    // Null when the first widget action holds no gallery.
    Qtitan::RibbonGallery* popupGallery() const;
    Qtitan::RibbonGalleryGroup* galleryGroup() const;
    void setGalleryGroup(Qtitan::RibbonGalleryGroup* group);

    void updateSize();
    // Recomputes the cap; resizes when it changed (the menu moved to another screen).
    void checkSize();

    // Where a popup at geometry moves so that it lies inside screen: on each
    // axis just far enough, the top-left edge winning when it is too large.
    static QPoint fittedPosition(const QRect& geometry, const QRect& screen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize m_galleryGroupSize{-1, -1};
    int m_heightCap = 0;
};
