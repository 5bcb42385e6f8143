// Saving keys of the application's settings file: one replacement of the
// whole file, read back by QSettings as before, written as QSettings writes
// it (through a link to the file, in the application's settings format); a
// lock that cannot be had (left by a dead process on a full disk, left empty,
// a dangling link) makes the save give up within its bound, say so once, and
// leave the file as it was.
#include <gtest/gtest.h>

#include "Customization/CvqSettingsStore.h"
#include "ribbontestsupport.h"
#include "testsupport.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

using Quillmap::CvqSettingsStore;

// A generous bound for a save that gives up; the store tries the lock for
// lockTimeout, so this is no speed target.
constexpr qint64 giveUpBoundMs = 20'000;

// Every file beside the settings file.
QStringList filesBeside(const QString& file)
{
    return QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The application's settings live in folder while it lives.
class SettingsFolder {
public:
    explicit SettingsFolder(const QString& folder)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~SettingsFolder()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ribbontest::isolateSettings());
    }
    QString file() const { return QSettings().fileName(); }
};

// An old file written by QSettings, as the host and earlier runs leave it.
QByteArray writeOldFile()
{
    {
        QSettings settings;
        settings.setValue("stateRibbon", QByteArray("<RibbonBar>mine</RibbonBar>"));
        settings.setValue("Other/list", QVariantList{1, "two", QVariantMap{{"three", 3}}});
        settings.sync();
    }
    return readAll(QSettings().fileName());
}

