#include "qtitan/OfficePopupMenu.h"

#include "openingpress.h"

#include <QMouseEvent>
#include <QPointer>
#include <QWidgetAction>

namespace Qtitan {

OfficePopupMenu::OfficePopupMenu(QWidget* parent) : QMenu(parent), d(std::make_unique<Private>())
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
    // Opened over the arrow, the menu may get the second press of the double
    // click that opened it (as a press, or as the double click QWidget passes
    // on here): it closes the menu, as it would have on the arrow, and no
    // entry under it is pressed, so its release chooses none.
    if (event->button() == Qt::LeftButton && d->opening.takeSecondPress(event)) {
        event->accept();
        setAttribute(Qt::WA_NoMouseReplay);
        hide();
        return;
    }
    // The opener is named by the widget that pops the menu up.
    const auto opener = property("qtitan_openedBy").value<QPointer<QWidget>>();
    const QPoint global = event->globalPosition().toPoint();
    setAttribute(Qt::WA_NoMouseReplay, opener && !rect().contains(event->position().toPoint())
                                           && QRect(opener->mapToGlobal(QPoint(0, 0)), opener->size()).contains(global));
    QMenu::mousePressEvent(event);
}

} // namespace Qtitan
