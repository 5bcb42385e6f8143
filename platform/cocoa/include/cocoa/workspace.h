// Opening addresses with the desktop and the system's review request.
//
// Thread: main thread.
#pragma once

#include "quillmapcocoa_export.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>

namespace cocoa {

// Opens url with the desktop's handler (QDesktopServices, so a handler the
// application registered for the scheme gets it first). Only http, https and
// the App Store scheme "itms-apps" are opened; false for anything else or
// when no handler took it.
QUILLMAPCOCOA_EXPORT bool openUrl(const QUrl& url);

// The system's request for a review of the application. Linux has none: a
// request is recorded here and the host shows its own review window,
// reporting whether it is on screen.
class QUILLMAPCOCOA_EXPORT ReviewRequest : public QObject {
    Q_OBJECT
public:
    static ReviewRequest* instance();

    // Records a request and tells the host (requested()).
    void request();
    int requestCount() const { return m_count; }
    QDateTime lastRequested() const { return m_last; }

    // The host's review window is on screen.
    void setWindowShown(bool shown) { m_windowShown = shown; }
    bool isWindowShown() const { return m_windowShown; }

Q_SIGNALS:
    void requested();

private:
    ReviewRequest() = default;

    int m_count = 0;
    QDateTime m_last;
    bool m_windowShown = false;
};

} // namespace cocoa
