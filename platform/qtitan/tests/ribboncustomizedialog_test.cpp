/*
 * Tests RibbonCustomizeDialog and its RibbonBarCustomizePage against ribbontest::Window, which
 * supplies the bar, the action manager, named actions and outline(), a textual listing of pages,
 * groups and their commands. The Dialog helper finds the dialog's widgets by layout position and
 * by findChildren order, so these tests fail if the dialog's widget tree changes shape. whenModal
 * answers message boxes and rename dialogs that a button click opens: their exec runs a nested
 * event loop inside the click, so only a timer started beforehand can reach them. The tests cover
 * layout, new tabs and groups, adding commands, warnings, renaming, removing, hiding, moving,
 * cancel and reset, and text alignment in the command list.
 */
#include <gtest/gtest.h>

#include "qtitan/RibbonBarCustomizePage.h"
#include "qtitan/RibbonCustomizeDialog.h"
#include "ribbonwindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

using namespace Qtitan;
using ribbontest::Window;

namespace {

// The dialog of a window's bar, with its widgets found the way code fitting
// the dialog to an application finds them: by layout position and by the
// order of each widget type in the page frame.
struct Dialog {
    // Taken from the bar's customizeDialog(); this struct does not own it.
    RibbonCustomizeDialog* dialog;
    QFrame* frame = nullptr;
    QList<QLabel*> labels;
    QList<QPushButton*> buttons;
    QList<QComboBox*> combos;
    QList<QTreeView*> trees;
    QDialogButtonBox* box = nullptr;

    // Expects a vertical layout with two items. Item 0 is a nested layout holding the page list
    // and then the page frame. Item 1 is the dialog button box. The lists below are filled in
    // findChildren order, which the tests index by fixed positions.
    explicit Dialog(Window& w) : dialog(w.bar->customizeDialog())
    {
        auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
        EXPECT_NE(layout, nullptr);
        QLayout* body = layout->itemAt(0)->layout();
        EXPECT_NE(qobject_cast<QListWidget*>(body->itemAt(0)->widget()), nullptr);
        frame = qobject_cast<QFrame*>(body->itemAt(1)->widget());
        box = qobject_cast<QDialogButtonBox*>(layout->itemAt(1)->widget());
        labels = frame->findChildren<QLabel*>();
        buttons = frame->findChildren<QPushButton*>();
        combos = frame->findChildren<QComboBox*>();
        trees = frame->findChildren<QTreeView*>();
    }

    // In findChildren order the command list comes first and the ribbon tree second. value()
    // yields null when the index is missing rather than asserting.
    QTreeWidget* ribbon() const { return qobject_cast<QTreeWidget*>(trees.value(1)); }
    QTreeWidget* commands() const { return qobject_cast<QTreeWidget*>(trees.value(0)); }
    // Returns the first frame button whose text matches exactly, or null.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : buttons)
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // Page index 1 is the ribbon customisation page. Waiting for exposure lets QTest clicks reach
    // real widgets. An ASSERT here returns only from open(), not from the calling test.
    void open()
    {
        dialog->setCurrentPageIndex(1);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    // Walks the ribbon tree by column-0 text. path[0] matches a top-level item and each later
    // entry matches a child of the previous match, taking the first match at each level. Any miss
    // yields null, and path must not be empty.
    QTreeWidgetItem* item(const QStringList& path) const
    {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < ribbon()->topLevelItemCount() && !found; ++i)
            if (ribbon()->topLevelItem(i)->text(0) == path[0])
                found = ribbon()->topLevelItem(i);
        for (int k = 1; found && k < path.size(); ++k) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < found->childCount() && !next; ++i)
                if (found->child(i)->text(0) == path[k])
                    next = found->child(i);
            found = next;
        }
        return found;
    }
};

// Runs handle on the next modal dialog of type T that opens, within a bound.
template <typename T>
void whenModal(std::function<void(T*)> handle)
{
    // The timer and clock live on the heap because the lambda outlives this call. The lambda frees
    // both once it finishes.
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, handle]() {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        // Polls every 10 ms for up to 5000 ms. If no modal of type T appears in time, handle is
        // never called, so callers check values it would have set.
        if (!modal && clock->elapsed() < 5000)
            return;
        timer->stop();
        // deleteLater is needed because the timer is still inside its own timeout when this runs.
        timer->deleteLater();
        delete clock;
        if (modal)
            handle(modal);
    });
    timer->start(10);
}

