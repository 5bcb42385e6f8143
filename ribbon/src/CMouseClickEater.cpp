/*
 * An event filter that swallows mouse presses, releases, double-clicks, moves, enter and leave on
 * watched widgets, while every other event passes on.
 */
#include "CMouseClickEater.h"

#include <QEvent>

namespace Quillmap {

CMouseClickEater::CMouseClickEater(QObject* parent)
    : QObject(parent)
{
}

bool CMouseClickEater::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace Quillmap