TEST(SettingsStore, KeysChangeInOneReplacementAndReadBackAsBefore)
{
    QTemporaryDir folder;
    SettingsFolder settings(folder.path());
    writeOldFile();
    QFile::setPermissions(settings.file(), QFile::ReadOwner | QFile::WriteOwner);
    // A scratch file of ours that a killed save left long ago.
    const QString stale = settings.file() + ".store-AbCdEf";
    QFile leftover(stale);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
    leftover.close();

    // A lock a dead process left, with room to clear it, does not stop the save.
    ASSERT_TRUE(testsupport::writeStaleLock(settings.file() + ".lock"));

    ASSERT_TRUE(CvqSettingsStore::store({{"stateRibbon", QByteArray("<RibbonBar>new</RibbonBar>")},
                                         {"stateRibbonKept", QVariantList{QVariantMap{{"state", QByteArray("x")}}}}}));
    QSettings read;
    EXPECT_EQ(read.value("stateRibbon").toByteArray(), "<RibbonBar>new</RibbonBar>");
    EXPECT_EQ(read.value("stateRibbonKept").toList().value(0).toMap().value("state").toByteArray(), "x");
    EXPECT_EQ(read.value("Other/list"), (QVariantList{1, "two", QVariantMap{{"three", 3}}})) << "other keys stay";
    EXPECT_EQ(QFile::permissions(settings.file()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(filesBeside(settings.file()).join(' ').toStdString(), QFileInfo(settings.file()).fileName().toStdString())
        << "no lock, scratch or stale leftover remains";

    // Saves in quick succession of values of one size: each is what this
    // process reads next, and a key removed is gone.
    for (const char* value : {"<RibbonBar>one</RibbonBar>", "<RibbonBar>two</RibbonBar>", "<RibbonBar>six</RibbonBar>"}) {
        ASSERT_TRUE(CvqSettingsStore::store({{"stateRibbon", QByteArray(value)}}));
        EXPECT_EQ(QSettings().value("stateRibbon").toByteArray(), value);
    }
    ASSERT_TRUE(CvqSettingsStore::store({{"stateRibbonKept", QVariant()}}));
    EXPECT_FALSE(QSettings().contains("stateRibbonKept"));

    // A file with a line QSettings cannot parse is still saved to, as
    // QSettings itself would.
    QFile broken(settings.file());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("[Broken\nkey=1\n");
    broken.close();
    EXPECT_TRUE(CvqSettingsStore::store({{"stateRibbon", QByteArray("<RibbonBar>kept</RibbonBar>")}}));
    EXPECT_EQ(QSettings().value("stateRibbon").toByteArray(), "<RibbonBar>kept</RibbonBar>");
}

struct LockCase {
    const char* name;
    std::function<void(const QString& lockPath)> make;
};

// Each case: the save gives up within the bound, says so in one line, and
// the old file is byte for byte what it was.
void expectGivesUp(const QString& file, const QByteArray& old, const LockCase& c)
{
    ribbontest::WarningCapture warnings;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(CvqSettingsStore::store({{"stateRibbon", QByteArray("<RibbonBar>lost</RibbonBar>")}})) << c.name;
    EXPECT_LT(timer.elapsed(), giveUpBoundMs) << c.name;
    EXPECT_EQ(warnings.matching({"Ribbon layout not stored", file}).size(), 1) << c.name;
    EXPECT_EQ(warnings.lines().size(), 1) << warnings.lines().join('\n').toStdString();
    EXPECT_EQ(readAll(file), old) << c.name;
}

TEST(SettingsStore, AnEmptyLockOrADanglingLinkMakesTheSaveGiveUpWithinItsBound)
{
    const QList<LockCase> cases{
        {"an empty lock file left by a kill",
         [](const QString& lock) {
             QFile file(lock);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }},
        {"a dangling link at the lock's path",
         [](const QString& lock) { ASSERT_TRUE(QFile::link(lock + ".nowhere", lock)); }},
    };
    for (const LockCase& c : cases) {
        QTemporaryDir folder;
        SettingsFolder settings(folder.path());
        const QByteArray old = writeOldFile();
        const QString lock = settings.file() + ".lock";
        c.make(lock);
        expectGivesUp(settings.file(), old, c);
        EXPECT_FALSE(QFileInfo::exists(lock + ".nowhere")) << "nothing made through the link";
        EXPECT_EQ(filesBeside(settings.file()).filter(".store-").size(), 0);
    }
}

TEST(SettingsStore, ALockLeftByADeadProcessOnAFullDiskMakesTheSaveGiveUpWithinItsBound)
{
    testsupport::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    QByteArray old;
    QString file;
    {
        SettingsFolder settings(disk.path());
        file = settings.file();
        old = writeOldFile();
        ASSERT_FALSE(old.isEmpty());
        ASSERT_TRUE(testsupport::writeStaleLock(file + ".lock"));
        disk.fill();
        expectGivesUp(file, old, {"a stale lock on a full disk", {}});
        EXPECT_EQ(filesBeside(file).filter(".store-").size(), 0);
    }
}

// A settings file that lives elsewhere (in a repository of dotfiles) and is
// linked into the settings folder: the save writes the file the link points
// to, and the link stays a link.
TEST(SettingsStore, ALinkedSettingsFileIsWrittenThroughTheLink)
{
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "a relative link" : "an absolute link");
        QTemporaryDir folder;
        SettingsFolder settings(folder.path() + "/config");
        writeOldFile();
        const QString repository = folder.filePath("dotfiles");
        ASSERT_TRUE(QDir().mkpath(repository));
        const QString real = repository + "/" + QFileInfo(settings.file()).fileName();
        ASSERT_TRUE(QFile::rename(settings.file(), real));
        const QString linkTarget = relative ? QDir(QFileInfo(settings.file()).path()).relativeFilePath(real) : real;
        ASSERT_TRUE(QFile::link(linkTarget, settings.file()));
        QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);

        ASSERT_TRUE(CvqSettingsStore::store({{"stateRibbon", QByteArray("<RibbonBar>new</RibbonBar>")}}));
        const QFileInfo link(settings.file());
        EXPECT_TRUE(link.isSymLink()) << "the link stays a link";
        EXPECT_EQ(link.symLinkTarget().toStdString(), QFileInfo(real).absoluteFilePath().toStdString());
        const QSettings read(real, QSettings::IniFormat);
        EXPECT_EQ(read.value("stateRibbon").toByteArray().toStdString(), "<RibbonBar>new</RibbonBar>") << "the linked file has the layout";
        EXPECT_EQ(read.value("Other/list"), (QVariantList{1, "two", QVariantMap{{"three", 3}}})) << "other keys stay";
        EXPECT_EQ(QFile::permissions(real) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions())
            << "the linked file keeps its permissions";
        EXPECT_EQ(QSettings().value("stateRibbon").toByteArray(), "<RibbonBar>new</RibbonBar>");
        EXPECT_EQ(QDir(repository).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  QFileInfo(real).fileName().toStdString())
            << "nothing left beside the linked file";
        EXPECT_EQ(filesBeside(settings.file()).join(' ').toStdString(), QFileInfo(settings.file()).fileName().toStdString())
            << "nothing left beside the link";
    }
}

// A settings format of the application's own: the map as a QDataStream.
bool readStreamed(QIODevice& device, QSettings::SettingsMap& map)
{
    QDataStream in(&device);
    in >> map;
    return in.status() == QDataStream::Ok;
}

bool writeStreamed(QIODevice& device, const QSettings::SettingsMap& map)
{
    QDataStream out(&device);
    out << map;
    return out.status() == QDataStream::Ok;
}

