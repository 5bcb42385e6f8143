#include "cocoa/preferences.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        cocoa::Preferences::setFolder(folder.path());
    }
    void TearDown() override { cocoa::Preferences::setFolder({}); }

    QTemporaryDir folder;
};

TEST_F(PreferencesTest, ValuesComeBackWithTheirTypeFromTheFile)
{
    const QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC);
    const std::vector<std::pair<QString, QVariant>> values = {
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), 42},
        {QStringLiteral("big"), QVariant::fromValue(qlonglong(9007199254740993LL))},
        {QStringLiteral("ratio"), 2.5},
        {QStringLiteral("name"), QStringLiteral("Ünïcode \"quoted\"")},
        {QStringLiteral("date"), when},
        {QStringLiteral("bytes"), QByteArray("\0\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList {1, QStringLiteral("two"), false}},
        {QStringLiteral("map"), QVariantMap {{QStringLiteral("k"), 3.0}}},
    };
    cocoa::Preferences writer(QStringLiteral("app.one"));
    for (const auto& [key, value] : values)
        ASSERT_TRUE(writer.setValue(key, value)) << key.toStdString();

    // Another store of the same id reads the file, as the next run would.
    const cocoa::Preferences reader(QStringLiteral("app.one"));
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        const QVariant back = reader.value(key);
        EXPECT_EQ(back.typeId(), value.typeId());
        EXPECT_EQ(back, value);
    }
    EXPECT_EQ(reader.keys().size(), int(values.size()));
    EXPECT_EQ(QFileInfo(reader.filePath()).absolutePath(), QDir(folder.path()).absolutePath());
}

TEST_F(PreferencesTest, RemoveContainsAndSeparateApplications)
{
    cocoa::Preferences one(QStringLiteral("app.one"));
    cocoa::Preferences two(QStringLiteral("app.two"));
    ASSERT_TRUE(one.setValue(QStringLiteral("TotalLaunchCount"), 3));
    EXPECT_TRUE(one.contains(QStringLiteral("TotalLaunchCount")));
    EXPECT_FALSE(two.contains(QStringLiteral("TotalLaunchCount")));
    EXPECT_NE(one.filePath(), two.filePath());

    EXPECT_TRUE(one.remove(QStringLiteral("TotalLaunchCount")));
    EXPECT_FALSE(one.contains(QStringLiteral("TotalLaunchCount")));
    EXPECT_TRUE(one.remove(QStringLiteral("never-set")));
    EXPECT_EQ(one.integerValue(QStringLiteral("absent")), 0);
    EXPECT_TRUE(one.stringValue(QStringLiteral("absent")).isNull());
    EXPECT_FALSE(one.boolValue(QStringLiteral("absent")));

    ASSERT_TRUE(one.setValue(QStringLiteral("k"), 1));
    ASSERT_TRUE(one.setValue(QStringLiteral("k"), QVariant()));
    EXPECT_FALSE(one.contains(QStringLiteral("k"))) << "an invalid value removes";
}

TEST_F(PreferencesTest, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    cocoa::Preferences prefs(QStringLiteral("app.broken"));
    ASSERT_TRUE(testsupport::writeFile(prefs.filePath(), "{ not json"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("x")));
    ASSERT_TRUE(prefs.setValue(QStringLiteral("x"), 1));
    EXPECT_EQ(testsupport::readFile(prefs.filePath() + QStringLiteral(".unreadable")), "{ not json");
    EXPECT_EQ(prefs.value(QStringLiteral("x")), QVariant(1));
}

TEST_F(PreferencesTest, ApplicationIdNamesAFileInsideTheFolder)
{
    cocoa::Preferences prefs(QStringLiteral("../escape/app"));
    EXPECT_EQ(QFileInfo(prefs.filePath()).absolutePath(), QDir(folder.path()).absolutePath());

    cocoa::Preferences::setCurrentApplicationId(QStringLiteral("chosen.id"));
    EXPECT_EQ(cocoa::Preferences().applicationId(), QStringLiteral("chosen.id"));
    cocoa::Preferences::setCurrentApplicationId({});
}

TEST_F(PreferencesTest, AFailedWriteReportsFalse)
{
    // A file where the folder should be: nothing can be written below it.
    ASSERT_TRUE(testsupport::writeFile(folder.filePath(QStringLiteral("blocked")), "x"));
    cocoa::Preferences::setFolder(folder.filePath(QStringLiteral("blocked")));
    EXPECT_FALSE(cocoa::Preferences(QStringLiteral("app")).setValue(QStringLiteral("k"), 1));
}

} // namespace
