/*
 * Checks the image helpers of CvqImageUtilities: reading files into cached pixmaps, picking and
 * scaling ICO frames, building icons that wait until first drawn to decode, and mapping between
 * QImage and hand-built Core Graphics images. It also checks the menu action that shows an icon's
 * 16-pixel rendering. A LazyIconDecodeRecorder's files list grows as files are decoded, so tests
 * can show that size questions are answered without decoding and can count the decodes that
 * follow. Bundle tests write fixture files into a ribbontest::FixtureBundle and then ask for them
 * by name without the suffix. The Core Graphics tests build a cocoa::CGImage with cgImageOf over
 * quadrants, then pad or spoil its fields.
 */
#include <gtest/gtest.h>

#include "CvqImageAction.h"
#include "CvqImageUtilities.h"
#include "CvqLazyIcon.h"
#include "ribbontestsupport.h"

#include <cocoa/cgimage.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace {

using Quillmap::CvqImageUtilities;

// Qt's image-format plug-ins this process has loaded, from its memory map.
int loadedImageFormatPlugins()
{
    // Each line of the maps file describes one mapping and ends with the mapped file's path. If
    // the file cannot be opened, both counts in the test are -1 and compare equal.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    // A set, because one shared library usually takes several mappings (one per segment), and
    // counting lines would count it more than once.
    QSet<QByteArray> plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins.insert(line.mid(line.lastIndexOf(' ') + 1));
    return int(plugins.size());
}

TEST(CvqImageUtilities, FilesAreReadByTheirSuffixWithoutLoadingEveryImagePlugin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 7x5 half-transparent image with one red pixel at (3,2), so a read of the misnamed copy can
    // be checked by that single pixel.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30, 128));
    image.setPixelColor(3, 2, Qt::red);
    const QString png = dir.filePath("plain.png");
    ASSERT_TRUE(image.save(png, "PNG"));
    // Content that does not match the suffix is still read.
    const QString misnamed = dir.filePath("misnamed.png");
    // BMP content under a .png name: reading it by its suffix alone cannot succeed, yet the result
    // below must still hold the image.
    ASSERT_TRUE(image.save(misnamed, "BMP"));

    // Taken after both saves, so only plug-ins loaded by the read itself can change the count.
    const int before = loadedImageFormatPlugins();
    const QPixmap read = CvqImageUtilities::pixmapFromFile(png);
    EXPECT_EQ(loadedImageFormatPlugins(), before) << "a PNG is read without asking the plug-ins";
    // Both sides are converted to ARGB32, so a different internal pixmap format cannot make equal
    // pixels compare unequal.
    EXPECT_EQ(read.toImage().convertToFormat(QImage::Format_ARGB32), QPixmap(png).toImage().convertToFormat(QImage::Format_ARGB32));
    // An equal cacheKey means the second call returned the same pixmap and did not decode the file
    // again.
    EXPECT_EQ(CvqImageUtilities::pixmapFromFile(png).cacheKey(), read.cacheKey()) << "one decoding per file";

    const QPixmap fallback = CvqImageUtilities::pixmapFromFile(misnamed);
    ASSERT_FALSE(fallback.isNull());
    EXPECT_EQ(fallback.toImage().pixelColor(3, 2), QColor(Qt::red));
    EXPECT_TRUE(CvqImageUtilities::pixmapFromFile(dir.filePath("missing.png")).isNull());
    EXPECT_TRUE(CvqImageUtilities::pixmapFromFile(QString()).isNull());

    // A file written again is read again.
    QImage other(4, 4, QImage::Format_ARGB32);
    other.fill(Qt::blue);
    // The same path now holds a 4x4 image. Getting 4x4 instead of the cached 7x5 shows the cache
    // notices the rewrite.
    ASSERT_TRUE(other.save(png, "PNG"));
    EXPECT_EQ(CvqImageUtilities::pixmapFromFile(png).size(), QSize(4, 4));
}

