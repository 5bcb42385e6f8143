/*
 * An event filter that refuses a Close of the watched menu until a mouse release has been seen
 * since its last Show.
 */
#include "CPopupMenuFilter.h"

#include <QEvent>

namespace Quillmap {

CPopupMenuFilter::CPopupMenuFilter(QObject* menu)
    : QObject(menu)
{
}

bool CPopupMenuFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        m_released = true;
        break;
    case QEvent::Show:
        m_released = false;
        break;
    case QEvent::Close:
        if (!m_released) {
            // Ignoring and returning true keeps the menu open; each Show clears the flag again.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quillmap
