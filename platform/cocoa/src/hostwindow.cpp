/*
 * Builds a main window whose central widget stacks a titlebar accessory area above one content
 * view, with no margins or spacing between them. Most methods map an AppKit-style window call onto
 * the matching Qt call. changeEvent() compares each new window state with the one it last saw and
 * posts the matching notifications through the default NotificationCenter.
 */
#include "cocoa/hostwindow.h"

#include "cocoa/notifications.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace cocoa {

HostWindow::HostWindow(QWidget* parent)
    : QMainWindow(parent)
{
    auto* central = new QWidget(this);
    m_mainLayout = new QVBoxLayout(central);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_accessoryArea = new QWidget(central);
    m_accessoryArea->setObjectName(QStringLiteral("TitlebarAccessoryArea"));
    m_accessoryLayout = new QVBoxLayout(m_accessoryArea);
    m_accessoryLayout->setContentsMargins(0, 0, 0, 0);
    m_accessoryLayout->setSpacing(0);
    // The accessory area gets stretch 0 and is added first, so any content view added later sits
    // below it with stretch 1 and takes all spare height.
    m_mainLayout->addWidget(m_accessoryArea, 0);
    setCentralWidget(central);
    // Seeded here so that the first state change is compared with the real starting state.
    m_lastState = windowState();
}

HostWindow::~HostWindow() = default;

void HostWindow::addTitlebarAccessoryView(QWidget* view)
{
    if (view)
        m_accessoryLayout->addWidget(view);
}

QWidget* HostWindow::titlebarAccessoryArea() const
{
    return m_accessoryArea;
}

void HostWindow::setContentView(QWidget* view)
{
    // Setting the current view again must return early, or the view would be scheduled for
    // deletion while it is still shown.
    if (m_content == view)
        return;
    if (m_content) {
        m_mainLayout->removeWidget(m_content);
        // The old view is deleted on a later pass of the event loop rather than at once, since it
        // may still be handling an event; callers must not keep it.
        m_content->deleteLater();
    }
    m_content = view;
    if (view)
        m_mainLayout->addWidget(view, 1);
}

QWidget* HostWindow::contentView() const
{
    return m_content;
}

bool HostWindow::isKeyWindow() const
{
    return isActiveWindow();
}

QWidget* HostWindow::firstResponder() const
{
    return focusWidget();
}

bool HostWindow::makeFirstResponder(QWidget* responder)
{
    // Only widgets inside this window qualify; a widget from another top-level returns false and
    // leaves focus unchanged.
    if (!responder || responder->window() != this)
        return false;
    responder->setFocus(Qt::OtherFocusReason);
    return true;
}

void HostWindow::setAcceptsMouseMovedEvents(bool accepts)
{
    setMouseTracking(accepts);
}

bool HostWindow::isMiniaturized() const
{
    return isMinimized();
}

void HostWindow::miniaturize()
{
    setWindowState(windowState() | Qt::WindowMinimized);
}

void HostWindow::deminiaturize()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

bool HostWindow::isFullScreenWindow() const
{
    return windowState().testFlag(Qt::WindowFullScreen);
}

void HostWindow::toggleFullScreen()
{
    // XOR flips only the full-screen bit and keeps the minimized and maximized bits as they are.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

HostWindow* HostWindow::windowOf(const QWidget* widget)
{
    return widget ? qobject_cast<HostWindow*>(widget->window()) : nullptr;
}

void HostWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only gaining activation posts; losing it falls through and returns, since it is not a state
    // change.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        NotificationCenter::defaultCenter()->postNotification(NSWindowDidBecomeKeyNotification, this);
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    // m_lastState is updated before posting, so a handler that changes the state again is compared
    // against the new state. Going from Minimized to FullScreen posts deminiaturize, then enter
    // full screen.
    const Qt::WindowStates before = m_lastState;
    const Qt::WindowStates now = windowState();
    m_lastState = now;
    NotificationCenter* center = NotificationCenter::defaultCenter();
    if (before.testFlag(Qt::WindowMinimized) != now.testFlag(Qt::WindowMinimized))
        center->postNotification(now.testFlag(Qt::WindowMinimized) ? NSWindowDidMiniaturizeNotification
                                                                   : NSWindowDidDeminiaturizeNotification,
                                 this);
    if (before.testFlag(Qt::WindowFullScreen) != now.testFlag(Qt::WindowFullScreen))
        center->postNotification(now.testFlag(Qt::WindowFullScreen) ? NSWindowDidEnterFullScreenNotification
                                                                    : NSWindowDidExitFullScreenNotification,
                                 this);
}

} // namespace cocoa
