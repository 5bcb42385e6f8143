/*
 * Installs itself as an application-wide event filter and turns raw mouse presses, double clicks
 * and moves on windows, key presses and the host window's deactivation into MonitorEvent values.
 * handleEvent runs each one through the tab filter, then the shortcut filter, then popup closing.
 * A false from either filter swallows the event. Full-screen notifications from the platform's
 * notification center call will/did pairs that remember whether the ribbon was minimised, expand
 * it on entry and minimise it again on exit. The controller is held through a QPointer, so each
 * path checks it before use.
 */
#include "OvqLocalMonitorForEvents.h"

#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/notifications.h>

#include <qtitan/RibbonPage.h>
#include <qtitan/RibbonTab.h>
#include <qtitan/ToolTip.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Only widgets flagged as a window or popup are ever closed by closePopupWidget and
// closePagePopupWidgetIfNeed.
bool isWindowOrPopup(const QWidget* widget)
{
    return widget && (widget->windowFlags() & (Qt::Window | Qt::Popup));
}

// Maps the Qt keys the shortcut filter acts on to KeyCode values; any other key becomes KeyOther,
// which that filter ignores.
int keyCodeOf(int key)
{
    switch (key) {
    case Qt::Key_A:
        return OvqLocalMonitorForEvents::KeyA;
    case Qt::Key_Z:
        return OvqLocalMonitorForEvents::KeyZ;
    case Qt::Key_X:
        return OvqLocalMonitorForEvents::KeyX;
    case Qt::Key_C:
        return OvqLocalMonitorForEvents::KeyC;
    case Qt::Key_V:
        return OvqLocalMonitorForEvents::KeyV;
    default:
        return OvqLocalMonitorForEvents::KeyOther;
    }
}

} // namespace

OvqLocalMonitorForEvents::OvqLocalMonitorForEvents(QtitanRibbonViewController* controller)
    : m_vc(controller)
{
    // When no QApplication exists yet, no filter is installed and the monitor sees no events.
    if (qApp)
        qApp->installEventFilter(this);
    // Qt tells of full screen once the change is made: the "will" step runs
    // right before the "did" step.
    cocoa::NotificationCenter* center = cocoa::NotificationCenter::defaultCenter();
    center->addObserver(this, cocoa::NSWindowDidEnterFullScreenNotification, [this](const cocoa::Notification& n) {
        // hostWindow() is null once the controller or its view is gone, so the non-null check
        // keeps a null notification object from matching it.
        if (n.object && n.object == hostWindow()) {
            windowWillEnterFullScreen();
            windowDidEnterFullScreen();
        }
    });
    center->addObserver(this, cocoa::NSWindowDidExitFullScreenNotification, [this](const cocoa::Notification& n) {
        if (n.object && n.object == hostWindow()) {
            windowWillExitFullScreen();
            windowDidExitFullScreen();
        }
    });
}

OvqLocalMonitorForEvents::~OvqLocalMonitorForEvents()
{
    // The observer lambdas capture this, so they are removed together with the filter.
    cocoa::NotificationCenter::defaultCenter()->removeObserver(this);
    if (qApp)
        qApp->removeEventFilter(this);
}

// Here true means swallowed, the opposite of handleEvent's result; every event that is not
// translated returns false untouched.
bool OvqLocalMonitorForEvents::eventFilter(QObject* watched, QEvent* event)
{
    MonitorEvent e;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // A window's raw event: one per input event, before any widget.
        if (!watched->isWindowType())
            return false;
        // For example, a move with the left button held becomes LeftMouseDragged, a move with no
        // buttons MouseMoved, and a right double click RightMouseDown with clickCount 2.
        auto* mouse = static_cast<QMouseEvent*>(event);
        e.globalPos = mouse->globalPosition().toPoint();
        if (event->type() == QEvent::MouseMove) {
            e.type = mouse->buttons().testFlag(Qt::LeftButton) ? LeftMouseDragged : MouseMoved;
        } else {
            e.clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
            e.type = mouse->button() == Qt::LeftButton    ? LeftMouseDown
                : mouse->button() == Qt::RightButton ? RightMouseDown
                                                          : OtherMouseDown;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        e.type = KeyDown;
        // Qt reports the macOS Command key as ControlModifier by default, so this fills the
        // command flag.
        e.command = key->modifiers().testFlag(Qt::ControlModifier);
        e.shift = key->modifiers().testFlag(Qt::ShiftModifier);
        e.keyCode = keyCodeOf(key->key());
        // Key events carry no position, so the pointer's current one is used.
        e.globalPos = QCursor::pos();
        break;
    }
    case QEvent::WindowDeactivate:
        // The window lost key status: its popups and tool tip go.
        if (!watched || watched != hostWindow())
            return false;
        e.type = SystemDefined;
        e.globalPos = QCursor::pos();
        break;
    default:
        return false;
    }
    if (handleEvent(e))
        return false;
    // Accepted and filtered out, so no widget receives the swallowed event.
    event->accept();
    return true;
}

