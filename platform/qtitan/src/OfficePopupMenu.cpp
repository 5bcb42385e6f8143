#include "qtitan/OfficePopupMenu.h"

#include <QWidgetAction>

namespace Qtitan {

OfficePopupMenu::OfficePopupMenu(QWidget* parent) : QMenu(parent)
{
}

OfficePopupMenu::~OfficePopupMenu() = default;

OfficePopupMenu* OfficePopupMenu::createPopupMenu(QWidget* parent)
{
    return new OfficePopupMenu(parent);
}

QAction* OfficePopupMenu::addWidget(QWidget* widget)
{
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(widget);
    addAction(action);
    // QMenu adopts the widget when it creates the entry; say so at once so
    // the widget's owner is the menu even before the menu first shows.
    if (widget->parent() != this)
        widget->setParent(this);
    return action;
}

} // namespace Qtitan
