// Runs the sample host headless twice in a temporary configuration folder:
// the ribbon customisation stored by the first run (changed in between
// through the store) is what the second run shows, and a stored state that
// no longer fits gives the default tabs back. The user's layout outlives a
// kill at every file replacement of the start-up, and a settings lock that
// cannot be had neither hangs the host nor changes the file.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Host {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    explicit Host(const QString& configFolder = QString())
    {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", configFolder.isEmpty() ? dir.filePath("config") : configFolder);
    }
    QString settingsFile() const { return env.value("XDG_CONFIG_HOME") + "/Quillmap/QuillmapHost.conf"; }

    // The "ribbon tabs:" line the host prints.
    QString run(const QStringList& options = {})
    {
        const auto result =
            testsupport::runProcess(HOST_PATH, options + QStringList{"--screenshot", dir.filePath("host.png")}, env, 90000);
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
    // Every layout the settings file holds: the stored one, then those kept
    // aside. Read from a copy under a name of its own, so that no cached
    // reading of an earlier file of the same name and size answers.
    QList<QByteArray> layouts() const
    {
        QTemporaryFile copy(dir.filePath("copy-XXXXXX.conf"));
        if (!copy.open() || copy.write(testsupport::readFile(settingsFile())) < 0 || !copy.flush())
            return {};
        const QSettings settings(copy.fileName(), QSettings::IniFormat);
        QList<QByteArray> all{settings.value("stateRibbon").toByteArray()};
        for (const QVariant& kept : settings.value("stateRibbonKept").toList())
            all << kept.toMap().value("state").toByteArray();
        return all;
    }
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

// The stored layout with a group of the user's holding a command this
// ribbon no longer has: at start-up it is set aside and the default stored.
QByteArray unfitLayout(const QByteArray& state)
{
    QByteArray mine = state;
    const qsizetype end = mine.indexOf("</RibbonPage>");
    mine.insert(end, "<RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\" title=\"Mine\">"
                     "<RibbonAction nameId=\"Gone/Command\"/></RibbonGroup>");
    return mine;
}

TEST(HostRibbon, TheUsersLayoutOutlivesAKillAtEveryFileReplacementOfTheStart)
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    Host host;
    ASSERT_FALSE(host.run().isEmpty());
    const QByteArray mine = unfitLayout(host.state());
    ASSERT_TRUE(mine.contains("Gone/Command"));

    // The n-th rename(2) of the host, the call that replaces a file, is its
    // last; once the start has replaced the file, later kills meet only the
    // saves at exit.
    int killed = 0;
    for (int n = 1; n <= 12; ++n) {
        QFile::remove(host.settingsFile());
        host.setState(mine);
        const auto result = testsupport::runProcess(
            strace,
            {"-f", "-qq", "-o", "/dev/null", "-e", "trace=rename,renameat,renameat2", "-e",
             QString("inject=rename:signal=KILL:when=%1").arg(n), HOST_PATH, "--screenshot", host.dir.filePath("host.png")},
            host.env, 90000);
        ASSERT_TRUE(result.started);
        ASSERT_FALSE(result.timedOut);
        const QList<QByteArray> layouts = host.layouts();
        EXPECT_TRUE(layouts.contains(mine)) << "killed at rename " << n;
        if (!result.crashed && result.exitCode == 0)
            break;
        ++killed;
        if (layouts.value(0) != mine)
            break;
    }
    EXPECT_GE(killed, 2) << "the start's save replaces the file in more than one step";
}

TEST(HostRibbon, ASettingsLockThatCannotBeHadNeitherHangsTheHostNorChangesTheFile)
{
    testsupport::SmallDisk disk;
    struct Case {
        const char* name;
        QString configFolder;
        std::function<void(const QString& lock)> make;
    };
    QList<Case> cases{{"a dangling link at the lock's path", QString(),
                       [](const QString& lock) { ASSERT_TRUE(QFile::link(lock + ".nowhere", lock)); }}};
    if (disk.mounted())
        cases.append({"a lock left by a dead process on a full disk", disk.path() + "/config",
                      [&disk](const QString& lock) {
                          ASSERT_TRUE(testsupport::writeStaleLock(lock));
                          disk.fill();
                      }});
    else
        std::fprintf(stderr, "mounting a tmpfs is not permitted here: the full disk case is skipped\n");

    for (const Case& c : cases) {
        Host host(c.configFolder);
        ASSERT_FALSE(host.run().isEmpty()) << c.name;
        // A layout that does not fit: the start stores too, not only the exit.
        host.setState(unfitLayout(host.state()));
        const QByteArray old = testsupport::readFile(host.settingsFile());
        c.make(host.settingsFile() + ".lock");

        const auto result = testsupport::runProcess(HOST_PATH, {"--screenshot", host.dir.filePath("host.png")}, host.env, 40000);
        ASSERT_TRUE(result.started) << c.name;
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.exitCode, 0) << c.name << result.err.toStdString();
        EXPECT_EQ(testsupport::readFile(host.settingsFile()), old) << c.name;
        EXPECT_GE(QString::fromUtf8(result.err).count("Ribbon layout not stored"), 2) << c.name << ": start and exit say so";
    }
}

