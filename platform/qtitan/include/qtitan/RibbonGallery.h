// A grid of gallery items from a RibbonGalleryGroup. Inside a
// RibbonGalleryControl (on a ribbon group) it shows its rows with small
// up/down/more buttons on the right, the more button opening its popup
// menu under the gallery; elsewhere (in a popup menu) it scrolls with a
// scroll bar. A click on an item (a press made in the gallery, released on
// an item, as in QMenu) checks it and emits itemClicked; a gallery inside a
// menu closes the menu afterwards.
#pragma once

#include <QMargins>

#include "qtitan/AbstractScrollArea.h"
#include "qtitan/RibbonGalleryItem.h" // complete type for the signals' meta types

namespace Qtitan {

class OfficePopupMenu;
class RibbonGalleryGroup;

class QUILLMAPQTITAN_EXPORT RibbonGallery : public AbstractScrollArea {
    Q_OBJECT
public:
    explicit RibbonGallery(QWidget* parent = nullptr);
    ~RibbonGallery() override;

    RibbonGalleryGroup* galleryGroup() const;
    void setGalleryGroup(RibbonGalleryGroup* group);

    // The group's items, by index.
    RibbonGalleryItem* item(int index) const;
    int itemCount() const;

    QSize itemSize() const;
    void setItemSize(const QSize& size);
    // Space inside each item's cell around its image.
    QMargins itemMargins() const;
    void setItemMargins(const QMargins& margins);

    // Rows shown at once when sized by its size hint (0: all).
    int rowCount() const;
    void setRowCount(int rows);
    // Fixed number of columns (0: as many as fit).
    int columnCount() const;
    void setColumnCount(int columns);

    bool isLabelsVisible() const;
    void setLabelsVisible(bool visible);
    bool isBorderVisible() const;
    void setBorderVisible(bool visible);
    bool isScrollAnimationEnabled() const;
    void setScrollAnimationEnabled(bool enabled);

    // Space between the widget's edge and the grid.
    virtual QMargins margins() const;

    RibbonGalleryItem* checkedItem() const;
    void setCheckedItem(RibbonGalleryItem* item);
    int checkedIndex() const;
    void setCheckedIndex(int index);
    // Stops showing the check mark until an item is checked again.
    void hideSelection();
    bool isSelectionHidden() const;

    OfficePopupMenu* popupMenu() const;
    void setPopupMenu(OfficePopupMenu* menu);

    // Picks the column count that fills the current width.
    void bestFit();
    void updateLayout();

    // Where item index is drawn, in widget coordinates (null when not shown).
    QRect itemRect(int index) const;
    RibbonGalleryItem* itemAt(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void itemClicked(Qtitan::RibbonGalleryItem* item);
    void itemPressed(Qtitan::RibbonGalleryItem* item);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollToValue(int value) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
