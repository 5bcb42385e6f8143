// The kit's drop-down menu: a QMenu drawn in the ribbon's theme that can also
// hold widgets (galleries, compound controls). A widget added to the menu
// becomes its child. A press outside the menu on the widget that opened it
// (a gallery's arrow) only closes the menu, as a QToolButton's menu does.
#pragma once

#include "qtitan/Qtitan.h"

#include <QMenu>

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
};

} // namespace Qtitan
