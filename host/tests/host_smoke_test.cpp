// Runs the sample host headless with --screenshot and checks the picture.
#include "testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

TEST(HostSmoke, ScreenshotIsANonBlankWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("host.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    const auto result = testsupport::runProcess(HOST_PATH, {"--screenshot", png}, env, 90000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();

    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 500);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "the window looks blank";
}

} // namespace