TEST(CvqImageUtilities, WidestIcoFrameWinsEarliestAmongEqualWidths)
{
    ribbontest::FixtureBundle bundle;
    // Frames are stored 16, 48, 32, so the widest frame is not the last one.
    bundle.addIco("images/three.ico", {QSize(16, 16), QSize(48, 48), QSize(32, 32)});
    bundle.addIco("images/ties.ico", {QSize(48, 16), QSize(48, 48)});
    // The 48x48 frame is scaled down to the 24x24 asked for.
    const QPixmap three = CvqImageUtilities::qtnPixmapFromIcoFormat("three", QSize(24, 24));
    EXPECT_EQ(three.size(), QSize(24, 24));
    // The 48x16 frame keeps its aspect ratio when scaled into 24x24.
    const QPixmap tie = CvqImageUtilities::qtnPixmapFromIcoFormat("ties", QSize(24, 24));
    // Both frames are 48 wide, and the first listed (48x16) wins. Scaling its 3:1 shape to fit
    // 24x24 gives 24x8.
    EXPECT_EQ(tie.size(), QSize(24, 8));
    // The icon holds every frame, and its widths come out as 16, 32, 48 although the file stores
    // them 16, 48, 32.
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIconFromIcoFormat("three")), (QList<int>{16, 32, 48}));
}

TEST(CvqImageUtilities, IcoFramesAreDecodedWhenFirstDrawnAndMeasureAlikeBefore)
{
    ribbontest::FixtureBundle bundle;
    // addIco returns the written path, which is kept so the same file can be decoded directly as a
    // reference.
    const QMap<QString, QString> files{
        {"three", bundle.addIco("images/three.ico", {QSize(16, 16), QSize(48, 48), QSize(32, 32)})},
        {"wide", bundle.addIco("images/wide.ico", {QSize(48, 16), QSize(256, 256)})}};
    for (const auto& [name, path] : files.asKeyValueRange()) {
        Quillmap::LazyIconDecodeRecorder recorder;
        const QIcon icon = CvqImageUtilities::qtnIconFromIcoFormat(name);
        EXPECT_FALSE(icon.isNull()) << name.toStdString();
        // What styles and layouts ask before anything is drawn: no decoding,
        // and the answers of the decoded icon.
        QIcon decoded;
        {
            QImageReader reader(path);
            // The reference icon decodes every frame eagerly. A failing jumpToImage ends the loop
            // early, which the size check below would catch.
            for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
                decoded.addPixmap(QPixmap::fromImage(reader.read()));
        }
        // Guards against an empty reference, which would make the actualSize comparisons below
        // prove nothing.
        ASSERT_EQ(decoded.availableSizes().size(), name == "three" ? 3 : 2) << name.toStdString();
        // The asked sizes fall below, between and above the frames. 300 exceeds even the 256 frame
        // of "wide".
        for (const QSize& asked : {QSize(16, 16), QSize(24, 24), QSize(40, 40), QSize(300, 300)})
            EXPECT_EQ(icon.actualSize(asked), decoded.actualSize(asked)) << name.toStdString() << " " << asked.width();
        // This check comes before availableSizes on purpose: that call decodes the ICO, and the
        // next check expects exactly one decoded file.
        EXPECT_TRUE(recorder.files.isEmpty()) << name.toStdString();
        EXPECT_EQ(icon.availableSizes(), decoded.availableSizes()) << name.toStdString();
        EXPECT_EQ(recorder.files.size(), 1) << name.toStdString();
    }
}

TEST(CvqImageUtilities, MissingNamesAndFilesGiveNullImages)
{
    ribbontest::FixtureBundle bundle;
    // Adds a PNG under an .ico name.
    bundle.addPng("junk.ico", QSize(1, 1)); // wrong content for its name still reads
    // Every entry point gives a null result for an empty name or path, or a name with no file
    // behind it.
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
    // Both files give both widths. An empty or missing second name leaves only the first
    // rendering.
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIcon("cut16", "cut32")), (QList<int>{16, 32}));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIcon("cut16", "")), (QList<int>{16}));
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qtnIcon("cut16", "missing32")), (QList<int>{16}));
    const QString photo = bundle.addPng("photo.png", QSize(64, 40));
    // From a 64x40 photo, asking 16x16 yields a normal and a double-resolution rendering, widths
    // 16 and 32.
    EXPECT_EQ(ribbontest::iconWidths(CvqImageUtilities::qIconFromPath(photo, 16, 16)), (QList<int>{16, 32}));
    EXPECT_EQ(CvqImageUtilities::qtnPixmap("cut32").size(), QSize(32, 32));
}