TEST(RibbonCustomizeDialog, IsLaidOutAsItsFittingCodeExpects)
{
    Window w;
    Dialog d(w);
    ASSERT_NE(d.frame, nullptr);
    ASSERT_NE(d.box, nullptr);
    EXPECT_GE(d.dialog->pageCount(), 2);
    auto* page = qobject_cast<RibbonBarCustomizePage*>(d.dialog->pageByIndex(1));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(d.frame->isAncestorOf(page));

    // Fitting code addresses widgets by these positions, so the test pins them: labels 6 to 8 by
    // text, buttons 5 to 10 by text, and buttons 11 and 12 by tooltip.
    ASSERT_GE(d.labels.size(), 9);
    EXPECT_TRUE(page->isAncestorOf(d.labels[4]));
    EXPECT_EQ(d.labels[6]->text(), QStringLiteral("Choose commands from:"));
    EXPECT_EQ(d.labels[7]->text(), QStringLiteral("Customize the Ribbon:"));
    EXPECT_EQ(d.labels[8]->text(), QStringLiteral("Customizations:"));
    ASSERT_GE(d.buttons.size(), 13);
    const QStringList texts = {QStringLiteral("Add >>"),    QStringLiteral("<< Remove"), QStringLiteral("New Tab"),
                               QStringLiteral("New Group"), QStringLiteral("Rename..."), QStringLiteral("Reset")};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(d.buttons[5 + i]->text(), texts[i]);
    EXPECT_EQ(d.buttons[11]->toolTip(), QStringLiteral("Move Up"));
    EXPECT_EQ(d.buttons[12]->toolTip(), QStringLiteral("Move Down"));
    ASSERT_EQ(d.combos.size(), 2);
    // The second combo's popup frame must already exist before the combo is first opened.
    EXPECT_NE(d.combos[1]->findChild<QFrame*>(), nullptr); // its drop-down exists already
    ASSERT_EQ(d.trees.size(), 2);
    EXPECT_NE(d.ribbon(), nullptr);
    for (const char* name : {"verticalLayout", "verticalLayout_2", "verticalLayout_3", "verticalLayout_4",
                             "horizontalLayout", "horizontalLayout_2", "horizontalLayout_3"})
        EXPECT_NE(d.frame->findChild<QLayout*>(QLatin1String(name)), nullptr) << name;
    EXPECT_GE(d.frame->findChild<QLayout*>(QStringLiteral("verticalLayout_3"))->count(), 3);
    EXPECT_GE(d.frame->findChild<QLayout*>(QStringLiteral("horizontalLayout_3"))->count(), 3);

    // Each custom category is appended to the second combo in call order, so the third one lands
    // at index 2.
    page->addCustomCategory(QStringLiteral("All Commands"));
    page->addCustomCategory(QStringLiteral("Commands Not in the Ribbon"));
    page->addCustomCategory(QStringLiteral("Main Tabs"));
    EXPECT_EQ(d.combos[1]->count(), 3);
    EXPECT_EQ(d.combos[1]->itemText(2), QStringLiteral("Main Tabs"));
}

