// The host's XML log: starts CvqLogWriter with the sample settings and a log
// folder, and logs the start, every command (triggered action) and the stop.
#include "../hostfeature.h"

#include <kvplatformutilities/cvqlogtypes.h>
#include <kvplatformutilities/cvqlogwriter.h>

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCommandLineParser>
#include <QMainWindow>
#include <QTextStream>

namespace {

// A dynamic property marks actions already connected. An action found by findChildren and also
// seen in an ActionAdded event is then connected only once.
const char* const kLoggedProperty = "quillmapHostLogged";

// A CvqLogException drops only the entry. The static flag limits the warning to the first failure
// in the process.
void logSafely(CvqLogWriter::EvqLogLevel level, const QString& text, const CString& category)
{
    try {
        CvqLogWriter::Log(level, CString(text), category);
    } catch (const CvqLogException&) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("The log folder cannot be made; entries are dropped.");
        }
    }
}

// Connects every action added to any widget to the log, once.
class ActionLogger : public QObject {
public:
    using QObject::QObject;
    void watch(QAction* action)
    {
        // Null actions and separators are skipped, since separators have no command to log.
        if (!action || action->isSeparator() || action->property(kLoggedProperty).toBool())
            return;
        action->setProperty(kLoggedProperty, true);
        // The connection's context is this, so deleting the logger in stop disconnects every one
        // of these lambdas.
        connect(action, &QAction::triggered, this, [action] {
            QString title = action->text();
            // Mnemonic ampersands are dropped: "&Open" becomes "Open". Without an object name the
            // entry reads "Command Open (Open)".
            title.remove(u'&');
            const QString name = action->objectName().isEmpty() ? title : action->objectName();
            logSafely(CvqLogWriter::LogInfo, QStringLiteral("Command %1 (%2)").arg(name, title), CString());
        });
    }

protected:
    // Installed on qApp, the filter sees ActionAdded for every widget. It passes the event on, so
    // the widget still receives it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded)
            watch(static_cast<QActionEvent*>(event)->action());
        return QObject::eventFilter(watched, event);
    }
};

class UtilitiesLogFeature : public host::HostFeature {
public:
    // Early, so the log stands before other features start and after they stop.
    int order() const override { return 10; }

    void addOptions(QCommandLineParser& parser) override
    {
        parser.addOption(m_settingsOption);
        parser.addOption(m_folderOption);
    }

    QString checkOptions(const QCommandLineParser& parser) const override
    {
        // Only --log-settings is checked, and only when given. A missing file yields "Cannot use
        // --log-settings x: No such file or directory.".
        const QString why = parser.isSet(m_settingsOption) ? host::whyUnreadable(parser.value(m_settingsOption)) : QString();
        return why.isEmpty() ? why
                             : QStringLiteral("Cannot use --log-settings %1: %2.").arg(parser.value(m_settingsOption), why);
    }

    void start(host::HostContext& context) override
    {
        const QCommandLineParser& options = *context.options;
        const QString settings = options.isSet(m_settingsOption) ? options.value(m_settingsOption)
                                                                 : QStringLiteral(QUILLMAP_LOG_SETTINGS);
        // The test shows "~/" ending up under HOME: the default log lands in
        // HOME/Tarnwick.Log/messages.xml.
        QString folder = options.isSet(m_folderOption) ? options.value(m_folderOption) : QStringLiteral("~/Tarnwick.Log/");
        // A trailing slash is added so the folder joins with file names: "/tmp/log" becomes
        // "/tmp/log/".
        if (!folder.endsWith(u'/'))
            folder += u'/';
        // Init comes before CanLog and every Log call; the printed "(off)" reports when Info
        // entries are not logged.
        CvqLogWriter::Init(CString(settings), CString(folder));
        *context.out << "Log: " << folder << "messages.xml" << (CvqLogWriter::CanLog(CvqLogWriter::LogInfo) ? "" : " (off)")
                     << Qt::endl;
        // This entry is the first line of messages.xml, as the test checks.
        logSafely(CvqLogWriter::LogInfo, QStringLiteral("%1 started").arg(QCoreApplication::applicationName()),
                  CvqLogTypes::LogTypeApplicationStart);

        m_logger = new ActionLogger(qApp);
        qApp->installEventFilter(m_logger);
        // Actions that exist already were added before the filter was installed, so they are
        // connected here directly.
        for (QAction* action : context.window->findChildren<QAction*>())
            m_logger->watch(action);
    }

    void stop() override
    {
        if (m_logger) {
            // The filter is removed before the logger is deleted, so qApp never calls into a
            // deleted object.
            qApp->removeEventFilter(m_logger);
            delete m_logger;
            m_logger = nullptr;
        }
        // Logged after the logger is gone, so no command entry can follow it, and before
        // Uninitialize, which ends the log.
        logSafely(CvqLogWriter::LogInfo, QStringLiteral("%1 stopped").arg(QCoreApplication::applicationName()),
                  CvqLogTypes::LogTypeApplicationExit);
        CvqLogWriter::Uninitialize();
    }

private:
    const QCommandLineOption m_settingsOption{QStringLiteral("log-settings"),
                                              QStringLiteral("Log settings file of the XML log."), QStringLiteral("file")};
    const QCommandLineOption m_folderOption{QStringLiteral("log-folder"),
                                            QStringLiteral("Folder of the XML log (default ~/Tarnwick.Log/)."),
                                            QStringLiteral("folder")};
    ActionLogger* m_logger = nullptr;
};

} // namespace

QUILLMAP_HOST_FEATURE(UtilitiesLogFeature);
