// The SDK log on a disk that fills up: a line the full disk cut short never
// runs into the next, and once there is room again the lines are whole. The
// disk is a 64 KiB tmpfs (root only; the test skips where none can be
// mounted), of which a room file takes 16 KiB until the probe removes it.
#include <gtest/gtest.h>

#include "probeenvironment.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class MerxaLoggerFullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << "no 64 KiB tmpfs can be mounted here (that needs root or CAP_SYS_ADMIN)";
        ASSERT_TRUE(home.isValid());
        // The user's own Documents folder, not a shared one (a tmpfs root is 1777).
        ASSERT_EQ(::chmod(QFile::encodeName(disk.path()).constData(), 0700), 0);
        ASSERT_TRUE(testsupport::writeFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")),
                                           "XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(disk.path()) + "\"\n"));
        logPath = QDir(disk.path()).filePath(QStringLiteral("MERXA-LOG.log"));
        roomPath = QDir(disk.path()).filePath(QStringLiteral("room"));
    }

    testsupport::ProcessResult probe(const QStringList& args)
    {
        return testsupport::runProcess(QStringLiteral(LOGGER_PROBE_PATH), args, probeenvironment::inHome(home.path()),
                                       probeenvironment::kHangMs);
    }

    testsupport::SmallDisk disk;
    QTemporaryDir home;
    QString logPath;
    QString roomPath;
};

// Whatever the full disk cut, the file holds whole lines and at most one cut
// line, each on a line of its own, and the lines logged once there is room
// again are all there. The probe logs more lines than fit, then one more
// that waits until room is made, then 20 more.
TEST_F(MerxaLoggerFullDiskTest, ALineCutShortByAFullDiskIsNotJoinedToTheNext)
{
    struct Case {
        const char* what;
        int length;       // of each line, newline included
        int longLength;   // of the fourth line, 0 when it is as long as the others
        bool cut;         // whether the full disk cuts a line
    };
    const Case cases[] = {
        {"the disk fills inside a line", 200, 0, true},
        {"the disk fills where a line ends (48 KiB of 256-byte lines)", 256, 0, false},
        {"a line longer than the whole disk", 200, 100000, true},
    };
    const QRegularExpression fill(QStringLiteral(R"(^\[probe\.cpp:1 fill\] n(\d{4}) x+$)"));
    const QRegularExpression line(QStringLiteral(R"(^[0-9A-F]{32} \d+:\d+ \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] (.*)$)"),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(logPath);   // the last case's, which fills the disk
        ASSERT_TRUE(testsupport::writeFile(roomPath, QByteArray(16 << 10, 'r')));
        const int lines = 2 * (64 << 10) / c.length;
        const testsupport::ProcessResult result = probe(
            {QStringLiteral("full-disk"), logPath, roomPath, QString::number(c.length), QString::number(lines),
             QString::number(c.longLength ? c.longLength : c.length)});
        ASSERT_TRUE(result.started);
        ASSERT_FALSE(result.timedOut);
        ASSERT_FALSE(result.crashed) << result.err.constData();
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        EXPECT_TRUE(result.out.contains("written true")) << result.out.constData();

        const QByteArray contents = testsupport::readFile(logPath);
        ASSERT_TRUE(contents.endsWith('\n'));
        QList<QByteArray> written = contents.split('\n');
        written.removeLast();
        ASSERT_GE(written.size(), 21);
        const QByteArray id = written.first().left(32);

        // Fill lines: whole ones in order from n0000, then the one cut, if any.
        int wholeFill = 0;
        int cutLines = 0;
        for (int i = 0; i + 21 < written.size(); ++i) {
            const QByteArray& text = written[i];
            SCOPED_TRACE(text.left(120).constData());
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(text.indexOf(id, 1), -1) << "two lines in one";
            const QRegularExpressionMatch whole = line.match(QString::fromLatin1(text));
            const QRegularExpressionMatch number = fill.match(whole.captured(1));
            const int expected = i == 3 && c.longLength ? c.longLength : c.length;
            if (number.hasMatch() && number.captured(1).toInt() == i && text.size() + 1 == expected) {
                EXPECT_EQ(cutLines, 0) << "a whole line after the cut one";
                ++wholeFill;
            } else {
                EXPECT_TRUE(text.startsWith(id)) << "a cut line starts as a line";
                ++cutLines;
            }
        }
        EXPECT_LT(wholeFill, lines) << "the disk did not fill";
        EXPECT_EQ(cutLines, c.cut ? 1 : 0);

        // Then the line that waited for room, and the 20 logged after it, whole.
        const auto tail = [&](const QByteArray& text) { return line.match(QString::fromLatin1(text)).captured(1); };
        const QList<QByteArray> after = written.mid(written.size() - 21);
        EXPECT_TRUE(tail(after[0]) == QStringLiteral("[probe.cpp:2 fill] n%1 last").arg(lines, 4, 10, QLatin1Char('0')))
            << after[0].left(400).constData();
        for (int i = 1; i <= 20; ++i) {
            EXPECT_TRUE(tail(after[i]).startsWith(QStringLiteral("[probe.cpp:3 room] n%1 x").arg(i - 1, 2, 10, QLatin1Char('0'))))
                << after[i].left(400).constData();
            EXPECT_EQ(after[i].size() + 1, c.length);
        }
    }
}

} // namespace
