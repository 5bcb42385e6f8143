// The customise dialog as this application fits it, driven as a user would:
// new tab, rename, OK, and the layout back after a restart.
#include <gtest/gtest.h>

#include "Customization/CCustomizeRibbonAdapter.h"
#include "Customization/CRibbonConfigurationManager.h"
#include "fixtureribbon.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonBarCustomizePage.h>
#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Each test starts and ends with the stored ribbon settings cleared, so a layout saved by one
// test, such as the "Ideas" group under "stateRibbon", never shapes the next test's ribbon.
class CustomizeDialog : public ::testing::Test {
protected:
    void SetUp() override { ribbontest::clearRibbonSettings(); }
    void TearDown() override { ribbontest::clearRibbonSettings(); }
};

// Widgets of the customise dialog that the tests press and read, found on its second page (index
// 1) by their position among that page's children.
struct DialogParts {
    Qtitan::RibbonCustomizeDialog* dialog = nullptr;
    QWidget* page = nullptr;
    QList<QPushButton*> buttons; // add, remove, new tab, new group, rename, reset, up, down
    QTreeWidget* ribbonTree = nullptr;
    QDialogButtonBox* box = nullptr;
};

// Asks the ribbon bar for its dialog on every call, so a call made after the configuration
// manager's init sees whatever dialog the bar holds then; if the page has fewer than two trees,
// value(1) gives a null pointer rather than failing here.
DialogParts partsOf(QtitanRibbonViewController* controller)
{
    DialogParts parts;
    parts.dialog = controller->ribbonBar()->customizeDialog();
    parts.page = parts.dialog->pageByIndex(1);
    parts.buttons = parts.page->findChildren<QPushButton*>();
    parts.ribbonTree = parts.page->findChildren<QTreeWidget*>().value(1);
    parts.box = parts.dialog->findChild<QDialogButtonBox*>();
    return parts;
}

// Titles in the bar's page order with contextual pages included, which is why window a lists
// "Time" last in the rename test.
QStringList pageTitles(Quillmap::CvqRibbonBar* bar)
{
    QStringList titles;
    for (Qtitan::RibbonPage* page : bar->pages())
        titles << page->title();
    return titles;
}

TEST_F(CustomizeDialog, IsFittedOnceAndOpensOnItsRibbonPage)
{
    ribbontest::FixtureWindow fixture;
    DialogParts parts = partsOf(fixture.controller.get());
    EXPECT_EQ(parts.dialog->objectName(), objNameRibbonCustomizeDialog);
    const int minimum = parts.dialog->minimumWidth();
    // The fitted dialog must be at least 390 pixels wide, and the second init with an empty list
    // must leave that minimum exactly as it was.
    EXPECT_GE(minimum, 390);
    // Fitting again (a second init) does not widen it again.
    fixture.controller->configurationManager()->init(QVariantList());
    EXPECT_EQ(partsOf(fixture.controller.get()).dialog->minimumWidth(), minimum);

    parts = partsOf(fixture.controller.get());
    // Starting from page 0 makes the check below prove that opening the dialog itself switches to
    // the ribbon page.
    parts.dialog->setCurrentPageIndex(0);
    fixture.controller->customizeRibbon();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parts.dialog));
    EXPECT_EQ(parts.dialog->currentPageIndex(), 1);
    EXPECT_TRUE(parts.dialog->findChild<QListWidget*>()->isHidden());
    const QList<QLabel*> labels = parts.page->findChildren<QLabel*>();
    // The texts are compared with their IDS_ keys, as the fixture shows them; labels[2] carries
    // the choose-commands caption and buttons[2] is New Tab.
    EXPECT_TRUE(labels[0]->isHidden());
    EXPECT_EQ(labels[2]->text(), "IDS_CUSTOM_RIBBON_CHOOSE_COMMANDS_FROM");
    EXPECT_EQ(parts.buttons[2]->text(), "IDS_CUSTOM_RIBBON_NEW_TAB_BUTTON");
    EXPECT_EQ(parts.box->button(QDialogButtonBox::Cancel)->text(), "IDS_CANCEL_BUTTON");

    // Cancel: nothing stored, the ribbon as it was.
    const QByteArray before = QSettings().value("stateRibbon").toByteArray();
    // A new tab is made first so that Cancel has an edit to throw away; the stored bytes must
    // match those read before, and the ribbon must keep only Home and View.
    QTest::mouseClick(parts.buttons[2], Qt::LeftButton);
    QTest::mouseClick(parts.box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(parts.dialog->isVisible());
    EXPECT_EQ(parts.ribbonTree->currentItem(), nullptr);
    EXPECT_EQ(QSettings().value("stateRibbon").toByteArray(), before);
    EXPECT_EQ(pageTitles(fixture.controller->ribbonBar()), (QStringList{"Home", "View"}));
}