// A settings file kept in a repository of dotfiles and linked into the
// settings folder: the host's layout goes into the linked file, and the link
// stays a link.
TEST(HostRibbon, ALinkedSettingsFileGetsTheLayoutAndStaysALink)
{
    Host host;
    const QString real = host.dir.filePath("dotfiles/QuillmapHost.conf");
    {
        QSettings mine(real, QSettings::IniFormat);
        mine.setValue("Editor/font", "Mono 11");
        mine.sync();
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(host.settingsFile()).path()));
    ASSERT_TRUE(QFile::link(real, host.settingsFile()));

    const QString tabs = host.run();
    ASSERT_FALSE(tabs.isEmpty());
    EXPECT_TRUE(QFileInfo(host.settingsFile()).isSymLink()) << "the link stays a link";
    const QSettings linked(real, QSettings::IniFormat);
    EXPECT_TRUE(linked.value("stateRibbon").toByteArray().contains("<RibbonBar")) << "the linked file has the layout";
    EXPECT_EQ(linked.value("Editor/font").toString(), "Mono 11") << "and keeps the user's own keys";

    // The next run reads its layout through the link.
    host.setState(unfitLayout(linked.value("stateRibbon").toByteArray()));
    EXPECT_EQ(host.run(), tabs);
    EXPECT_TRUE(QFileInfo(host.settingsFile()).isSymLink());
    EXPECT_FALSE(host.layouts().value(0).contains("Gone/Command")) << "the default was stored through the link";
    EXPECT_TRUE(host.layouts().mid(1).value(0).contains("Gone/Command")) << "and the user's layout kept";
}

// A host left running: it shows its window until it is told to end with
// SIGTERM, which closes the window as its close button would.
struct RunningHost {
    QProcess process;
    QString tabs; // the "ribbon tabs:" line it printed

