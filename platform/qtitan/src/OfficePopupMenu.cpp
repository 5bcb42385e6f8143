#include "qtitan/OfficePopupMenu.h"

#include <QMouseEvent>
#include <QPointer>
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

void OfficePopupMenu::mousePressEvent(QMouseEvent* event)
{
    // The opener is named by the widget that pops the menu up.
    const auto opener = property("qtitan_openedBy").value<QPointer<QWidget>>();
    const QPoint global = event->globalPosition().toPoint();
    setAttribute(Qt::WA_NoMouseReplay, opener && !rect().contains(event->position().toPoint())
                                           && QRect(opener->mapToGlobal(QPoint(0, 0)), opener->size()).contains(global));
    QMenu::mousePressEvent(event);
}

} // namespace Qtitan
