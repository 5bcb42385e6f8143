// The window's event monitor: sees every input event of the application
// before any widget does (as the platform's local event monitor would) and
// repairs what a ribbon inside a host window needs: tab clicks and hover of
// a minimised ribbon, the edit shortcuts of the kit's rename dialog (and
// none in its customise dialog), popups and tool tips closed when the
// pointer leaves the ribbon or the window loses key status, and a
// minimised ribbon expanded while the window is in full screen.
//
// Events are taken where they enter the application: a window's raw mouse
// events, key events, the host window's deactivation; the order is tab
// filter, shortcut filter, popup closing, as on the original platform.
// One per view controller, which owns it; it holds the controller weakly.
// Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QtitanRibbonViewController;

class RIBBONDECK_EXPORT OvqLocalMonitorForEvents : public QObject {
    Q_OBJECT
public:
    // The event kinds the filters tell apart.
    enum EventType {
        LeftMouseDown = 1,
        RightMouseDown = 3,
        MouseMoved = 5,
        LeftMouseDragged = 6,
        KeyDown = 10,
        SystemDefined = 14,
        OtherMouseDown = 25,
    };
    // Key codes by position on the ANSI keyboard.
    enum KeyCode { KeyA = 0, KeyZ = 6, KeyX = 7, KeyC = 8, KeyV = 9, KeyOther = -1 };

    struct MonitorEvent {
        int type = 0;
        int clickCount = 0;
        bool command = false;
        bool shift = false;
        int keyCode = KeyOther;
        QPoint globalPos;
    };

    explicit OvqLocalMonitorForEvents(QtitanRibbonViewController* controller);
    ~OvqLocalMonitorForEvents() override;

    // The monitor's handler: false when the event is swallowed.
    bool handleEvent(const MonitorEvent& event);
    bool tabBarEventFilter(const MonitorEvent& event);
    bool shortcutEventFilter(const MonitorEvent& event);
    void closePopupWidgetForEventType(const MonitorEvent& event);
    void closePagePopupWidgetIfNeed(int type);
    void closePopupWidget(QWidget* widget);
    bool isWidgetFromCurrentWindow(QWidget* widget) const;

    bool isFullScreenWindow() const;
    bool isMinimizedRibbonBeforeFullScreen() const;
    void windowWillEnterFullScreen();
    void windowDidEnterFullScreen();
    void windowWillExitFullScreen();
    void windowDidExitFullScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRibbonMinimized(bool minimized);
    QWidget* hostWindow() const;

    QPointer<QtitanRibbonViewController> m_vc;
    bool m_fullScreenWindow = false;
    bool m_isMinimizedRibbonBeforeFullScreen = false;
};
