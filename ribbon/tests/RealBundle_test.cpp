// Builds the ribbon of the real bundle in resources/ and checks that every
// page and group its descriptions name appears.
#include <gtest/gtest.h>

#include "ContextualPages/CContextualPageHelper.h"
#include "OvqRibbonControlUtilities.h"
#include "RibbonBundle.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/propertylist.h>

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

const QString kBundle = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck");

QVariantMap description(const QString& name)
{
    return cocoa::PropertyList::readFile(QDir(kBundle).filePath("Resources/" + name + ".plist")).toMap();
}

QStringList groupTitles(Qtitan::RibbonPage* page)
{
    QStringList titles;
    for (Qtitan::RibbonGroup* group : page->groups())
        titles << group->title();
    return titles;
}

QStringList expectedGroupTitles(const QVariantMap& page)
{
    QStringList titles;
    for (const QVariant& group : page.value("Groups").toList())
        if (group.toMap().value("identifier").toString() != "ID_RIBBON_GROUP_LAYOUT")
            titles << OvqRibbonControlUtilities::localizedStringWithId(group.toMap().value("title").toString());
    return titles;
}

// What the test changes process-wide goes back when it ends, also after a
// failed assertion: the registered bundle, the languages, the menu item
// height the descriptions set and the customisation the controller stores.
struct ProcessStateGuard {
    ProcessStateGuard()
        : menuItemHeight(s_menuItemHeight)
    {
        ribbontest::isolateSettings();
        // A customisation an earlier window of the process stored would reshape the real ribbon.
        ribbontest::clearRibbonSettings();
    }
    ~ProcessStateGuard()
    {
        cocoa::setPreferredLanguages({});
        cocoa::Bundle::registerBundle(bundleIdentifier, QString());
        s_menuItemHeight = menuItemHeight;
        ribbontest::clearRibbonSettings();
    }
    int menuItemHeight;
};

TEST(RealBundle, EveryPageAndGroupOfTheDescriptionsAppears)
{
    ASSERT_TRUE(QDir(kBundle).exists()) << kBundle.toStdString();
    ProcessStateGuard restore;
    cocoa::setPreferredLanguages({"en"});
    cocoa::Bundle::registerBundle(bundleIdentifier, kBundle);
    cocoa::HostWindow window;
    window.setContentView(new QLineEdit);
    QtitanRibbonViewController controller;
    ribbontest::FakeHost host(&controller);
    window.addTitlebarAccessoryView(controller.view());
    controller.setupRibbonControls();
    window.resize(1200, 700);
    window.show();
    Quillmap::CvqRibbonBar* bar = controller.ribbonBar();
    ASSERT_NE(bar, nullptr);

    int ordinary = 0;
    int contextual = 0;
    for (const QVariant& name : description("QtitanRibbonToolbarConfig").value("Pages").toList()) {
        const QVariantMap page = description(name.toString());
        const QString identifier = page.value("identifier").toString();
        const QString title = OvqRibbonControlUtilities::localizedStringWithId(page.value("title").toString());
        EXPECT_NE(title, page.value("title").toString()) << "untranslated page title " << title.toStdString();
        Qtitan::RibbonPage* built = nullptr;
        if (Quillmap::CContextualIndexViewPageHelper* helper = controller.contextualIndexViewPageHelper(identifier)) {
            ++contextual;
            controller.showContextPage(identifier.toUtf8().constData(), 0);
            built = helper->contextPage();
            EXPECT_EQ(bar->pageIndex(built), bar->pageCount() - 1) << identifier.toStdString();
            controller.hideContextPage(identifier.toUtf8().constData());
            EXPECT_EQ(bar->pageIndex(built), -1);
        } else {
            ++ordinary;
            for (Qtitan::RibbonPage* candidate : bar->pages())
                if (candidate->title() == title)
                    built = candidate;
        }
        ASSERT_NE(built, nullptr) << "page " << identifier.toStdString();
        EXPECT_EQ(groupTitles(built), expectedGroupTitles(page)) << identifier.toStdString();
        // Groups made only of galleries and the font control have no buttons in this build.
        const QVariantList groups = page.value("Groups").toList();
        int index = 0;
        for (const QVariant& group : groups) {
            if (group.toMap().value("identifier").toString() == "ID_RIBBON_GROUP_LAYOUT")
                continue;
            bool buttons = false;
            for (const QVariant& item : group.toMap().value("GroupItems").toList()) {
                const QString type = item.toMap().value("type").toString();
                buttons = buttons || (type != GALLERY_VALUE && type != CONTROL_VALUE);
            }
            if (buttons) {
                EXPECT_GT(built->group(index)->actions().size(), 0)
                    << identifier.toStdString() << " " << built->group(index)->title().toStdString();
            }
            ++index;
        }
    }
    EXPECT_GE(ordinary, 6);
    EXPECT_EQ(contextual, 3);
    EXPECT_EQ(bar->pageCount(), ordinary);

    // Every control answers the host's state questions.
    controller.updateRibbonUI();
    EXPECT_GT(host.callsOf("validateToolbarItem").size(), 40);
}

// A host built elsewhere finds the bundle through the library's own folder;
// in the build tree that folder's ../share holds the copied bundle.
TEST(RealBundle, FoldersBesideTheLibraryHoldTheBuiltBundle)
{
    const QStringList folders = Quillmap::libraryBundleFolders();
    QStringList canonical;
    for (const QString& folder : folders)
        canonical << QFileInfo(folder).canonicalFilePath();
    const QString built = QFileInfo(QStringLiteral(QUILLMAP_BINARY_DIR "/share/quillmap/bundles")).canonicalFilePath();
    ASSERT_FALSE(built.isEmpty());
    EXPECT_TRUE(canonical.contains(built)) << canonical.join(u' ').toStdString();
}

} // namespace
