#include <gtest/gtest.h>

#include "CvqDescriptionPrefetch.h"

#include "OvqDataParserUtilities.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <cocoa/bundle.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QThread>

namespace {

using Quillmap::CvqDescriptionPrefetch;
using ribbontest::WarningCapture;

const QString kRoot = QStringLiteral("QtitanRibbonToolbarConfig");
const QString kRealBundle = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck");

// What the ribbon build asks for, in its order: the root, each page it
// names, the root again.
QStringList buildOrder()
{
    QStringList names{kRoot};
    for (const QVariant& page : OvqDataParserUtilities::readPlistData(kRoot, nullptr, nullptr).value(pagesKey).toList())
        names << page.toString();
    return names << kRoot;
}

struct Reads {
    QList<QVariantMap> results;
    QList<QStringList> warnings; // what each read logged, while it ran
};

// loadPlistData of every name in order, with the warnings they logged.
Reads load(const QStringList& names)
{
    WarningCapture capture;
    Reads reads;
    qsizetype logged = 0;
    for (const QString& name : names) {
        reads.results << OvqDataParserUtilities::loadPlistData(name);
        reads.warnings << capture.lines().mid(logged);
        logged = capture.lines().size();
    }
    return reads;
}

// Threads of the process that read descriptions ahead (named so by the
// reader). A joined thread may still be listed for a moment while it
// unwinds: asked again for up to two seconds.
int readerThreads()
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int count = 0;
        for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(QString("/proc/self/task/%1/comm").arg(task));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("ribbon descr"))
                ++count;
        }
        if (count == 0 || clock.elapsed() > 2000)
            return count;
        QThread::msleep(5);
    }
}

void expectSame(const Reads& ahead, const Reads& serial, const char* what)
{
    ASSERT_EQ(ahead.results.size(), serial.results.size()) << what;
    for (qsizetype i = 0; i < serial.results.size(); ++i)
        EXPECT_EQ(ahead.results.at(i), serial.results.at(i)) << what << ": read " << i;
    EXPECT_EQ(ahead.warnings, serial.warnings) << what;
}

// A fixture bundle whose root names sound, broken and missing pages.
class Prefetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QVariantMap sound{{"identifier", "ID_PAGE"},
                                {"title", "Page"},
                                {"Groups", QVariantList{QVariantMap{
                                               {"identifier", "ID_GROUP"},
                                               {"GroupItems", QVariantList{QVariantMap{{"title", "a"}, {"tag", 3}}}}}}}};
        // Two elements the check removes, each with its own warning.
        const QVariantMap checked{{"identifier", "ID_CHECKED"},
                                  {"Groups", QVariantList{QVariantMap{
                                                 {"GroupItems", QVariantList{QVariantMap{{"title", "b"}, {"tag", "seven"}},
                                                                             QVariantMap{{"type", "CONTROL"},
                                                                                         {"identifier", "ID_OTHER"}}}}}}}};
        bundle.addPlist("Sound", sound);
        bundle.addPlist("Checked", checked);
        bundle.addPlist("List", QVariantList{1, 2});
        QFile broken(bundle.filePath("Broken.plist"));
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("<plist><dict><key>a</key>");
        broken.close();
        // A string with a NUL: the property-list reader's own warning.
        QFile nul(bundle.filePath("Nul.plist"));
        EXPECT_TRUE(nul.open(QIODevice::WriteOnly));
        nul.write(QByteArray("<plist><dict><key>title</key><string>a\0b</string></dict></plist>", 63));
        nul.close();
        bundle.addPlist(kRoot, QVariantMap{{"menuItemHeight", 22},
                                           {"Pages", QVariantList{"Sound", "Checked", "Missing", "Broken", "List",
                                                                  "Nul", "Sound", 7}}});
        bundle.reload();
    }

    ribbontest::FixtureBundle bundle;
};

TEST_F(Prefetch, ResultsAndWarningsAreThoseOfReadingInTurn)
{
    const QStringList names = buildOrder();
    ASSERT_EQ(names.size(), 10);
    const Reads serial = load(names);
    qsizetype warnings = 0;
    for (const QStringList& lines : serial.warnings)
        warnings += lines.size();
    EXPECT_EQ(warnings, 7);

    // One worker and several; asked in the build's order, backwards, and
    // some names twice or never.
    QStringList backwards = names;
    std::reverse(backwards.begin(), backwards.end());
    for (int workers : {1, 3}) {
        {
            const CvqDescriptionPrefetch prefetch(kRoot, nullptr, workers);
            expectSame(load(names), serial, "in order");
        }
        {
            const CvqDescriptionPrefetch prefetch(kRoot, nullptr, workers);
            expectSame(load(backwards), load(backwards), "backwards, then read in turn");
        }
        {
            const CvqDescriptionPrefetch prefetch(kRoot, nullptr, workers);
            const QStringList some{"Checked", "Checked", "Checked", "Nowhere", kRoot};
            expectSame(load(some), load(some), "a few");
        }
    }
}

TEST_F(Prefetch, TheRealBundleReadsTheSame)
{
    cocoa::Bundle::registerBundle(bundleIdentifier, kRealBundle);
    const QStringList names = buildOrder();
    ASSERT_GT(names.size(), 5);
    const Reads serial = load(names);
    const CvqDescriptionPrefetch prefetch(kRoot);
    expectSame(load(names), serial, "real bundle");
    bundle.reload();
}