TEST(CvqImageUtilities, BitmapInfoByFormat)
{
    // Expected bitmap info for each QImage format. The last two formats expect 0.
    const std::pair<QImage::Format, uint32_t> rows[] = {
        {QImage::Format_RGB32, 0x2006u}, {QImage::Format_ARGB32, 0x2004u},
        {QImage::Format_ARGB32_Premultiplied, 0x2002u}, {QImage::Format_RGBX8888, 0x4005u},
        {QImage::Format_RGBA8888, 0x4003u}, {QImage::Format_RGBA8888_Premultiplied, 0x4001u},
        {QImage::Format_Indexed8, 0u}, {QImage::Format_Grayscale8, 0u},
    };
    for (const auto& [format, info] : rows)
        EXPECT_EQ(CvqImageUtilities::CGBitmapInfoForQImage(QImage(2, 2, format)), info) << int(format);
}

// A Core Graphics image over a copy of image's pixel rows, laid out as
// CGBitmapInfoForQImage says a context for that format is.
cocoa::CGImage cgImageOf(const QImage& image)
{
    cocoa::CGImage cg;
    cg.width = image.width();
    cg.height = image.height();
    cg.bitsPerComponent = 8;
    // The image depth is used, so RGB888 gets 24 bits per pixel and the other formats get 32.
    cg.bitsPerPixel = image.depth();
    // Uses the QImage stride as bytesPerRow. The test below widens it to exercise padding.
    cg.bytesPerRow = int(image.bytesPerLine());
    cg.bitmapInfo = CvqImageUtilities::CGBitmapInfoForQImage(image);
    cg.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes()));
    return cg;
}

// Four pixels of distinct colours, one of them half transparent.
QImage quadrants(QImage::Format format)
{
    // Starting from ARGB32 gives every format the same colours. Formats without alpha lose the
    // half transparency of pixel (1,1) on conversion.
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(1, 0, QColor(0, 255, 0));
    image.setPixelColor(0, 1, QColor(0, 0, 255));
    image.setPixelColor(1, 1, QColor(200, 100, 50, 128));
    return image.convertToFormat(format);
}

TEST(CvqImageUtilities, CoreGraphicsImagesOfEveryTableLayoutRoundTrip)
{
    // RGB888 is included even though the info table has no row for it, so a 3-byte-per-pixel
    // layout is also read.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
                                  QImage::Format_RGBX8888, QImage::Format_RGBA8888,
                                  QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGB888}) {
        SCOPED_TRACE(int(format));
        const QImage original = quadrants(format);
        cocoa::CGImage cg = cgImageOf(original);
        // Rows wider than the pixels, as Core Graphics pads them.
        cg.bytesPerRow += 8;
        QByteArray padded;
        for (int y = 0; y < original.height(); ++y)
            padded += QByteArray(reinterpret_cast<const char*>(original.constScanLine(y)), qsizetype(original.bytesPerLine()))
                      + QByteArray(8, '\x7f');
        cg.data = padded;
        const QImage drawn = CvqImageUtilities::CGImageToQImage(&cg);
        // Output is premultiplied ARGB32 whatever the input layout, and its info matches that row
        // of the table.
        ASSERT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, original.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        EXPECT_EQ(CvqImageUtilities::CGBitmapInfoForQImage(drawn), 0x2002u);

        // With an explicit size the image is stretched to 4x6, so the top-left pixel is still red.
        const QImage scaled = CvqImageUtilities::CGImageToQImage(&cg, 4, 6);
        EXPECT_EQ(scaled.size(), QSize(4, 6));
        EXPECT_EQ(scaled.pixelColor(0, 0), QColor(255, 0, 0)) << "the image fills the rectangle";
    }
}

