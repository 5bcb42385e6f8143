// Icons are decoded when first drawn: the ribbon builds every control with
// the icons of both appearances and shows one of them.
#include <gtest/gtest.h>

#include "CvqImageUtilities.h"
#include "CvqLazyIcon.h"
#include "ribbontestsupport.h"


#include <QFile>

namespace {

using Quillmap::CvqImageUtilities;
using Quillmap::LazyIconDecodeRecorder;

QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << path.section(QLatin1Char('/'), -1);
    return names;
}

TEST(LazyIcon, DecodesItsFilesOnceWhenFirstDrawn)
{
    ribbontest::FixtureBundle bundle;
    bundle.addPng("images/cut16.png", QSize(16, 16));
    bundle.addPng("images/cut32.png", QSize(32, 32));
    QFile broken(bundle.filePath("images/broken16.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    bundle.reload();

    LazyIconDecodeRecorder recorder;
    const QIcon icon = CvqImageUtilities::qtnIcon("cut16", "cut32");
    const QIcon copy = icon; // copies made before drawing share the decoding
    EXPECT_FALSE(icon.isNull());
    // Sizes asked while menus lay out come from the files' headers, and are
    // what the decoded icon answers.
    QIcon decoded;
    decoded.addPixmap(QPixmap(bundle.filePath("images/cut16.png")));
    decoded.addPixmap(QPixmap(bundle.filePath("images/cut32.png")));
    for (const QSize& asked : {QSize(8, 8), QSize(16, 16), QSize(20, 20), QSize(32, 32), QSize(48, 48), QSize(40, 10)})
        EXPECT_EQ(icon.actualSize(asked), decoded.actualSize(asked)) << asked.width() << "x" << asked.height();
    EXPECT_TRUE(recorder.files.isEmpty()) << "nothing decoded before the icon is drawn";

    EXPECT_EQ(copy.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    EXPECT_EQ(fileNames(recorder.files), (QStringList{"cut16.png", "cut32.png"}));
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    EXPECT_EQ(ribbontest::iconWidths(icon), (QList<int>{16, 32}));
    EXPECT_EQ(recorder.files.size(), 2) << "decoded once";

    // Adding a state to a copy leaves the icon it came from as it was.
    QIcon checked = icon;
    QPixmap on(16, 16);
    on.fill(Qt::blue);
    checked.addPixmap(on, QIcon::Normal, QIcon::On);
    EXPECT_EQ(checked.availableSizes(QIcon::Normal, QIcon::On).size(), 1);
    EXPECT_TRUE(icon.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    EXPECT_EQ(ribbontest::iconWidths(checked), (QList<int>{16, 32}));

    // A file that cannot be decoded adds nothing; with nothing left the icon
    // is null once it has been looked at.
    const QIcon half = CvqImageUtilities::qtnIcon("broken16", "cut32");
    EXPECT_EQ(ribbontest::iconWidths(half), (QList<int>{32}));
    const QIcon none = CvqImageUtilities::qtnIcon("broken16", "");
    EXPECT_TRUE(none.availableSizes().isEmpty());
    EXPECT_TRUE(none.isNull());
}

} // namespace