TEST_F(CustomizeDialog, InertWithoutItsDialog)
{
    // With null arguments every slot must return without effect; the test passes when none of the
    // calls crashes and the adapter still reports no dialog.
    Quillmap::CCustomizeRibbonAdapter adapter(nullptr, nullptr);
    adapter.cancelClickedSlot();
    adapter.newTabClickSlot();
    adapter.newGroupClickSlot();
    adapter.okClickedSlot();
    adapter.hideContextualPagesInMainTree();
    EXPECT_EQ(adapter.ribbonCustomizeDialog(), nullptr);
}

TEST_F(CustomizeDialog, NewTabRenamedConfirmedReachesTheOtherWindowAndSurvivesARestart)
{
    {
        ribbontest::FixtureWindow a;
        // Window b only receives the customisation confirmed in a; it never shows the Time page,
        // so its titles lack "Time" below.
        ribbontest::FixtureWindow b(ribbontest::FixtureWindow::Restart{});
        // A contextual page on show: the dialog keeps it out of the ribbon tree.
        a.controller->showContextPage(ID_RIBBON_TIME_VIEW_CVALUE, 0);
        DialogParts parts = partsOf(a.controller.get());
        a.controller->customizeRibbon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parts.dialog));
        // Three tabs: Home, View and the shown contextual Time page, which the dialog hides as the
        // third item.
        ASSERT_EQ(parts.ribbonTree->topLevelItemCount(), 3);
        EXPECT_TRUE(parts.ribbonTree->topLevelItem(2)->isHidden());

        // New Tab after Home: a tab and a group named by the framework.
        parts.ribbonTree->setCurrentItem(parts.ribbonTree->topLevelItem(0));
        // With Home current, New Tab adds a tab holding one group and makes that group the current
        // item, so group->parent() is the new tab.
        QTest::mouseClick(parts.buttons[2], Qt::LeftButton);
        QTreeWidgetItem* group = parts.ribbonTree->currentItem();
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->parent(), nullptr);
        EXPECT_EQ(group->text(0), "IDS_NEW_CUSTOM_GROUP");
        EXPECT_EQ(group->parent()->text(0), "IDS_NEW_CUSTOM_TAB");

        // Rename the group in the kit's rename dialog.
        int widthBefore = -1;
        int minimumWidth = -1;
        bool fixedHeight = false;
        // The rename dialog is modal and runs its own event loop inside the click below, so this
        // zero-delay timer is queued first and fires within that loop; if the active modal widget
        // is not the rename dialog it does nothing, leaving -1 and false so the checks fail.
        QTimer::singleShot(0, [&] {
            auto* rename = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!rename || rename->objectName() != objNameRibbonRenameDialog)
                return;
            widthBefore = rename->sizeHint().width();
            minimumWidth = rename->minimumWidth();
            fixedHeight = rename->minimumHeight() == rename->maximumHeight();
            auto* edit = rename->findChild<QLineEdit*>();
            edit->setText("Ideas");
            rename->accept();
        });
        QTest::mouseClick(parts.buttons[4], Qt::LeftButton);
        EXPECT_EQ(group->text(0), "Ideas");
        // The minimum must be at least 40 pixels over the size hint: a hint of 200 demands a
        // minimum of 240 or more.
        EXPECT_GE(minimumWidth, widthBefore + 60 - 20) << "widened for the name";
        EXPECT_TRUE(fixedHeight);

        QTest::mouseClick(parts.box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(parts.dialog->isVisible());
        const QStringList expected{"Home", "IDS_NEW_CUSTOM_TAB", "View", "Time"};
        // Window a gets the new tab right after Home, and its contextual Time page stays last.
        EXPECT_EQ(pageTitles(a.controller->ribbonBar()), expected);
        EXPECT_EQ(a.controller->ribbonBar()->page(1)->group(0)->title(), "Ideas");
        EXPECT_EQ(pageTitles(b.controller->ribbonBar()), (QStringList{"Home", "IDS_NEW_CUSTOM_TAB", "View"}));
        EXPECT_EQ(b.controller->ribbonBar()->page(1)->group(0)->title(), "Ideas");
        // Stored after the kit applied the edit.
        EXPECT_TRUE(QSettings().value("stateRibbon").toByteArray().contains("Ideas"));
    }
    // Both windows are gone by now, so this window can only get the new tab and the renamed group
    // from what was stored.
    ribbontest::FixtureWindow restarted(ribbontest::FixtureWindow::Restart{});
    EXPECT_EQ(pageTitles(restarted.controller->ribbonBar()), (QStringList{"Home", "IDS_NEW_CUSTOM_TAB", "View"}));
    EXPECT_EQ(restarted.controller->ribbonBar()->page(1)->group(0)->title(), "Ideas");
}

} // namespace
