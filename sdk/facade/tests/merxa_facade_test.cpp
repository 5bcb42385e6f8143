// The SDK as the host starts it: each run is a child process with HOME and
// XDG_CONFIG_HOME in a temporary folder and TZ=UTC; the test reads the SDK
// log and the application's preferences those runs leave behind.
#include <gtest/gtest.h>

#include "cocoa/preferences.h"
#include "localhttpserver.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

struct LogEntry {
    QString file;
    QString function;
    QString text;
};

class MerxaFacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
        refused = QStringLiteral("http://127.0.0.1:%1").arg(testsupport::LocalHttpServer::refusedPort());
    }

    QString writeIni(const QByteArray& contents)
    {
        const QString path = home.filePath(QStringLiteral("Merxa.ini"));
        EXPECT_TRUE(testsupport::writeFile(path, contents));
        return path;
    }

    QProcessEnvironment probeEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        return env;
    }

    QByteArray run(const QStringList& args, const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = probeEnvironment();
        env.insert(extra);
        const testsupport::ProcessResult result =
            testsupport::runProcess(QStringLiteral(FACADE_PROBE_PATH), args, env, 30000);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return result.out;
    }

    // The SDK log of the last run, each line cut into file, function and text.
    QList<LogEntry> log()
    {
        static const QRegularExpression line(QStringLiteral(
            R"(^[0-9A-F]{32} \d+:\d+ \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[([^:\]]+):\d+ (.*?)\] (.*)$)"));
        QList<LogEntry> entries;
        const QByteArray contents = testsupport::readFile(home.filePath(QStringLiteral("Documents/MERXA-LOG.log")));
        for (const QByteArray& raw : contents.split('\n')) {
            if (raw.isEmpty())
                continue;
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(raw));
            EXPECT_TRUE(m.hasMatch()) << raw.constData();
            entries.append({m.captured(1), m.captured(2), m.captured(3)});
        }
        return entries;
    }

    static QStringList texts(const QList<LogEntry>& entries, const QString& function = {})
    {
        QStringList out;
        for (const LogEntry& e : entries) {
            if (function.isEmpty() || e.function == function)
                out << e.function + QStringLiteral(": ") + e.text;
        }
        return out;
    }

    cocoa::Preferences preferences()
    {
        cocoa::Preferences::setFolder(home.filePath(QStringLiteral("config")));
        return cocoa::Preferences(QStringLiteral("merxa-facade-probe"));
    }

    void TearDown() override { cocoa::Preferences::setFolder({}); }

    QTemporaryDir home;
    QString refused;
};

const QString kDefaultWorkflows = QStringLiteral("https://" MERXA_SERVICE_HOST "/merxa/app-stores/workflows/reviews");
const QString kDefaultLocalization =
    QStringLiteral("http://" MERXA_SERVICE_HOST "/static/kel/merxa/app-stores/commons/localization.json");