    RunningHost(const Host& host, const QString& language)
    {
        process.setProcessEnvironment(host.env);
        process.start(HOST_PATH, {"--ribbon-language", language});
    }
    ~RunningHost()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Waits until the window shows its ribbon, its layout read.
    bool shown()
    {
        QByteArray out;
        while (process.waitForReadyRead(60000)) {
            out += process.readAllStandardOutput();
            const qsizetype at = out.indexOf("ribbon tabs: ");
            if (at >= 0 && out.indexOf('\n', at) > at) {
                tabs = QString::fromUtf8(out.mid(at + 13, out.indexOf('\n', at) - at - 13));
                return true;
            }
        }
        return false;
    }
    bool closed()
    {
        process.terminate();
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
};

// The tabs a layout hides.
QStringList hiddenTabs(const QByteArray& layout)
{
    static const QRegularExpression page(QStringLiteral("<RibbonPage [^>]*title=\"([^\"]*)\"[^>]*visible=\"false\""));
    QStringList hidden;
    for (QRegularExpressionMatchIterator it = page.globalMatch(QString::fromUtf8(layout)); it.hasNext();)
        hidden << it.next().captured(1);
    return hidden;
}

// The default layout of a language with one tab hidden.
QByteArray layoutHiding(const QString& language, const QString& tab)
{
    Host made;
    const auto result = testsupport::runProcess(
        HOST_PATH, {"--ribbon-language", language, "--screenshot", made.dir.filePath("host.png")}, made.env, 90000);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    QString layout = QString::fromUtf8(made.state());
    const QRegularExpression page(QStringLiteral("(<RibbonPage [^>]*title=\"%1\"[^>]*visible=\")true\"")
                                      .arg(QRegularExpression::escape(tab)));
    EXPECT_TRUE(layout.contains(page)) << tab.toStdString();
    layout.replace(page, QStringLiteral("\\1false\""));
    return layout.toUtf8();
}

// Windows in two languages open at once, each with a layout of its own (one
// stored, one kept aside): whatever order they start and close in, both
// layouts are in the file afterwards, and the next window of each language
// shows its own (the two next windows open side by side: each host takes
// seconds to start on a busy machine, and the case has many).
TEST(HostRibbon, LayoutsOfTwoLanguagesOpenAtOnceBothSurvive)
{
    const QString review = QStringLiteral("\u00dcberpr\u00fcfen");
    const QByteArray english = layoutHiding("en", "Share");
    const QByteArray german = layoutHiding("de", review);
    ASSERT_EQ(hiddenTabs(english), QStringList{"Share"});
    ASSERT_EQ(hiddenTabs(german), QStringList{review});

    struct Case {
        const char* name;
        const char* starts; // languages, in the order their windows open
        const char* closes; // the order they close in, by index into starts
    };
    const Case cases[] = {
        {"German opens, English opens, English closes, German closes", "de en", "1 0"},
        {"German opens, English opens, German closes, English closes", "de en", "0 1"},
        {"English opens, German opens, German closes, English closes", "en de", "1 0"},
        {"English opens, German opens, English closes, German closes", "en de", "0 1"},
        {"English, German and English open, closed in the order they opened", "en de en", "0 1 2"},
        {"German, English and German open, closed in reverse", "de en de", "2 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(host.settingsFile()).path()));
        {
            QSettings settings(host.settingsFile(), QSettings::IniFormat);
            settings.setValue("stateRibbon", english);
            settings.setValue("stateRibbonKept", QVariantList{QVariantMap{{"state", german}}});
        }
        const QStringList languages = QString::fromLatin1(c.starts).split(' ');
        std::vector<std::unique_ptr<RunningHost>> windows;
        for (const QString& language : languages) {
            windows.push_back(std::make_unique<RunningHost>(host, language));
            ASSERT_TRUE(windows.back()->shown()) << language.toStdString();
            const QString own = language == "en" ? QStringLiteral("Share") : review;
            EXPECT_FALSE(windows.back()->tabs.contains(own))
                << language.toStdString() << " shows its own layout: " << windows.back()->tabs.toStdString();
        }
        for (const QString& index : QString::fromLatin1(c.closes).split(' '))
            EXPECT_TRUE(windows.at(index.toInt())->closed()) << "window " << index.toStdString();

        QList<QStringList> hidden;
        for (const QByteArray& layout : host.layouts())
            hidden << hiddenTabs(layout);
        EXPECT_TRUE(hidden.contains(QStringList{"Share"})) << "the English layout";
        EXPECT_TRUE(hidden.contains(QStringList{review})) << "the German layout";
        EXPECT_EQ(host.layouts().size(), 2) << "nothing else is kept";

        RunningHost nextEnglish(host, "en");
        RunningHost nextGerman(host, "de");
        ASSERT_TRUE(nextEnglish.shown());
        ASSERT_TRUE(nextGerman.shown());
        EXPECT_FALSE(nextEnglish.tabs.contains("Share")) << nextEnglish.tabs.toStdString();
        EXPECT_FALSE(nextGerman.tabs.contains(review)) << nextGerman.tabs.toStdString();
    }
}

// Two windows of one language in two processes: one stores a layout of the
// user's (here, as its save would), and the other, which changed nothing,
// closes last: the user's layout stays, and the next window shows it.
TEST(HostRibbon, AWindowThatChangedNothingLeavesANewerLayoutOfItsLanguageAlone)
{
    const QByteArray hidingShare = layoutHiding("en", "Share");
    Host host;
    ASSERT_FALSE(host.run().isEmpty());
    RunningHost window(host, "en");
    ASSERT_TRUE(window.shown());
    ASSERT_TRUE(window.tabs.contains("Share"));
    host.setState(hidingShare);
    ASSERT_TRUE(window.closed());
    EXPECT_EQ(hiddenTabs(host.layouts().value(0)), QStringList{"Share"});
    EXPECT_FALSE(host.run().contains("Share"));
}

// As above, with a German window open too when the user's English layout is
// stored: it sets the English layout aside, and in whichever order the two
// windows then close, the English one, which changed nothing, does not put
// its older layout in place of the user's: the next English window shows
// the user's layout.
TEST(HostRibbon, AWindowThatChangedNothingLeavesANewerLayoutOfItsLanguageSetAsideAlone)
{
    const QByteArray hidingShare = layoutHiding("en", "Share");
    for (const bool englishClosesFirst : {false, true}) {
        SCOPED_TRACE(englishClosesFirst ? "English closes first" : "German closes first");
        Host host;
        ASSERT_FALSE(host.run({"--ribbon-language", "en"}).isEmpty());
        RunningHost english(host, "en");
        ASSERT_TRUE(english.shown());
        ASSERT_TRUE(english.tabs.contains("Share"));
        host.setState(hidingShare);
        RunningHost german(host, "de");
        ASSERT_TRUE(german.shown());
        ASSERT_TRUE(englishClosesFirst ? english.closed() && german.closed() : german.closed() && english.closed());

        QList<QStringList> hidden;
        for (const QByteArray& layout : host.layouts())
            hidden << hiddenTabs(layout);
        EXPECT_TRUE(hidden.contains(QStringList{"Share"})) << "the user's layout is in the file";
        EXPECT_FALSE(host.run({"--ribbon-language", "en"}).contains("Share")) << "and the next English window shows it";
    }
}

constexpr uid_t unprivileged = 65534;

// Why the tests cannot run a program as another user here; empty when they can.
QString whyNoOtherUser(const QString& setpriv)
{
    if (::geteuid() != 0)
        return "switching to another user needs root";
    if (setpriv.isEmpty())
        return "setpriv is not installed";
    const auto probe = testsupport::runProcess(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "true"});
    if (!probe.started || probe.exitCode != 0)
        return "setpriv cannot switch user here: " + QString::fromUtf8(probe.err);
    // A build tree in a private folder keeps the other user from the host.
    const auto host =
        testsupport::runProcess(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", HOST_PATH, "--help"});
    if (!host.started || host.exitCode != 0)
        return "uid 65534 cannot run the host from this build tree (a folder it cannot reach): "
            + QString::fromUtf8(host.err);
    return QString();
}

// A settings file that its owner made read-only (0444) in a folder the owner
// may write: the host, run as that user, leaves it alone and says so at the
// start and at exit, as QSettings would refuse to write it.
TEST(HostRibbon, AReadOnlySettingsFileOfTheUserIsLeftAloneAndTheHostSaysSo)
{
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const QString why = whyNoOtherUser(setpriv);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    Host host;
    // The user's home inside the test's folder, theirs alone.
    QFile::setPermissions(host.dir.path(), QFile::permissions(host.dir.path()) | QFile::ExeOther);
    const QString home = host.dir.filePath("user");
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), unprivileged, unprivileged), 0);
    host.env.insert("HOME", home);
    host.env.insert("XDG_CONFIG_HOME", home + "/config");
    host.env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    const auto runAsUser = [&] {
        return testsupport::runProcess(setpriv,
                                       {"--reuid=65534", "--regid=65534", "--clear-groups", HOST_PATH, "--screenshot",
                                        home + "/host.png"},
                                       host.env, 90000, home);
    };

    // The user's first run writes the file; then a layout that no longer
    // fits goes into it in place, so that the start stores too, and the
    // user makes it read-only.
    const auto first = runAsUser();
    ASSERT_TRUE(first.started);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QString file = host.settingsFile();
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    ASSERT_EQ(before.st_uid, unprivileged) << "the user's run made the file";
    {
        QTemporaryFile copy(host.dir.filePath("copy-XXXXXX.conf"));
        ASSERT_TRUE(copy.open());
        ASSERT_TRUE(copy.write(testsupport::readFile(file)) > 0 && copy.flush());
        {
            QSettings edit(copy.fileName(), QSettings::IniFormat);
            edit.setValue("stateRibbon", unfitLayout(edit.value("stateRibbon").toByteArray()));
        }
        QFile inPlace(file);
        ASSERT_TRUE(inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(inPlace.write(testsupport::readFile(copy.fileName())) > 0);
    }
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray old = testsupport::readFile(file);
    ASSERT_TRUE(old.contains("Gone/Command"));
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);

    const auto result = runAsUser();
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(testsupport::readFile(file) == old) << "the file is as the user left it";
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_mode & 0777, 0444u);
    EXPECT_EQ(after.st_uid, unprivileged);
    const QString err = QString::fromUtf8(result.err);
    EXPECT_GE(err.count(QRegularExpression("Ribbon layout not stored in \"[^\"]*QuillmapHost.conf\": it cannot be written")), 2)
        << "start and exit say so: " << err.toStdString();
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).filter(".store-").size(), 0);
}

} // namespace
