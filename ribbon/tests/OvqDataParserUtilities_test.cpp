/*
 * Tests the static helpers that turn description entries into icons, menu style sheets, appearance
 * properties and scaled pixmaps, and that load plist descriptions from a bundle. The fixture puts
 * square PNGs named by their size, and an ico file with two sizes, into a test bundle. Entries
 * then refer to these images by short names such as "i24". Each icon is checked through the widths
 * of the forms it carries. The plist tests change the bundle's files and registration and reload
 * it at the end.
 */
#include <gtest/gtest.h>

#include "OvqDataParserUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <QMenu>

#include <cocoa/bundle.h>

namespace {

class ParserUtilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A name such as "i24" resolves to img/i24.png, so the icon forms read back as widths 16
        // to 64. The ico path is kept for the imagePath row.
        for (int size : {16, 24, 32, 48, 64})
            bundle.addPng(QString("img/i%1.png").arg(size), QSize(size, size));
        ico = bundle.addIco("img/multi.ico", {QSize(16, 16), QSize(20, 20)});
    }
    ribbontest::FixtureBundle bundle;
    QString ico;
};

TEST_F(ParserUtilities, IconFormsAreTakenInTheirOrder)
{
    struct Row { const char* name; QVariantMap entry; QList<int> widths; };
    // The rows show the order of precedence. An ico resource with an "icon" key beats icon16. The
    // "Off" pair beats the image pair, and the image pair beats icon16. A lone image16 is ignored
    // in favour of icon32. An entry with no image keys gives an empty icon.
    const Row rows[] = {
        {"ico resource", {{"imageType", "ico"}, {"icon", "multi"}, {"icon16", "i16"}}, {16, 20}},
        {"imageType without icon falls through", {{"imageType", "ico"}, {"icon16", "i24"}}, {24}},
        {"icon16Off/icon32Off", {{"icon16Off", "i16"}, {"icon32Off", "i32"}, {"image16", "i48"}, {"image32", "i64"}}, {16, 32}},
        {"image16/image32", {{"image16", "i48"}, {"image32", "i64"}, {"icon16", "i16"}}, {48, 64}},
        {"image16 alone is not the pair", {{"image16", "i48"}, {"icon32", "i32"}}, {32}},
        {"imagePath", {{"imagePath", ico}, {"icon16", "i24"}}, {16, 20}},
        {"icon16, icon32, icon64", {{"icon16", "i16"}, {"icon32", "i32"}, {"icon64", "i64"}}, {16, 32, 64}},
        {"nothing", {{"title", "x"}}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ribbontest::iconWidths(OvqDataParserUtilities::iconWithData(row.entry)), row.widths) << row.name;
}

TEST_F(ParserUtilities, StateIconStyleSheetQuotesThePathAndUsesTheItemHeight)
{
    // The path with spaces and parentheses is wrapped in double quotes, and an item height of 0 is
    // written as "0px".
    const QString sheet = OvqDataParserUtilities::stateIconStyleSheet("/a folder/with blanks (1)/check.png", 0);
    EXPECT_TRUE(sheet.contains("image: url(\"/a folder/with blanks (1)/check.png\");")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("height: 0px;")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("QMenu::indicator:non-exclusive:checked { image: url(\"/a folder/with blanks (1)/check.png\"); "
                               "background: palette(midlight); }"));
    EXPECT_TRUE(sheet.contains("QMenu::item { margin-left: 35px; border: 1px solid transparent; height: 0px; }"));
    // An embedded double quote is escaped with a backslash inside the quoted url.
    EXPECT_TRUE(OvqDataParserUtilities::stateIconStyleSheet("a\"b", 20).contains("url(\"a\\\"b\")"));
}

TEST_F(ParserUtilities, StateIconIsSetOnlyWhenNamed)
{
    // s_menuItemHeight is shared state. It is set to 0 so the sheet reads "0px", and it is
    // restored to 20 at the end for later tests.
    s_menuItemHeight = 0;
    QMenu menu;
    menu.setStyleSheet("QMenu { color: red; }");
    // A stateIcon32 name alone, or an empty stateIcon16, leaves the menu's sheet untouched.
    OvqDataParserUtilities::setStateIcon({{"stateIcon32", "i32"}}, &menu);
    EXPECT_EQ(menu.styleSheet(), "QMenu { color: red; }") << "no 16-pixel name at ratio 1";
    OvqDataParserUtilities::setStateIcon({{"stateIcon16", ""}}, &menu);
    EXPECT_EQ(menu.styleSheet(), "QMenu { color: red; }");
    OvqDataParserUtilities::setStateIcon({{"stateIcon16", "i16"}}, &menu);
    EXPECT_TRUE(menu.styleSheet().contains(bundle.filePath("img/i16.png")));
    EXPECT_TRUE(menu.styleSheet().contains("height: 0px;"));
    // A name that resolves to no file still replaces the sheet, with an empty url.
    OvqDataParserUtilities::setStateIcon({{"stateIcon16", "missing"}}, &menu);
    EXPECT_TRUE(menu.styleSheet().contains("url(\"\")"));
    // The call with a null menu is expected to return without crashing.
    OvqDataParserUtilities::setStateIcon({{"stateIcon16", "i16"}}, nullptr);
    s_menuItemHeight = 20;
}

TEST_F(ParserUtilities, LightAppearanceDataIsStoredAsPixmapOrIcon)
{
    QObject pixmapHolder;
    // An "image" key is stored as a QPixmap. Either form also sets ModeData to 0.
    OvqDataParserUtilities::checkAppearenceModeLightData({{"appearenceModeLight", QVariantMap{{"image", "i24"}}}},
                                                         &pixmapHolder);
    EXPECT_EQ(pixmapHolder.property("IconForAppearance").metaType().id(), QMetaType::QPixmap);
    EXPECT_EQ(pixmapHolder.property("IconForAppearance").value<QPixmap>().width(), 24);
    EXPECT_EQ(pixmapHolder.property("ModeData"), QVariant(0));

    QObject iconHolder;
    // icon16 and icon32 are stored together as one QIcon carrying both forms.
    OvqDataParserUtilities::checkAppearenceModeLightData(
        {{"appearenceModeLight", QVariantMap{{"icon16", "i16"}, {"icon32", "i32"}}}}, &iconHolder);
    EXPECT_EQ(iconHolder.property("IconForAppearance").metaType().id(), QMetaType::QIcon);
    EXPECT_EQ(ribbontest::iconWidths(iconHolder.property("IconForAppearance").value<QIcon>()), (QList<int>{16, 32}));
    EXPECT_EQ(iconHolder.property("ModeData"), QVariant(0));

    QObject none;
    // Without an appearenceModeLight key, no ModeData property is set at all.
    OvqDataParserUtilities::checkAppearenceModeLightData({{"icon16", "i16"}}, &none);
    EXPECT_FALSE(none.property("ModeData").isValid());
}

TEST_F(ParserUtilities, PixmapFromImageKeepsTheAspectRatio)
{
    const QSize size(16, 16);
    // The scale is the smaller of 16/64 and 16/32, which is 0.25, so 64 by 32 becomes 16 by 8. A
    // null image gives a null pixmap.
    EXPECT_EQ(OvqDataParserUtilities::qtnPixmapFromImage(QImage(64, 32, QImage::Format_ARGB32), &size).size(),
              QSize(16, 8));
    EXPECT_TRUE(OvqDataParserUtilities::qtnPixmapFromImage(QImage(), &size).isNull());
}

TEST_F(ParserUtilities, DescriptionsAreReadAnewEachTime)
{
    bundle.addPlist("Page", QVariantMap{{"identifier", "ID_A"}});
    EXPECT_EQ(OvqDataParserUtilities::loadPlistData("Page").value("identifier").toString(), "ID_A");
    // Writing the same name again replaces the file, and the next load sees ID_B, so nothing is
    // cached between loads.
    bundle.addPlist("Page", QVariantMap{{"identifier", "ID_B"}});
    EXPECT_EQ(OvqDataParserUtilities::loadPlistData("Page").value("identifier").toString(), "ID_B");
}

TEST_F(ParserUtilities, MissingOrBrokenDescriptionIsReportedAndGivesNothing)
{
    // matching counts the captured warning lines that contain every given fragment.
    ribbontest::WarningCapture warnings;
    EXPECT_TRUE(OvqDataParserUtilities::loadPlistData("Missing").isEmpty());
    EXPECT_EQ(warnings.matching({"\"Missing.plist\"", "not found"}).size(), 1) << warnings.lines().join("\n").toStdString();

    // The plist is cut off by hand and the bundle is reloaded so the broken file is seen.
    QFile file(bundle.filePath("Broken.plist"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>a</key>");
    file.close();
    bundle.reload();
    EXPECT_TRUE(OvqDataParserUtilities::loadPlistData("Broken").isEmpty());
    EXPECT_EQ(warnings.matching({"Broken.plist", "cannot be read"}).size(), 1);

    // A plist whose top level is an array gives an empty map and a "not a dictionary" warning.
    bundle.addPlist("List", QVariantList{1, 2});
    EXPECT_TRUE(OvqDataParserUtilities::loadPlistData("List").isEmpty());
    EXPECT_EQ(warnings.matching({"\"List.plist\"", "not a dictionary"}).size(), 1);

    // No bundle installed at all: the same, naming the bundle.
    cocoa::Bundle::registerBundle(bundleIdentifier, QString());
    // With an empty path registered for the bundle, the warning names the bundle identifier. The
    // reload below restores the bundle for later tests.
    EXPECT_TRUE(OvqDataParserUtilities::loadPlistData("QtitanRibbonToolbarConfig").isEmpty());
    EXPECT_EQ(warnings.matching({"\"QtitanRibbonToolbarConfig.plist\"", bundleIdentifier}).size(), 1)
        << warnings.lines().join("\n").toStdString();
    bundle.reload();
}

} // namespace
