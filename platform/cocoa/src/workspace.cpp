#include "cocoa/workspace.h"

#include <QDesktopServices>

namespace cocoa {

bool openUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Anything else (file:, custom handlers) could run or expose local things.
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("itms-apps")))
        return false;
    return QDesktopServices::openUrl(url);
}

ReviewRequest* ReviewRequest::instance()
{
    static ReviewRequest* const shared = new ReviewRequest;
    return shared;
}

void ReviewRequest::request()
{
    ++m_count;
    m_last = QDateTime::currentDateTimeUtc();
    emit requested();
}

} // namespace cocoa