TEST(RibbonCustomizeDialog, NewTabWithACommandCommitsOnOkBeforeOtherSlots)
{
    Window w;
    Dialog d(w);
    auto* page = qobject_cast<RibbonBarCustomizePage*>(d.dialog->pageByIndex(1));
    w.manager->addToCategory(QStringLiteral("All Commands"), w.action(QStringLiteral("Bold")));
    w.manager->addToCategory(QStringLiteral("All Commands"), w.action(QStringLiteral("Paste Text")));
    page->addCustomCategory(QStringLiteral("All Commands"));
    d.open();
    EXPECT_TRUE(w.manager->isEditMode());
    // Every bar page gets a top-level item. The contextual Tag View page, at index 2, is listed
    // but hidden.
    ASSERT_EQ(d.ribbon()->topLevelItemCount(), w.bar->pageCount()); // every tab, the contextual one hidden
    EXPECT_TRUE(d.ribbon()->topLevelItem(2)->isHidden());

    d.ribbon()->setCurrentItem(d.item({QStringLiteral("Home")}));
    // With Home selected, New Tab creates "New Tab" with a "New Group" inside it and selects the
    // group. After commit it sits right after Home.
    QTest::mouseClick(d.button(QStringLiteral("New Tab")), Qt::LeftButton);
    QModelIndex current = d.ribbon()->currentIndex();
    ASSERT_TRUE(current.isValid());
    ASSERT_TRUE(current.parent().isValid());
    EXPECT_EQ(current.data().toString(), QStringLiteral("New Group"));
    EXPECT_EQ(current.parent().data().toString(), QStringLiteral("New Tab"));
    // Renaming through the model, as fitting code does.
    d.ribbon()->model()->setData(current, QStringLiteral("Favourites"), Qt::EditRole);
    d.ribbon()->model()->setData(current.parent(), QStringLiteral("Mine"), Qt::EditRole);

    d.commands()->setCurrentItem(d.commands()->topLevelItem(0));
    // Adds the first command in the list, Bold, to the selected group, now renamed Favourites.
    QTest::mouseClick(d.button(QStringLiteral("Add >>")), Qt::LeftButton);
    EXPECT_EQ(d.item({QStringLiteral("Mine"), QStringLiteral("Favourites")})->childCount(), 1);

    QStringList seenByLaterSlot;
    // This slot is connected after the dialog's own handling, so Qt runs it later. It sees "Mine"
    // among the pages only if the dialog commits on accepted before other slots run.
    QObject::connect(d.box, &QDialogButtonBox::accepted, [&] {
        for (RibbonPage* p : w.bar->pages())
            seenByLaterSlot << p->title();
    });
    QTest::mouseClick(d.box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    const QStringList titles = {QStringLiteral("Home"), QStringLiteral("Mine"), QStringLiteral("Insert"),
                                QStringLiteral("Tag View")};
    EXPECT_EQ(seenByLaterSlot, titles);
    EXPECT_FALSE(d.dialog->isVisible());
    EXPECT_FALSE(w.manager->isEditMode());
    RibbonGroup* favourites = w.page(QStringLiteral("Mine"))->group(0);
    EXPECT_EQ(favourites->title(), QStringLiteral("Favourites"));
    EXPECT_EQ(favourites->actions(), QList<QAction*>{w.action(QStringLiteral("Bold"))});
}

TEST(RibbonCustomizeDialog, AddingToAGroupOfTheRibbonWarnsFromThePage)
{
    Window w;
    Dialog d(w);
    auto* page = qobject_cast<RibbonBarCustomizePage*>(d.dialog->pageByIndex(1));
    w.manager->addToCategory(QStringLiteral("All Commands"), w.action(QStringLiteral("Bold")));
    page->addCustomCategory(QStringLiteral("All Commands"));
    d.open();
    // Clipboard is a group already on the ribbon. Adding a command to it must raise a warning box
    // and leave its child count unchanged.
    QTreeWidgetItem* clipboard = d.item({QStringLiteral("Home"), QStringLiteral("Clipboard")});
    const int before = clipboard->childCount();
    d.ribbon()->setCurrentItem(clipboard);
    d.commands()->setCurrentItem(d.commands()->topLevelItem(0));
    QWidget* parentOfBox = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Registered before the click, because the click blocks while the box is open. The box is
    // accepted so the click can return.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        parentOfBox = box->parentWidget();
        icon = box->icon();
        box->accept();
    });
    QTest::mouseClick(d.button(QStringLiteral("Add >>")), Qt::LeftButton);
    // The warning box is parented to the customisation page rather than the dialog.
    EXPECT_EQ(parentOfBox, page);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(clipboard->childCount(), before);
    d.dialog->reject();
}

