// The host's document window: a Qt main window with a title-bar accessory
// area above its content where accessory views sit (the ribbon), and the
// window services AppKit would give: key window, first responder, full
// screen, miniaturise. It posts the window notifications of notifications.h
// with itself as object.
//
// Ownership: accessory and content views become children of the window.
// Thread: main thread.
#pragma once

#include "quillmapcocoa_export.h"

#include <QMainWindow>

class QVBoxLayout;

namespace cocoa {

class QUILLMAPCOCOA_EXPORT HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWidget* parent = nullptr);
    ~HostWindow() override;

    // Appends view to the title-bar accessory area (top to bottom).
    void addTitlebarAccessoryView(QWidget* view);
    QWidget* titlebarAccessoryArea() const;
    // The window's content below the accessory area.
    void setContentView(QWidget* view);
    QWidget* contentView() const;

    bool isKeyWindow() const;
    // The widget that receives key events (the focus widget), or null.
    QWidget* firstResponder() const;
    bool makeFirstResponder(QWidget* responder);
    void setAcceptsMouseMovedEvents(bool accepts);

    bool isMiniaturized() const;
    void miniaturize();
    void deminiaturize();
    bool isFullScreenWindow() const;
    void toggleFullScreen();

    // The host window that holds widget, or null.
    static HostWindow* windowOf(const QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* m_accessoryArea = nullptr;
    QVBoxLayout* m_accessoryLayout = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QWidget* m_content = nullptr;
    Qt::WindowStates m_lastState;
};

} // namespace cocoa