bool OvqLocalMonitorForEvents::handleEvent(const MonitorEvent& event)
{
    // With the controller gone, every event passes.
    if (!m_vc)
        return true;
    if (!tabBarEventFilter(event))
        return false;
    if (!shortcutEventFilter(event))
        return false;
    // Popup closing runs only for events both filters let through.
    closePopupWidgetForEventType(event);
    return true;
}

bool OvqLocalMonitorForEvents::tabBarEventFilter(const MonitorEvent& event)
{
    Quillmap::CvqRibbonBar* bar = m_vc ? m_vc->ribbonBar() : nullptr;
    if (!bar)
        return true;
    // findChildren searches recursively, so tabs nested anywhere under the bar are found.
    const QList<Qtitan::RibbonTab*> tabs = bar->findChildren<Qtitan::RibbonTab*>();
    // Tab geometry is taken in each tab's own coordinates: the bar need not
    // be the tabs' parent.
    const auto contains = [&event](Qtitan::RibbonTab* tab) {
        return tab->rect().contains(tab->mapFromGlobal(event.globalPos));
    };
    // Each move sends every visible tab an Enter or a Leave, depending on where the pointer is;
    // moves are never swallowed.
    if (event.type == MouseMoved) {
        for (Qtitan::RibbonTab* tab : tabs) {
            if (!tab->isVisible())
                continue;
            if (contains(tab)) {
                QEnterEvent enter(QPointF(0, 0), QPointF(0, 0), QPointF(0, 0));
                QCoreApplication::sendEvent(tab, &enter);
            } else {
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(tab, &leave);
            }
        }
        m_vc->updateAccountButton();
        return true;
    }
    if (event.type != LeftMouseDown && event.type != LeftMouseDragged)
        return true;
    CRibbonControlHelper* bridge = bar->getRibbonControlHelper();
    // Clicks and drags are handled only while the ribbon is minimised and its window is key;
    // otherwise they pass.
    if (!bar->isMinimized() || !bridge || !bridge->isParentWindowKey())
        return true;
    // A drag closes the active popup and the page popup, and the drag still passes through.
    if (event.type == LeftMouseDragged) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->hide();
            popup->close();
        }
        closePagePopupWidgetIfNeed(LeftMouseDragged);
        return true;
    }
    for (Qtitan::RibbonTab* tab : tabs) {
        if (!tab->isVisible() || !contains(tab))
            continue;
        // A double click on a tab is swallowed; dblClicked is queued only outside full screen.
        // Queuing runs it after the filter has returned.
        if (event.clickCount >= 2) {
            if (!isFullScreenWindow())
                QMetaObject::invokeMethod(tab, "dblClicked", Qt::QueuedConnection);
            return false;
        }
        // A single click first closes this window's popup, then queues the tab's clicked, and is
        // swallowed.
        if (event.clickCount == 1) {
            QWidget* popup = QApplication::activePopupWidget();
            if (popup && isWidgetFromCurrentWindow(popup))
                closePopupWidget(popup);
            QMetaObject::invokeMethod(tab, "clicked", Qt::QueuedConnection);
            return false;
        }
    }
    return true;
}

bool OvqLocalMonitorForEvents::shortcutEventFilter(const MonitorEvent& event)
{
    // Only key presses with the command flag count, and only while the active modal widget is a
    // QDialog.
    if (event.type != KeyDown || !event.command)
        return true;
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return true;
    const QString name = dialog->objectName();
    // In the rename dialog, every command key is swallowed. The focused name field gets select
    // all, cut, copy and paste directly; Z undoes, and Z with Shift redoes.
    if (name == QLatin1String(objNameRibbonRenameDialog)) {
        auto* edit = dialog->findChild<QLineEdit*>();
        if (edit && edit->objectName() == QLatin1String(objNameLineEditName) && edit->hasFocus()) {
            switch (event.keyCode) {
            case KeyA:
                edit->selectAll();
                break;
            case KeyX:
                edit->cut();
                break;
            case KeyC:
                edit->copy();
                break;
            case KeyV:
                edit->paste();
                break;
            case KeyZ:
                if (event.shift)
                    edit->redo();
                else
                    edit->undo();
                break;
            default:
                break;
            }
        }
        return false;
    }
    // The customise dialog gets no command-key shortcuts at all.
    if (name == QLatin1String(objNameRibbonCustomizeDialog))
        return false;
    return true;
}

