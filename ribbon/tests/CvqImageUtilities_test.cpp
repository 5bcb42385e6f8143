#include "CvqImageAction.h"
#include "CvqImageUtilities.h"
#include "ribbontestsupport.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using Quillmap::CvqImageUtilities;

TEST(CvqImageUtilities, WidestIcoFrameWinsEarliestAmongEqualWidths)
{
    ribbontest::FixtureBundle bundle;
    bundle.addIco("images/three.ico", {QSize(16, 16), QSize(48, 48), QSize(32, 32)});
    bundle.addIco("images/ties.ico", {QSize(48, 16), QSize(48, 48)});
    const QPixmap three = CvqImageUtilities::qtnPixmapFromIcoFormat("three", QSize(24, 24));
    EXPECT_EQ(three.size(), QSize(24, 24));
    // The 48x16 frame keeps its aspect ratio when scaled into 24x24.
    const QPixmap tie = CvqImageUtilities::qtnPixmapFromIcoFormat("ties", QSize(24, 24));
    EXPECT_EQ(tie.size(), QSize(24, 8));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIconFromIcoFormat("three")), (QList<int>{16, 32, 48}));
}

TEST(CvqImageUtilities, MissingNamesAndFilesGiveNullImages)
{
    ribbontest::FixtureBundle bundle;
    bundle.addPng("junk.ico", QSize(1, 1)); // wrong content for its name still reads
    EXPECT_TRUE(CvqImageUtilities::qtnPixmap("").isNull());
    EXPECT_TRUE(CvqImageUtilities::qtnPixmap("missing").isNull());
    EXPECT_TRUE(CvqImageUtilities::qtnPixmapFromIcoFormat("missing", QSize(16, 16)).isNull());
    EXPECT_TRUE(CvqImageUtilities::qtnPixmapFromPath("", QSize(16, 16)).isNull());
    EXPECT_TRUE(CvqImageUtilities::qtnIconFromIcoFormat("").isNull());
    EXPECT_TRUE(CvqImageUtilities::qtnIconFromIcoPath(bundle.filePath("nothing.ico")).isNull());
    EXPECT_TRUE(CvqImageUtilities::qIconFromPath(bundle.filePath("nothing.png"), 16, 16).isNull());
    EXPECT_TRUE(CvqImageUtilities::qtnIcon("", "").isNull());
}

TEST(CvqImageUtilities, TwoSizeIconsAndDoubleResolutionIcons)
{
    ribbontest::FixtureBundle bundle;
    bundle.addPng("images/cut16.png", QSize(16, 16));
    bundle.addPng("images/cut32.png", QSize(32, 32));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIcon("cut16", "cut32")), (QList<int>{16, 32}));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIcon("cut16", "")), (QList<int>{16}));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIcon("cut16", "missing32")), (QList<int>{16}));
    const QString photo = bundle.addPng("photo.png", QSize(64, 40));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qIconFromPath(photo, 16, 16)), (QList<int>{16, 32}));
    EXPECT_EQ(CvqImageUtilities::qtnPixmap("cut32").size(), QSize(32, 32));
}

TEST(CvqImageUtilities, BitmapInfoByFormat)
{
    const std::pair<QImage::Format, uint32_t> rows[] = {
        {QImage::Format_RGB32, 0x2006u}, {QImage::Format_ARGB32, 0x2004u},
        {QImage::Format_ARGB32_Premultiplied, 0x2002u}, {QImage::Format_RGBX8888, 0x4005u},
        {QImage::Format_RGBA8888, 0x4003u}, {QImage::Format_RGBA8888_Premultiplied, 0x4001u},
        {QImage::Format_Indexed8, 0u}, {QImage::Format_Grayscale8, 0u},
    };
    for (const auto& [format, info] : rows)
        EXPECT_EQ(CvqImageUtilities::CGBitmapInfoForQImage(QImage(2, 2, format)), info) << int(format);
}

TEST(CvqImageAction, ShowsTheSixteenPixelRenderingAtNormalDensity)
{
    QIcon icon;
    icon.addPixmap(QPixmap(16, 16));
    icon.addPixmap(QPixmap(32, 32));
    QMenu menu;
    auto* action = new Quillmap::CvqImageAction(icon, &menu);
    EXPECT_EQ(action->pixmapFromIcon().height(), 16);
    EXPECT_EQ(action->label()->contentsMargins().left(), 40);
    EXPECT_EQ(action->defaultWidget(), action->label());
    QIcon only32;
    only32.addPixmap(QPixmap(32, 32));
    action->setImage(only32);
    EXPECT_TRUE(action->pixmapFromIcon().isNull()) << "no 16-pixel rendering at ratio 1";
}

} // namespace