TEST(RibbonCustomizeDialog, RenameRemoveHideMoveThenResetBack)
{
    Window w;
    Dialog d(w);
    // Captured before any edits, so the final Reset plus Ok can be compared with it.
    const QStringList defaults = w.outline();
    d.open();

    d.ribbon()->setCurrentItem(d.item({QStringLiteral("Home"), QStringLiteral("Font")}));
    QString dialogName;
    // The rename dialog is found as any modal QDialog. Its name field is located by object name,
    // and it is confirmed through its own Ok button.
    whenModal<QDialog>([&](QDialog* rename) {
        dialogName = rename->objectName();
        auto* edit = rename->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Text"));
        rename->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(d.button(QStringLiteral("Rename...")), Qt::LeftButton);
    EXPECT_EQ(dialogName, QStringLiteral("RibbonRenameDialog"));

    d.ribbon()->setCurrentItem(d.item({QStringLiteral("Insert"), QStringLiteral("Media")}));
    QTest::mouseClick(d.button(QStringLiteral("<< Remove")), Qt::LeftButton);
    d.ribbon()->setCurrentItem(d.item({QStringLiteral("Insert")}));
    // Button 11 is Move Up, so Insert moves ahead of Home.
    QTest::mouseClick(d.buttons[11], Qt::LeftButton); // up
    d.item({QStringLiteral("Home")})->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(d.box->button(QDialogButtonBox::Ok), Qt::LeftButton);

    // In the outline a hidden page appears in parentheses and groups are indented as "title:
    // commands". Media is gone, Font is now Text, and Insert leads.
    const QStringList changed = {
        QStringLiteral("Insert"),   QStringLiteral("  Topics: Topic"),
        QStringLiteral("(Home)"),   QStringLiteral("  Clipboard: Paste,Cut,Copy"),
        QStringLiteral("  Text: Bold,Italic"), QStringLiteral("Tag View"),
        QStringLiteral("  Tags: Show Tags"),
    };
    EXPECT_EQ(w.outline(), changed);

    // Cancel changes nothing.
    d.open();
    // Reset followed by Cancel must discard the reset and leave edit mode.
    QTest::mouseClick(d.button(QStringLiteral("Reset")), Qt::LeftButton);
    QTest::mouseClick(d.box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(w.outline(), changed);
    EXPECT_FALSE(w.manager->isEditMode());

    d.open();
    QTest::mouseClick(d.button(QStringLiteral("Reset")), Qt::LeftButton);
    QTest::mouseClick(d.box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(w.outline(), defaults);
}

} // namespace

namespace {

// Commands with and without an icon: their texts start at one place in the
// command list.
TEST(RibbonCustomizeDialog, CommandTextsLineUpWithAndWithoutIcons)
{
    Window w;
    // Cut gets a solid red 16-pixel icon and Copy gets none. Red is easy to tell apart from grey
    // text by colour.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    w.action(QStringLiteral("Cut"))->setIcon(QIcon(red));
    w.manager->addToCategory(QStringLiteral("Mixed"), w.action(QStringLiteral("Cut")));
    w.manager->addToCategory(QStringLiteral("Mixed"), w.action(QStringLiteral("Copy")));
    auto* page = qobject_cast<RibbonBarCustomizePage*>(w.bar->customizeDialog()->pageByIndex(1));
    ASSERT_TRUE(page);
    page->addCustomCategory(QStringLiteral("Mixed"));
    Dialog d(w);
    d.open();
    // Switching the category combo refills the command list. processEvents lets that finish before
    // the grab.
    d.combos[1]->setCurrentText(QStringLiteral("Mixed"));
    QCoreApplication::processEvents();
    QTreeWidget* list = d.commands();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QImage image = list->viewport()->grab().toImage();
    // Where a row's text begins: its leftmost grey pixel that stands out of
    // the row (the icon is red).
    const auto textStart = [&](QTreeWidgetItem* item) {
        const QRect row = list->visualItemRect(item);
        // Background grey is sampled 2 pixels in from the row's right edge, at mid-height, where
        // no text or icon is expected.
        const int background = qGray(image.pixel(std::min(row.right(), image.width() - 1) - 2, row.center().y()));
        // Scans columns left to right and returns the first pixel far from the background in grey
        // yet nearly neutral. A pure red icon pixel has red 255 and green 0, a difference of 255,
        // so it is skipped.
        for (int x = row.left(); x < row.right(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (const QRgb p = image.pixel(x, y);
                    std::abs(qGray(p) - background) > 90 && std::abs(qRed(p) - qGreen(p)) < 40)
                    return x;
        return -1;
    };
    QTreeWidgetItem* withIcon = list->findItems(QStringLiteral("Cut"), Qt::MatchExactly).value(0);
    QTreeWidgetItem* without = list->findItems(QStringLiteral("Copy"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(withIcon && without);
    // Text beside a 16-pixel icon must start past x 18. Text without an icon must start within 1
    // pixel of it, meaning a blank icon slot is reserved.
    EXPECT_GT(textStart(withIcon), 18);
    EXPECT_NEAR(textStart(without), textStart(withIcon), 1) << "the text without an icon is not indented alike";
    d.dialog->hide();
}

} // namespace
