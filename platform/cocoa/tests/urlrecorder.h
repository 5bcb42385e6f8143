// Takes the addresses the desktop would open for the given schemes (through
// QDesktopServices' handlers), so tests see them and no browser starts.
// The handlers are removed again when the recorder goes.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace testsupport {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList& schemes);
    ~UrlRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);

private:
    QStringList m_schemes;
};

} // namespace testsupport