TEST_F(Prefetch, AResultWhosePathChangedIsReadAgain)
{
    const CvqDescriptionPrefetch prefetch(kRoot, nullptr, 1);
    ASSERT_EQ(OvqDataParserUtilities::loadPlistData(kRoot).value("menuItemHeight").toInt(), 22);
    // Another folder is the bundle now: its files count, not what was read ahead.
    ribbontest::FixtureBundle other;
    other.addPlist("Sound", QVariantMap{{"identifier", "ID_OTHER"}});
    other.reload();
    EXPECT_EQ(OvqDataParserUtilities::loadPlistData("Sound").value("identifier").toString(), "ID_OTHER");
}

TEST_F(Prefetch, EndsCleanlyWhileReadingAndLeavesNothingBehind)
{
    // Enough work that the threads are still reading when it ends.
    QVariantList pages;
    QVariantList items;
    for (int i = 0; i < 400; ++i)
        items << QVariantMap{{"title", QString("item %1").arg(i)}, {"tag", i}, {"menu", QVariantList{QVariantMap{{"title", "x"}}}}};
    for (int i = 0; i < 40; ++i) {
        bundle.addPlist(QString("Big%1").arg(i), QVariantMap{{"Groups", QVariantList{QVariantMap{{"GroupItems", items}}}}});
        pages << QString("Big%1").arg(i);
    }
    bundle.addPlist(kRoot, QVariantMap{{"Pages", pages}});
    bundle.reload();
    for (int taken : {0, 1, 3}) {
        WarningCapture capture;
        {
            const CvqDescriptionPrefetch prefetch(kRoot, nullptr, 3);
            for (int i = 0; i < taken; ++i)
                OvqDataParserUtilities::loadPlistData(i == 0 ? kRoot : pages.at(i - 1).toString());
        }
        EXPECT_TRUE(capture.lines().isEmpty());
        EXPECT_EQ(readerThreads(), 0) << taken;
    }
    // Gone: a file written now is what the next read gives.
    bundle.addPlist("Big0", QVariantMap{{"identifier", "ID_NEW"}});
    EXPECT_EQ(OvqDataParserUtilities::loadPlistData("Big0").value("identifier").toString(), "ID_NEW");
    EXPECT_FALSE(CvqDescriptionPrefetch::take("Big1").has_value());
}

TEST_F(Prefetch, AFileChangedSinceItWasReadIsReadAgain)
{
    const CvqDescriptionPrefetch prefetch(kRoot, nullptr, 1);
    ASSERT_EQ(OvqDataParserUtilities::loadPlistData(kRoot).value("menuItemHeight").toInt(), 22);
    // Read ahead by now (taking the root waits for nothing else; wait for the page).
    QThread::msleep(50);
    bundle.addPlist("Sound", QVariantMap{{"identifier", "ID_CHANGED"}});
    EXPECT_EQ(OvqDataParserUtilities::loadPlistData("Sound").value("identifier").toString(), "ID_CHANGED");
}

TEST_F(Prefetch, ServesOnlyTheTurnOfTheEventLoopThatMadeIt)
{
    const CvqDescriptionPrefetch prefetch(kRoot, nullptr, 1);
    ASSERT_EQ(OvqDataParserUtilities::loadPlistData(kRoot).value("menuItemHeight").toInt(), 22);
    QCoreApplication::processEvents();
    EXPECT_FALSE(CvqDescriptionPrefetch::take("Sound").has_value());
    EXPECT_EQ(readerThreads(), 0);
}

// Once the files are read, a worker loads the image-format plug-ins; Qt's
// loader hands their instances to the main thread, where images are read.
TEST_F(Prefetch, ImageFormatPluginsLoadedAheadBelongToTheMainThread)
{
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats");
    const auto mapped = [&folder] {
        QFile maps("/proc/self/maps");
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(folder.path()));
    };
    {
        const CvqDescriptionPrefetch prefetch(kRoot, nullptr, 1);
        for (const QString& name : buildOrder())
            OvqDataParserUtilities::loadPlistData(name);
        QElapsedTimer clock;
        clock.start();
        while (!mapped() && clock.elapsed() < 5000)
            QThread::msleep(5);
    }
    ASSERT_TRUE(mapped());
    int loaded = 0;
    for (const QString& file : folder.entryList(QDir::Files)) {
        QPluginLoader plugin(folder.filePath(file));
        if (!plugin.isLoaded())
            continue;
        ++loaded;
        ASSERT_NE(plugin.instance(), nullptr) << file.toStdString();
        EXPECT_EQ(plugin.instance()->thread(), QCoreApplication::instance()->thread()) << file.toStdString();
    }
    EXPECT_GT(loaded, 0);
}

TEST_F(Prefetch, AControllerGoneWhileReadingLeavesNoReaderBehind)
{
    cocoa::Bundle::registerBundle(bundleIdentifier, kRealBundle);
    ribbontest::isolateSettings();
    // Gone at once, while the files are read; then one that builds its ribbon.
    for (bool build : {false, true}) {
        {
            QtitanRibbonViewController controller;
            ribbontest::FakeHost host(&controller);
            if (build) {
                controller.setupRibbonControls();
                ASSERT_NE(controller.ribbonBar(), nullptr);
                EXPECT_GT(controller.ribbonBar()->pageCount(), 5);
            }
        }
        EXPECT_EQ(readerThreads(), 0) << build;
        EXPECT_FALSE(CvqDescriptionPrefetch::take(kRoot).has_value()) << build;
    }
    ribbontest::clearRibbonSettings();
    bundle.reload();
}

} // namespace
