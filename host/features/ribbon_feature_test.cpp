// Runs the sample host headless twice in a temporary configuration folder:
// the ribbon customisation stored by the first run (changed in between
// through the store) is what the second run shows, and a stored state that
// no longer fits gives the default tabs back.
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Host {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Host()
    {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    }
    QString settingsFile() const { return dir.filePath("config/Quillmap/QuillmapHost.conf"); }

    // The "ribbon tabs:" line the host prints.
    QString run()
    {
        const auto result = testsupport::runProcess(HOST_PATH, {"--screenshot", dir.filePath("host.png")}, env, 90000);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        for (const QByteArray& line : result.out.split('\n'))
            if (line.startsWith("ribbon tabs: "))
                return QString::fromUtf8(line.mid(13));
        ADD_FAILURE() << result.out.toStdString();
        return QString();
    }
    QByteArray state() const { return QSettings(settingsFile(), QSettings::IniFormat).value("stateRibbon").toByteArray(); }
    void setState(const QByteArray& state) const
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue("stateRibbon", state);
        settings.sync();
    }
};

TEST(HostRibbon, TheCustomisationIsKeptAcrossRestarts)
{
    Host host;
    const QString defaultTabs = host.run();
    ASSERT_FALSE(defaultTabs.isEmpty());
    QByteArray state = host.state();
    ASSERT_TRUE(state.contains("<RibbonBar")) << "the first run stores the layout";

    // Between runs: the first tab renamed through the store.
    static const QRegularExpression firstTitle(QStringLiteral("(<RibbonPage [^>]*title=\")([^\"]*)(\")"));
    QString text = QString::fromUtf8(state);
    const QRegularExpressionMatch match = firstTitle.match(text);
    ASSERT_TRUE(match.hasMatch());
    const QString firstTab = match.captured(2);
    text.replace(match.capturedStart(2), match.capturedLength(2), QStringLiteral("Renamed Tab"));
    host.setState(text.toUtf8());

    const QString restored = host.run();
    EXPECT_TRUE(restored.startsWith("Renamed Tab | ")) << restored.toStdString();
    EXPECT_EQ(QString(restored).replace("Renamed Tab", firstTab), defaultTabs);
    EXPECT_TRUE(host.state().contains("Renamed Tab")) << "and stored again at exit";

    // A state cut short no longer fits: the default comes back and is stored.
    host.setState(text.toUtf8().left(text.size() / 2));
    EXPECT_EQ(host.run(), defaultTabs);
    EXPECT_FALSE(host.state().contains("Renamed Tab"));
}

} // namespace
