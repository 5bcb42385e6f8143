// The socket client in the sample host: with --socket-url it connects a
// RemoteSocketClient, prints every notification and received event, and
// shows the latest in the window's status bar.
#include "../hostfeature.h"

#include <sockvane/sockvane.h>
#include <socketio/packet.h>

#include <QCommandLineParser>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTextStream>

namespace {

// Returns "eventName json-data" only for response arguments that hold a response; any other
// arguments give an empty string. Missing data prints as an empty list.
QString describe(const std::shared_ptr<sockvane::EventArgs>& args)
{
    const auto* responseArgs = dynamic_cast<const sockvane::ResponseEventArgs*>(args.get());
    if (!responseArgs || !responseArgs->response())
        return {};
    const std::shared_ptr<sockvane::Response> response = responseArgs->response();
    const QVariantList data = response->data().value_or(QVariantList());
    return response->eventName() + QLatin1Char(' ') + QString::fromUtf8(socketio::toJson(data));
}

class SocketFeature final : public host::HostFeature {
public:
    void addOptions(QCommandLineParser& parser) override
    {
        parser.addOption(m_urlOption);
    }

    void start(host::HostContext& context) override
    {
        const QString url = context.options->value(m_urlOption);
        // Without --socket-url the feature does nothing, and stop then resets an empty pointer.
        if (url.isEmpty())
            return;
        // Stored before the client is made so report can print a refusal of the address.
        m_out = context.out;
        m_window = context.window;
        m_client = sockvane::RemoteSocketClient::initWithAddress(url, {});
        // A null client means the address was refused. The host still runs on and exits normally,
        // as the second test expects.
        if (!m_client) {
            report(QStringLiteral("socket: not a URL: %1").arg(url));
            return;
        }
        // Each callback prints "socket: <label> <description>". A connect response gives "socket:
        // connected connect", the line the test waits for.
        const auto show = [this](const char* what) {
            return [this, what](sockvane::RemoteSocketClient*, const std::shared_ptr<sockvane::EventArgs>& args) {
                report(QStringLiteral("socket: %1 %2").arg(QLatin1String(what), describe(args)));
            };
        };
        m_client->setOnConnected(show("connected"));
        m_client->setOnConnectionFailed(show("connection failed"));
        m_client->setOnDisconnected(show("disconnected"));
        m_client->setOnError(show("error"));
        m_client->setOnReconnecting(show("reconnecting"));
        m_client->setOnReconnectFailed(show("reconnect failed"));
        m_client->setOnReceivedEvent(show("event"));
        // The callbacks capture this; the client is owned by the feature, so it cannot outlive
        // them.
        m_client->ConnectAsync();
        report(QStringLiteral("socket: connecting to %1").arg(url));
    }

    void stop() override
    {
        m_client.reset();
    }

private:
    // Every line goes to standard output, flushed at once so a reading process sees it, and to the
    // status bar trimmed.
    void report(const QString& line)
    {
        if (m_out) {
            *m_out << line << '\n';
            m_out->flush();
        }
        if (m_window)
            m_window->statusBar()->showMessage(line.trimmed());
    }

    const QCommandLineOption m_urlOption{QStringLiteral("socket-url"),
                                         QStringLiteral("Connect the socket client to a Socket.IO server."),
                                         QStringLiteral("url")};
    std::unique_ptr<sockvane::RemoteSocketClient> m_client;
    QTextStream* m_out = nullptr;
    // QPointer turns null if the window is destroyed, so report then skips the status bar.
    QPointer<QMainWindow> m_window;
};

} // namespace

QUILLMAP_HOST_FEATURE(SocketFeature);
