// The kit's drop-down menu: a QMenu drawn in the ribbon's theme that can also
// hold widgets (galleries, compound controls). A widget added to the menu
// becomes its child.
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
};

} // namespace Qtitan