TEST_F(MerxaFacadeTest, InitResultsAndLogLines)
{
    const QString loadFailed = QStringLiteral("merxa_Init: Call End. Load Merxa.ini Failed");
    const QString fifo = home.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList failedLoad = {
        QStringLiteral("MerxaStore_InitLogInfo: InitLogInfo"), QStringLiteral("merxa_Init: Call Start."),
        QStringLiteral("MerxaConfig_load: Call Start."), loadFailed, QStringLiteral("merxa_Uninit: Call."),
    };
    struct Case {
        const char* name;
        QByteArray ini;       // empty: no file written
        QString path;         // empty: the written file
        QString version;
        int result;
        QStringList lines;    // the whole log, or (when configLine is set) the load line only
        QString configLine;
    };
    const Case cases[] = {
        {"missing file", {}, home.filePath(QStringLiteral("absent.ini")), QStringLiteral("23 1"), 2, failedLoad, {}},
        // Not a file to read: nothing waits on a FIFO without a writer.
        {"a FIFO", {}, fifo, QStringLiteral("23 1"), 2, failedLoad, {}},
        {"a folder", {}, home.filePath(QStringLiteral("Documents")), QStringLiteral("23 1"), 2, failedLoad, {}},
        {"no path", {}, QStringLiteral("-"), QStringLiteral("23 1"), 2, failedLoad, {}},
        {"a line without =", "[Global]\nWebUrl = https://a\nbroken line\n", {}, QStringLiteral("23 1"), 2, failedLoad, {}},
        {"version 0.0", "[Global]\n", {}, QStringLiteral("0 0"), 6,
         {QStringLiteral("MerxaStore_InitLogInfo: InitLogInfo"), QStringLiteral("merxa_Init: Call Start."),
          QStringLiteral("merxa_Init: Call End. version load error"), QStringLiteral("merxa_Uninit: Call.")},
         {}},
        {"empty Global gives the defaults", "[Global]\n", {}, QStringLiteral("0 1"), 0, {},
         QStringLiteral("[Global] WebUrl: WorkflowsUrl:%1 ConfigUrl: LocalizationUrl:%2 Debug:")
             .arg(kDefaultWorkflows, kDefaultLocalization)},
        {"keys in any case, quoted values",
         "[GLOBAL]\nWEBURL = \"https://web.example.com/a b\"\nworkflowsurl=https://flows.example.com\n"
         "ConfigUrl = " + refused.toUtf8() + "/c.json\nLocalizationURL = " + refused.toUtf8() + "/l.json\n"
         "Debug = '1'\n[Other]\nWebUrl = ignored\n",
         {}, QStringLiteral("23 1"), 0, {},
         QStringLiteral("[Global] WebUrl:https://web.example.com/a b WorkflowsUrl:https://flows.example.com "
                        "ConfigUrl:%1/c.json LocalizationUrl:%1/l.json Debug:1").arg(refused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = c.path;
        if (path.isEmpty())
            path = writeIni(c.ini);
        QStringList args = {QStringLiteral("init"), path, QStringLiteral("en")};
        args << c.version.split(QLatin1Char(' '));
        const QByteArray out = run(args);
        EXPECT_EQ(out.trimmed(), "result " + QByteArray::number(c.result));
        const QList<LogEntry> entries = log();
        if (c.configLine.isEmpty()) {
            EXPECT_EQ(texts(entries), c.lines);
            continue;
        }
        EXPECT_EQ(texts(entries, QStringLiteral("MerxaConfig_load")),
                  (QStringList {QStringLiteral("MerxaConfig_load: Call Start."),
                                QStringLiteral("MerxaConfig_load: Call End. Ret[2:1]: ") + c.configLine}));
        EXPECT_EQ(texts(entries, QStringLiteral("merxa_Init")),
                  (QStringList {QStringLiteral("merxa_Init: Call Start."),
                                QStringLiteral("merxa_Init: Call End. Ret: MerxaResult return:0")}));
        EXPECT_EQ(texts(entries, QStringLiteral("MerxaStore_Init")),
                  (QStringList {QStringLiteral("MerxaStore_Init: Call Start."), QStringLiteral("MerxaStore_Init: Call End.")}));
        EXPECT_EQ(texts(entries).last(), QStringLiteral("merxa_Uninit: Call."));
        EXPECT_EQ(entries.first().file, QStringLiteral("MerxaStore.cpp"));
        EXPECT_EQ(entries[1].file, QStringLiteral("Merxa.cpp"));
    }
}

// iniparser fails a whole file on a line that does not fit its 1024-byte
// buffer; such a line is ignored instead, and the rest of the file read.
TEST_F(MerxaFacadeTest, LinesTooLongForIniparserAreIgnored)
{
    const QByteArray fits = "Debug = " + QByteArray(1014, 'b');       // 1022 characters
    const QByteArray tooLong = "Debug = " + QByteArray(1015, 'b');    // 1023
    struct Case {
        const char* name;
        QByteArray body;          // from line 4, after [Global], WebUrl and LocalizationUrl
        QByteArray debug;         // Debug's value as loaded
        QList<int> ignored;       // the line numbers logged as ignored
    };
    const Case cases[] = {
        {"a line that fits", fits + "\n", QByteArray(1014, 'b'), {}},
        {"one character more", tooLong + "\n", "", {4}},
        {"far too long, then more keys", "Debug = " + QByteArray(5000, 'x') + "\nDebug2 = y\n", "", {4}},
        {"the last line, without a newline", "Debug = 1\n" + tooLong, "1", {5}},
        {"continued lines that together do not fit",
         "Debug = " + QByteArray(600, 'c') + "  \\\n" + QByteArray(600, 'd') + "\nOther = 1\n", "", {4}},
        {"continued lines that fit", "Debug = ab \\\ncd\n", "ab cd", {}},
        {"a chain of continued lines that fits", "Debug = a \\\nb\\\n \\\nc\n", "a b c", {}},
        // The whole value goes, however long each line is: a continuation
        // line read on its own would be a key or fail the whole file.
        {"a far too long line continued", "Debug = " + QByteArray(5000, 'x') + " \\\nthe rest of it\nDebug = 1\n", "1", {4}},
        {"a far too long line continued by a key line",
         "Debug = " + QByteArray(1100, 'x') + "\\\nDebug = 2\nConfigUrl = \n", "", {4}},
        {"a chain with a far too long line in the middle",
         "Debug = a \\\n" + QByteArray(3000, 'b') + " \\  \nc \\\n\\\nd\n; after\nDebug = 3\n", "3", {4}},
        {"two far too long continued values",
         "Debug = " + QByteArray(2000, 'x') + "\\\nmore\nWebUrl = https://a\nDebug = " + QByteArray(1023, 'y')
             + "\\\r\nmore\r\nDebug = 4\n",
         "4", {4, 7}},
        {"a NUL byte", QByteArray("Debug = a\0b\n", 12), "", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ini = writeIni("[Global]\nWebUrl = https://a\nLocalizationUrl = " + refused.toUtf8() + "\n" + c.body);
        EXPECT_EQ(run({QStringLiteral("init"), ini, QStringLiteral("en"), QStringLiteral("23"), QStringLiteral("1")}),
                  "result 0\n");
        QStringList expected = {QStringLiteral("MerxaConfig_load: Call Start.")};
        for (int line : c.ignored)
            expected << QStringLiteral("MerxaConfig_load: Merxa.ini line %1 is too long to read; ignored").arg(line);
        expected << QStringLiteral("MerxaConfig_load: Call End. Ret[2:1]: [Global] WebUrl:https://a WorkflowsUrl:%1 "
                                   "ConfigUrl: LocalizationUrl:%2 Debug:%3")
                        .arg(kDefaultWorkflows, refused, QString::fromUtf8(c.debug));
        EXPECT_EQ(texts(log(), QStringLiteral("MerxaConfig_load")), expected);
    }
}

// The settings fetches of merxa_Init and of a counted use each end by the
// request time-out however the server sends, and say why in the SDK log.
TEST_F(MerxaFacadeTest, SettingsFetchesEndByTheDeadline)
{
    testsupport::LocalHttpServer server;
    server.setAnswer(QStringLiteral("/sizes.json"), testsupport::LocalHttpServer::Answer::dripping("{", 100));
    server.setAnswer(QStringLiteral("/settings.json"), testsupport::LocalHttpServer::Answer::endless("{"));
    const QString sizes = server.url(QStringLiteral("/sizes.json")).toString();
    const QString settings = server.url(QStringLiteral("/settings.json")).toString();
    const QString ini = writeIni("[Global]\nLocalizationUrl = " + sizes.toUtf8() + "\nConfigUrl = " + settings.toUtf8() + "\n");

    QProcessEnvironment timeout;
    timeout.insert(QStringLiteral("MERXA_PROBE_TIMEOUT_MS"), QStringLiteral("1000"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(run({QStringLiteral("uses"), ini, QStringLiteral("en"), QStringLiteral("23"), QStringLiteral("1"),
                   QStringLiteral("1")},
                  timeout),
              "result 0\nshown 0\n");
    // Neither answer ever ends: the run ending at all (the probe's bound is
    // only against a hang) is the deadline's and the size limit's doing, as
    // the log lines below say; the drip held merxa_Init until its deadline.
    EXPECT_GE(timer.elapsed(), 1000);
    const QStringList lines = texts(log());
    EXPECT_TRUE(lines.contains(QStringLiteral("-[MXSRatingSettings requestRatingsDialogInfo:]: ERROR: dialog sizes from %1 "
                                              "not used: no whole answer within 1000 ms").arg(sizes)))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("-[MXSRatingSettings requestRatingsSettings:]: ERROR: rating settings from %1 "
                                              "not used: answer larger than 1048576 bytes; refused; the last counts stay")
                                   .arg(settings)))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MerxaFacadeTest, LanguageIsLowerCasedIntoThePagePath)
{
    const QString ini = writeIni("[Global]\nLocalizationUrl = " + refused.toUtf8() + "\n");
    const QByteArray out = run({QStringLiteral("language"), ini, QStringLiteral("DE"), QStringLiteral("4"), QStringLiteral("2")});
    EXPECT_TRUE(out.contains("result 0\n"));
    EXPECT_TRUE(out.contains("loaded page:x/de.html\n")) << out.constData();
}

// The log is its owner's alone, and passwords in Merxa.ini's addresses do
// not reach it: each is written as ***, in the configuration line and in
// every line that names the address.
TEST_F(MerxaFacadeTest, PasswordsOfTheIniAddressesAreMaskedInTheLog)
{
    QString localization = refused;
    localization.replace(QStringLiteral("http://"), QStringLiteral("http://u:pw@")).append(QStringLiteral("/l.json"));
    const QString ini = writeIni("[Global]\nWebUrl = http://user:secret@127.0.0.1/web\nLocalizationUrl = "
                                 + localization.toUtf8() + "\nConfigUrl = https://anonymous@h/c.json\n");
    EXPECT_EQ(run({QStringLiteral("init"), ini, QStringLiteral("en"), QStringLiteral("23"), QStringLiteral("1")}),
              "result 0\n");
    QString masked = localization;
    masked.replace(QStringLiteral("u:pw@"), QStringLiteral("u:***@"));
    EXPECT_EQ(texts(log(), QStringLiteral("MerxaConfig_load")).value(1),
              QStringLiteral("MerxaConfig_load: Call End. Ret[2:1]: [Global] WebUrl:http://user:***@127.0.0.1/web "
                             "WorkflowsUrl:%1 ConfigUrl:https://anonymous@h/c.json LocalizationUrl:%2 Debug:")
                  .arg(kDefaultWorkflows, masked));
    const QString logPath = home.filePath(QStringLiteral("Documents/MERXA-LOG.log"));
    const QByteArray contents = testsupport::readFile(logPath);
    EXPECT_TRUE(contents.contains("u:***@")) << "the settings request's error names the address";
    EXPECT_FALSE(contents.contains("secret"));
    EXPECT_FALSE(contents.contains("pw@"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(logPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(MerxaFacadeTest, ASecondInitReleasesTheFirstRecord)
{
    const QString ini = writeIni("[Global]\nLocalizationUrl = " + refused.toUtf8() + "\n");
    const QByteArray out = run({QStringLiteral("twice"), ini, QStringLiteral("en"), QStringLiteral("1"), QStringLiteral("0")});
    EXPECT_EQ(out, "first 0\nsecond 2\npage -1\n") << "the store no longer holds the released record";
    const QStringList lines = texts(log());
    EXPECT_EQ(lines.count(QStringLiteral("merxa_Uninit: Call.")), 2);
}

TEST_F(MerxaFacadeTest, LaunchCountersOverThreeRuns)
{
    const QString ini = writeIni("[Global]\nLocalizationUrl = " + refused.toUtf8() + "\n");
    const QStringList args = {QStringLiteral("init"), ini, QStringLiteral("en"), QStringLiteral("23"), QStringLiteral("1")};
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_EQ(run(args), "result 0\n");
    const cocoa::Preferences prefs = preferences();
    EXPECT_EQ(prefs.value(QStringLiteral("TotalLaunchCount")).toLongLong(), 1);
    const QDateTime first = prefs.value(QStringLiteral("FirstLaunchDate")).toDateTime();
    EXPECT_GE(first, before);
    EXPECT_LE(first, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(prefs.value(QStringLiteral("LastLaunchDate")).toDateTime(), first);

    EXPECT_EQ(run(args), "result 0\n");
    EXPECT_EQ(run(args), "result 0\n");
    EXPECT_EQ(prefs.value(QStringLiteral("TotalLaunchCount")).toLongLong(), 3);
    EXPECT_EQ(prefs.value(QStringLiteral("FirstLaunchDate")).toDateTime(), first);
    EXPECT_EQ(prefs.value(QStringLiteral("LastLaunchDate")).toDateTime(), first);
}

// Two instances of the host, or the host and a helper, start at once: every
// launch and every use counts.
TEST_F(MerxaFacadeTest, LaunchesAndUsesOfProcessesAtOnceAllCount)
{
    const QString ini = writeIni("[Global]\nConfigUrl = " + refused.toUtf8() + "/settings.json\nLocalizationUrl = "
                                 + refused.toUtf8() + "\n");
    constexpr int processes = 4;
    constexpr int uses = 25;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < processes; ++i) {
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(probeEnvironment());
        child->start(QStringLiteral(FACADE_PROBE_PATH), {QStringLiteral("uses"), ini, QStringLiteral("en"), QStringLiteral("23"),
                                                          QStringLiteral("1"), QString::number(uses)});
        children.push_back(std::move(child));
    }
    for (auto& child : children) {
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0);
        EXPECT_EQ(child->readAllStandardOutput(), "result 0\nshown 0\n");
    }
    const cocoa::Preferences prefs = preferences();
    EXPECT_EQ(prefs.integerValue(QStringLiteral("TotalLaunchCount")), processes);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("usagecounter")), processes * uses);
}

TEST_F(MerxaFacadeTest, UsesAreCountedWithoutSettingsButNothingShows)
{
    const QString ini = writeIni("[Global]\nConfigUrl = " + refused.toUtf8() + "/settings.json\nLocalizationUrl = "
                                 + refused.toUtf8() + "\n");
    EXPECT_EQ(run({QStringLiteral("uses"), ini, QStringLiteral("en"), QStringLiteral("23"), QStringLiteral("1"),
                   QStringLiteral("3")}),
              "result 0\nshown 0\n");
    EXPECT_EQ(preferences().integerValue(QStringLiteral("usagecounter")), 3);
    EXPECT_EQ(texts(log(), QStringLiteral("merxa_InvokeProductReview")).size(), 3);

    // Before merxa_Init there is nothing to count and nothing to show.
    EXPECT_EQ(run({QStringLiteral("review-before-init"), ini, QStringLiteral("en"), QStringLiteral("23"), QStringLiteral("1")}),
              "shown 0\n");
}

} // namespace
