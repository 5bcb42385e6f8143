#include "CWindowKeyEventFilter.h"

#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/QtitanRibbonViewController.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace Quillmap {

namespace {

// Whether widget is window or is owned by it (through its parents).
bool isOwnedBy(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == window)
            return true;
    return false;
}

} // namespace

CWindowKeyEventFilter::CWindowKeyEventFilter(CRibbonControlHelper* bridge, QObject* parent)
    : QObject(parent)
    , m_controlHelper(bridge)
{
    if (qApp)
        qApp->installEventFilter(this);
}

CWindowKeyEventFilter::~CWindowKeyEventFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
    m_controlHelper = nullptr;
}

bool CWindowKeyEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::ToolTip:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    auto* dialog = qobject_cast<QDialog*>(watched);
    QtitanRibbonViewController* controller = m_controlHelper ? m_controlHelper->viewController() : nullptr;
    QWidget* view = controller ? controller->view() : nullptr;
    if (!dialog || !view)
        return QObject::eventFilter(watched, event);
    // Only this window's dialogs are its business; another window's filter
    // looks after its own.
    QWidget* window = view->window();
    if (!isOwnedBy(dialog, window))
        return QObject::eventFilter(watched, event);
    // The window counts as key while it, or a window it owns (the dialog
    // itself), is active.
    QWidget* active = QApplication::activeWindow();
    const bool key = m_controlHelper->isParentWindowKey() || (active && isOwnedBy(active, window));
    if (!key)
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace Quillmap