void OvqLocalMonitorForEvents::closePopupWidgetForEventType(const MonitorEvent& event)
{
    Quillmap::CvqRibbonBar* bar = m_vc ? m_vc->ribbonBar() : nullptr;
    CRibbonControlHelper* bridge = bar ? bar->getRibbonControlHelper() : nullptr;
    QWidget* view = m_vc ? m_vc->view() : nullptr;
    if (!bridge || !view)
        return;
    QWidget* popup = QApplication::activePopupWidget();
    // While the window is key, tool tips stay on. A move outside the view hides the tip. A press
    // or deactivation outside the view closes the popup only when no application widget lies under
    // the pointer.
    if (bridge->isParentWindowKey()) {
        m_vc->alwaysShowToolTips(true);
        switch (event.type) {
        case LeftMouseDown:
        case RightMouseDown:
        case MouseMoved:
        case SystemDefined:
        case OtherMouseDown: {
            const bool outside = !view->rect().contains(view->mapFromGlobal(event.globalPos));
            if (event.type == MouseMoved) {
                if (outside)
                    Qtitan::ToolTip::hideToolTip();
            } else if (popup && outside && !QApplication::widgetAt(event.globalPos)) {
                closePopupWidget(popup);
            }
            break;
        }
        default:
            break;
        }
        return;
    }
    // When the window is not key, this window's visible tool tip and popup close and tool tips are
    // switched off.
    Qtitan::ToolTip* tip = Qtitan::ToolTip::instance();
    if (tip && Qtitan::ToolTip::isToolTipVisible() && isWidgetFromCurrentWindow(tip))
        Qtitan::ToolTip::closeToolTip();
    m_vc->alwaysShowToolTips(false);
    if (popup && isWidgetFromCurrentWindow(popup))
        closePopupWidget(popup);
}

void OvqLocalMonitorForEvents::closePagePopupWidgetIfNeed(int type)
{
    if (type != LeftMouseDragged || !m_vc || !m_vc->ribbonBar())
        return;
    // The page popup is taken to be the first page's parent, and it is closed only when it is a
    // visible window or popup.
    Qtitan::RibbonPage* page = m_vc->ribbonBar()->page(0);
    QWidget* parent = page ? page->parentWidget() : nullptr;
    if (isWindowOrPopup(parent) && parent->isVisible())
        parent->close();
}

void OvqLocalMonitorForEvents::closePopupWidget(QWidget* widget)
{
    if (!isWindowOrPopup(widget))
        return;
    // A non-menu closes alone. A menu closes itself and each window or popup above it, stopping
    // below the ribbon bar or at the top.
    if (!qobject_cast<QMenu*>(widget)) {
        widget->close();
        return;
    }
    for (QWidget* w = widget; w;) {
        if (isWindowOrPopup(w))
            w->close();
        QWidget* parent = w->parentWidget();
        if (!parent || qobject_cast<Qtitan::RibbonBar*>(parent))
            break;
        w = parent;
    }
}

bool OvqLocalMonitorForEvents::isWidgetFromCurrentWindow(QWidget* widget) const
{
    if (!widget || !m_vc)
        return false;
    // The walk starts at the parent; the nearest RibbonBar ancestor decides, and a widget with
    // none counts as another window's.
    for (QObject* o = widget->parent(); o; o = o->parent())
        if (auto* bar = qobject_cast<Qtitan::RibbonBar*>(o))
            return bar == m_vc->ribbonBar();
    return false;
}

QWidget* OvqLocalMonitorForEvents::hostWindow() const
{
    return m_vc && m_vc->view() ? m_vc->view()->window() : nullptr;
}

bool OvqLocalMonitorForEvents::isFullScreenWindow() const
{
    return m_fullScreenWindow;
}

bool OvqLocalMonitorForEvents::isMinimizedRibbonBeforeFullScreen() const
{
    return m_isMinimizedRibbonBeforeFullScreen;
}

void OvqLocalMonitorForEvents::setRibbonMinimized(bool minimized)
{
    // Set, not toggled: a state changed meanwhile is not turned around.
    if (m_vc && m_vc->ribbonBar() && m_vc->isMinimizedRibbon() != minimized)
        m_vc->minimizeRibbon();
}

void OvqLocalMonitorForEvents::windowWillEnterFullScreen()
{
    // The minimised state is recorded so that exit can restore it, and the ribbon is expanded for
    // full screen.
    m_isMinimizedRibbonBeforeFullScreen = m_vc && m_vc->isMinimizedRibbon();
    if (m_isMinimizedRibbonBeforeFullScreen)
        setRibbonMinimized(false);
}

void OvqLocalMonitorForEvents::windowDidEnterFullScreen()
{
    m_fullScreenWindow = true;
}

void OvqLocalMonitorForEvents::windowWillExitFullScreen()
{
    // The flag is cleared before minimising, so a second exit without an entry changes nothing.
    if (m_isMinimizedRibbonBeforeFullScreen) {
        m_isMinimizedRibbonBeforeFullScreen = false;
        setRibbonMinimized(true);
    }
}

void OvqLocalMonitorForEvents::windowDidExitFullScreen()
{
    m_fullScreenWindow = false;
}
