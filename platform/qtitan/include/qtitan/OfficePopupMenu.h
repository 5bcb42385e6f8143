// The kit's drop-down menu: a QMenu drawn in the ribbon's theme that can also
// hold widgets (galleries, compound controls). A widget added to the menu
// becomes its child. A press outside the menu on the widget that opened it
// (a gallery's arrow) only closes the menu, as a QToolButton's menu does; so
// does the second press of a double click on that arrow, where the menu opened
// over it (at the screen's bottom), and no entry of the menu takes it.
#pragma once

#include <QMenu>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT OfficePopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit OfficePopupMenu(QWidget* parent = nullptr);
    ~OfficePopupMenu() override;

    static OfficePopupMenu* createPopupMenu(QWidget* parent = nullptr);

    // Adds widget as an entry of the menu; the menu becomes its parent.
    QAction* addWidget(QWidget* widget);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class RibbonGallery; // tells the menu the press that opened it
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