TEST(CvqImageUtilities, CoreGraphicsImagesThatCannotBeReadDrawNothing)
{
    const cocoa::CGImage good = cgImageOf(quadrants(QImage::Format_ARGB32));
    struct Row {
        const char* name;
        std::function<void(cocoa::CGImage&)> spoil;
    };
    // Each row spoils one field of an otherwise readable image. Conversion must still return the
    // 3x3 size asked for, with nothing drawn.
    const Row rows[] = {
        {"rows missing from the data", [](cocoa::CGImage& cg) { cg.data.chop(1); }},
        {"rows narrower than the pixels", [](cocoa::CGImage& cg) { cg.bytesPerRow = 4; }},
        {"a width beyond the data", [](cocoa::CGImage& cg) { cg.width = 1 << 30; }},
        {"a negative height", [](cocoa::CGImage& cg) { cg.height = -2; }},
        {"16 bits per component", [](cocoa::CGImage& cg) { cg.bitsPerComponent = 16; }},
        {"alpha first in big-endian order", [](cocoa::CGImage& cg) { cg.bitmapInfo = 0x4004; }},
        {"no layout flags at 32 bits", [](cocoa::CGImage& cg) { cg.bitmapInfo = 0; }},
    };
    for (const Row& row : rows) {
        cocoa::CGImage cg = good;
        row.spoil(cg);
        const QImage drawn = CvqImageUtilities::CGImageToQImage(&cg, 3, 3);
        ASSERT_EQ(drawn.size(), QSize(3, 3)) << row.name;
        // An alpha of 0 at the centre shows nothing was drawn into the transparent canvas.
        EXPECT_EQ(drawn.pixelColor(1, 1).alpha(), 0) << row.name;
    }
    cocoa::CGImage copy = good;
    // Unlike the spoiled rows, a null image pointer or a zero width gives a null QImage rather
    // than an empty canvas.
    EXPECT_TRUE(CvqImageUtilities::CGImageToQImage(nullptr).isNull());
    EXPECT_TRUE(CvqImageUtilities::CGImageToQImage(&copy, 0, 5).isNull());
}

TEST(CvqImageAction, ShowsTheSixteenPixelRenderingAtNormalDensity)
{
    QIcon icon;
    // The pixmaps' contents are never set; only their sizes matter here.
    icon.addPixmap(QPixmap(16, 16));
    icon.addPixmap(QPixmap(32, 32));
    QMenu menu;
    // Parented to the menu, which owns and later deletes the action.
    auto* action = new Quillmap::CvqImageAction(icon, &menu);
    EXPECT_EQ(action->pixmapFromIcon().height(), 16);
    EXPECT_EQ(action->label()->contentsMargins().left(), 40);
    EXPECT_EQ(action->defaultWidget(), action->label());
    QIcon only32;
    only32.addPixmap(QPixmap(32, 32));
    action->setImage(only32);
    // The 32-pixel frame is not scaled down to stand in for the missing 16-pixel one.
    EXPECT_TRUE(action->pixmapFromIcon().isNull()) << "no 16-pixel rendering at ratio 1";
}

TEST(CvqImageAction, RendersItsImageWhenTheMenuIsMeasuredNotWhenItIsBuilt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Uses EXPECT_TRUE because ASSERT_* needs a void function, and this lambda returns the path.
    const auto png = [&dir](const QString& name, int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    // Two lazy icons of two files each, so every decode of either icon shows in the recorder.
    const QIcon light = Quillmap::lazyIconFromFiles({png("a16.png", 16), png("a32.png", 32)});
    const QIcon dark = Quillmap::lazyIconFromFiles({png("b16.png", 16), png("b32.png", 32)});

    Quillmap::LazyIconDecodeRecorder recorder;
    QMenu menu;
    auto* action = new Quillmap::CvqImageAction(light, &menu);
    menu.addAction(action);
    EXPECT_TRUE(recorder.files.isEmpty()) << "nothing decoded while the menu is built";

    // Measuring the menu decodes both files of the light icon.
    menu.sizeHint(); // the menu measures its entries as it opens
    EXPECT_EQ(action->label()->pixmap().height(), 16);
    EXPECT_EQ(recorder.files.size(), 2);

    // A new image (the appearance switch) waits for the next measuring too.
    action->setImage(dark);
    // setImage alone decodes nothing. Asking the label's size hint decodes the dark icon's two
    // files, bringing the count to 4.
    EXPECT_EQ(recorder.files.size(), 2);
    EXPECT_EQ(action->label()->sizeHint().height(), 16);
    EXPECT_EQ(recorder.files.size(), 4);
}

} // namespace