// The application's settings are in a format of its own while it lives.
class OwnSettingsFormat {
public:
    explicit OwnSettingsFormat(const QString& folder)
        : m_format(QSettings::registerFormat("streamed", readStreamed, writeStreamed))
    {
        ribbontest::isolateSettings(); // names the organisation
        QSettings::setPath(m_format, QSettings::UserScope, folder);
        QSettings::setDefaultFormat(m_format);
    }
    ~OwnSettingsFormat() { QSettings::setDefaultFormat(QSettings::NativeFormat); }
    QSettings::Format format() const { return m_format; }

private:
    QSettings::Format m_format;
};

TEST(SettingsStore, TheFileKeepsTheApplicationsSettingsFormat)
{
    QTemporaryDir folder;
    OwnSettingsFormat own(folder.path());
    ASSERT_EQ(QSettings().format(), own.format());
    const QString file = QSettings().fileName();
    ASSERT_TRUE(file.endsWith(".streamed")) << file.toStdString();
    writeOldFile();
    ASSERT_TRUE(readAll(file).size() > 0);

    ASSERT_TRUE(CvqSettingsStore::store({{"stateRibbon", QByteArray("<RibbonBar>new</RibbonBar>")}}));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QSettings::SettingsMap map;
    EXPECT_TRUE(readStreamed(written, map)) << "the file is in the application's format: " << readAll(file).left(40).toStdString();
    EXPECT_EQ(map.value("stateRibbon").toByteArray().toStdString(), "<RibbonBar>new</RibbonBar>");
    EXPECT_EQ(map.value("Other/list"), (QVariantList{1, "two", QVariantMap{{"three", 3}}})) << "other keys stay";
    const QSettings read;
    EXPECT_EQ(read.status(), QSettings::NoError);
    EXPECT_EQ(read.value("stateRibbon").toByteArray(), "<RibbonBar>new</RibbonBar>");
}

// An update decides on the file as another process left it, even where this
// process's QSettings still holds an earlier reading (same size, same time):
// it writes only the keys the change returns, and nothing when it returns none.
TEST(SettingsStore, AnUpdateDecidesOnTheFileAsAnotherProcessLeftIt)
{
    QTemporaryDir folder;
    SettingsFolder settings(folder.path());
    const QByteArray old = writeOldFile();
    ASSERT_EQ(QSettings().value("stateRibbon").toByteArray(), "<RibbonBar>mine</RibbonBar>");
    const QDateTime time = QFileInfo(settings.file()).lastModified();
    // Another process's save: same length, same modification time.
    QByteArray theirs = old;
    theirs.replace("mine", "ours");
    ASSERT_TRUE(testsupport::writeFile(settings.file(), theirs));
    {
        QFile file(settings.file());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    int calls = 0;
    EXPECT_TRUE(CvqSettingsStore::update([&](const QSettings& current) {
        ++calls;
        EXPECT_EQ(current.value("stateRibbon").toByteArray(), "<RibbonBar>ours</RibbonBar>");
        return CvqSettingsStore::Values{};
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readAll(settings.file()), theirs) << "nothing to store: the file is untouched";
    EXPECT_EQ(filesBeside(settings.file()), QStringList{QFileInfo(settings.file()).fileName()});

    EXPECT_TRUE(CvqSettingsStore::update([&](const QSettings& current) {
        ++calls;
        return CvqSettingsStore::Values{{"Kept", current.value("stateRibbon")}};
    }));
    EXPECT_EQ(calls, 2);
    const QSettings read;
    EXPECT_EQ(read.value("Kept").toByteArray(), "<RibbonBar>ours</RibbonBar>");
    EXPECT_EQ(read.value("stateRibbon").toByteArray(), "<RibbonBar>ours</RibbonBar>") << "their key is kept";
    EXPECT_EQ(read.value("Other/list").toList().size(), 3);
}

// A save that gives up still lets the change decide, once, on what the
// application reads, and stores nothing.
TEST(SettingsStore, AnUpdateThatCannotHaveTheLockStillDecidesOnceAndStoresNothing)
{
    QTemporaryDir folder;
    SettingsFolder settings(folder.path());
    const QByteArray old = writeOldFile();
    ASSERT_TRUE(QFile::link(settings.file() + ".nowhere", settings.file() + ".lock"));
    int calls = 0;
    EXPECT_FALSE(CvqSettingsStore::update([&](const QSettings& current) {
        ++calls;
        EXPECT_EQ(current.value("stateRibbon").toByteArray(), "<RibbonBar>mine</RibbonBar>");
        return CvqSettingsStore::Values{{"stateRibbon", QByteArray("changed")}};
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(readAll(settings.file()), old);
}

} // namespace
