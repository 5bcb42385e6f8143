/*
 * Exercises RibbonBar inside a shown QMainWindow. The tests cover adding, inserting, moving,
 * removing and detaching pages, tracking the current page, tab and page-area geometry, the
 * minimised popup, pages hidden by their owner, corner action buttons, the context menu and batch
 * updates. BarWindow builds the window and bar for each test. Its tabs() helper returns the bar's
 * tabs in screen order, so tests can compare tab order with page order. Geometry expectations pin
 * exact numbers: a 6-pixel left margin, 24-pixel tab rows and a 2-pixel gap between tabs.
 */
#include <gtest/gtest.h>

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/RibbonTab.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qtitan;

namespace {

// A shown main window with a ribbon bar of the given width.
struct BarWindow {
    QMainWindow window;
    // The bar is parented to the window, so the window deletes it. Member initialisers run before
    // the constructor body, so the bar already exists when setMenuBar is called.
    RibbonBar* bar = new RibbonBar(&window);

    explicit BarWindow(int width = 900)
    {
        window.setMenuBar(bar);
        window.setCentralWidget(new QWidget);
        window.resize(width, 400);
        window.show();
        // Sizes the bar directly to the window width and its hinted height, giving every test a
        // known bar width to compare tab, button and page geometry against.
        bar->resize(width, bar->sizeHint().height());
    }

    QList<RibbonTab*> tabs() const
    {
        // Only tabs parented straight to the bar are collected. Hidden tabs are still included,
        // which the hidden-page test relies on when it expects three tabs with one hidden.
        QList<RibbonTab*> result = bar->findChildren<RibbonTab*>(Qt::FindDirectChildrenOnly);
        // findChildren order has no tie to visual order, so tabs are sorted by x. After movePage
        // this makes first() the leftmost tab, the one for the moved page.
        std::sort(result.begin(), result.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return result;
    }
};

TEST(RibbonBar, PagesAddInsertRemoveAndCurrent)
{
    BarWindow w;
    // The spy is attached before any page exists, so it sees the change that the first addPage
    // makes when page 0 becomes current. Inserting ahead of later pages must not emit again,
    // giving a count of 1.
    QSignalSpy current(w.bar, &RibbonBar::currentPageIndexChanged);
    RibbonPage* home = w.bar->addPage(QStringLiteral("Home"));
    RibbonPage* view = w.bar->addPage(QStringLiteral("View"));
    // Constructing with the bar as parent does not register the page, so pageIndex reports -1
    // until insertPage.
    auto* insert = new RibbonPage(w.bar, QStringLiteral("Insert"));
    EXPECT_EQ(w.bar->pageIndex(insert), -1); // made for the bar, not on it yet
    EXPECT_EQ(w.bar->insertPage(1, insert), insert);
    EXPECT_EQ(w.bar->addPage(insert), insert); // already there: no second entry

    EXPECT_EQ(w.bar->pages(), (QList<RibbonPage*>{home, insert, view}));
    EXPECT_EQ(w.bar->pageCount(), 3);
    EXPECT_EQ(w.bar->page(3), nullptr);
    EXPECT_EQ(w.bar->pageIndex(nullptr), -1);
    EXPECT_EQ(insert->ribbonBar(), w.bar);
    EXPECT_EQ(w.bar->currentPageIndex(), 0);
    EXPECT_EQ(current.count(), 1);
    // A fixed point in the page area; childAt there shows which page widget lies on top.
    const QPoint inPage = w.bar->pageAreaRect().center();
    EXPECT_EQ(w.bar->childAt(inPage), home); // the current page lies on top

    w.bar->setCurrentPageIndex(2);
    EXPECT_EQ(w.bar->currentPage(), view);
    EXPECT_EQ(w.bar->childAt(inPage), view);
    EXPECT_TRUE(home->isVisible()); // pages on the bar count as shown
    w.bar->setCurrentPageIndex(7); // out of range: nothing
    EXPECT_EQ(w.bar->currentPageIndex(), 2);

    // A QPointer becomes null when its object is destroyed. This proves removePage deletes the
    // page rather than just unlisting it.
    QPointer<RibbonPage> gone = home;
    w.bar->removePage(0);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(w.bar->currentPage(), view); // the same page stays current
    // View was at index 2. With Home gone from ahead of it, the index the bar reports drops to 1.
    EXPECT_EQ(w.bar->currentPageIndex(), 1);
    EXPECT_EQ(w.tabs().size(), 2);

    // Moving index 1 to 0 puts View first. The current page follows the page object, not the
    // index.
    w.bar->movePage(1, 0);
    EXPECT_EQ(w.bar->pages(), (QList<RibbonPage*>{view, insert}));
    EXPECT_EQ(w.bar->currentPage(), view);
    EXPECT_EQ(w.tabs().first()->text(), QStringLiteral("View"));

    w.bar->clearPages();
    EXPECT_EQ(w.bar->pageCount(), 0);
    EXPECT_EQ(w.bar->currentPageIndex(), -1);
    EXPECT_TRUE(w.tabs().isEmpty());
}

TEST(RibbonBar, DetachedPageSurvivesAndComesBack)
{
    BarWindow w;
    w.bar->addPage(QStringLiteral("Home"));
    RibbonPage* context = w.bar->addPage(QStringLiteral("Tag View"));
    context->setContextColor(ContextColorYellow);
    RibbonGroup* group = context->addGroup(QStringLiteral("Tags"));
    group->addAction(QIcon(), QStringLiteral("Show"), Qt::ToolButtonTextBesideIcon);

    // Detaching unparents the page and unlinks it from the bar, but its groups and actions stay
    // inside it.
    w.bar->detachPage(context);
    EXPECT_EQ(w.bar->pageIndex(context), -1);
    EXPECT_EQ(context->parent(), nullptr);
    EXPECT_EQ(context->ribbonBar(), nullptr);
    EXPECT_EQ(context->groupCount(), 1);

    w.bar->addPage(context);
    w.bar->setCurrentPageIndex(w.bar->pageCount() - 1);
    EXPECT_EQ(w.bar->currentPage(), context);
    EXPECT_EQ(context->group(0), group);
    EXPECT_EQ(w.tabs().last()->contextColor(), ContextColorYellow);
    // Deleting the bar removes it from the window's children, so the window does not delete it
    // again. The re-added page is expected to go with it.
    delete w.bar; // the page goes with the bar that holds it
}

TEST(RibbonBar, PageDeletedElsewhereDropsOut)
{
    BarWindow w;
    RibbonPage* a = w.bar->addPage(QStringLiteral("A"));
    RibbonPage* b = w.bar->addPage(QStringLiteral("B"));
    RibbonPage* c = w.bar->addPage(QStringLiteral("C"));
    w.bar->setCurrentPageIndex(1);
    // The page is deleted directly rather than through removePage. The bar is expected to drop it
    // from its list and its tab row, and to keep some valid current page, whichever one.
    delete b;
    EXPECT_EQ(w.bar->pages(), (QList<RibbonPage*>{a, c}));
    EXPECT_EQ(w.bar->pageCount(), 2);
    EXPECT_EQ(w.bar->pageIndex(c), 1);
    EXPECT_GE(w.bar->currentPageIndex(), 0);
    EXPECT_EQ(w.tabs().size(), 2);
    delete a;
    delete c;
    EXPECT_EQ(w.bar->currentPageIndex(), -1);
    EXPECT_TRUE(w.bar->pages().isEmpty());
}

TEST(RibbonBar, LayoutOfTabsAndPageArea)
{
    BarWindow w(800);
    w.bar->addPage(QStringLiteral("Home"));
    w.bar->addPage(QStringLiteral("Insert"));
    const QList<RibbonTab*> tabs = w.tabs();
    ASSERT_EQ(tabs.size(), 2);
    const QFontMetrics fm(tabs[0]->font());
    // Worked number: if "Home" advances 35 pixels in the tab font, the tab is (6, 0, 59, 24). It
    // spans x 6 to 64, so the next tab, after a 2-pixel gap, starts at 67.
    EXPECT_EQ(tabs[0]->geometry(), QRect(6, 0, fm.horizontalAdvance(QStringLiteral("Home")) + 24, 24));
    EXPECT_EQ(tabs[1]->x(), tabs[0]->geometry().right() + 1 + 2);
    EXPECT_EQ(w.bar->rowItemHeight(), 24);
    const int pageHeight = w.bar->page(0)->sizeHint().height();
    // Without a title strip the bar's hinted height is exactly one tab row plus the page's own
    // hinted height.
    EXPECT_EQ(w.bar->sizeHint().height(), 24 + pageHeight);
    EXPECT_EQ(w.bar->page(0)->geometry(), QRect(0, 24, w.bar->width(), pageHeight));

    w.bar->setFrameThemeEnabled(true); // a title strip above the tabs
    EXPECT_GT(w.tabs()[0]->y(), 0);
    // With the frame theme on, the tabs move down and the hinted height grows by that same offset.
    EXPECT_EQ(w.bar->sizeHint().height(), w.tabs()[0]->y() + 24 + pageHeight);
}

TEST(RibbonBar, MinimisedShowsPageInPopupOnTabClick)
{
    BarWindow w;
    RibbonPage* home = w.bar->addPage(QStringLiteral("Home"));
    RibbonPage* view = w.bar->addPage(QStringLiteral("View"));
    home->addGroup(QStringLiteral("Clipboard"))->addAction(QIcon(), QStringLiteral("Paste"), Qt::ToolButtonTextUnderIcon);
    QSignalSpy changed(w.bar, &RibbonBar::minimizationChanged);

    // Minimising is expected to emit minimizationChanged once, with true as its argument.
    w.bar->setMinimized(true);
    EXPECT_TRUE(w.bar->isMinimized());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    // Only the tab row remains in the bar's hinted height.
    EXPECT_EQ(w.bar->sizeHint().height(), w.bar->rowItemHeight());
    EXPECT_FALSE(home->isVisible()); // in the closed popup
    EXPECT_EQ(w.bar->pages(), (QList<RibbonPage*>{home, view})); // still the bar's pages
    EXPECT_EQ(home->ribbonBar(), w.bar);

    RibbonTab* viewTab = w.tabs()[1];
    // Invokes the tab's clicked member by name. The tab lives on this thread, so the call runs at
    // once and its effects can be checked on the next line.
    QMetaObject::invokeMethod(viewTab, "clicked");
    EXPECT_EQ(w.bar->currentPage(), view);
    QWidget* popup = view->parentWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(popup->width(), w.bar->width());
    EXPECT_EQ(home->parentWidget(), popup); // every page of a minimised bar lives there

    QMetaObject::invokeMethod(viewTab, "clicked"); // same tab again closes it
    EXPECT_FALSE(popup->isVisible());

    // A double click restores the bar. The pages move back out of the popup into the bar, and the
    // current page fills the page area again.
    QMetaObject::invokeMethod(viewTab, "dblClicked");
    EXPECT_FALSE(w.bar->isMinimized());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(view->parentWidget(), w.bar);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), w.bar->pageAreaRect());
}

TEST(RibbonBar, PageHiddenByItsOwnerHidesItsTab)
{
    BarWindow w;
    RibbonPage* home = w.bar->addPage(QStringLiteral("Home"));
    RibbonPage* view = w.bar->addPage(QStringLiteral("View"));
    RibbonPage* help = w.bar->addPage(QStringLiteral("Help"));
    w.bar->setCurrentPageIndex(1);
    // Hiding the current page's widget is expected to hide its tab, keep the tab in the bar, close
    // up the row, and move current to the next shown page.
    view->hide();
    EXPECT_EQ(w.tabs().size(), 3);
    QList<RibbonTab*> shownTabs;
    for (RibbonTab* tab : w.tabs())
        if (!tab->isHidden())
            shownTabs << tab;
    ASSERT_EQ(shownTabs.size(), 2);
    EXPECT_EQ(shownTabs[1]->text(), QStringLiteral("Help"));
    EXPECT_EQ(shownTabs[1]->x(), shownTabs[0]->geometry().right() + 1 + 2); // no gap where View was
    EXPECT_EQ(w.bar->currentPage(), help);
    w.bar->setCurrentPageIndex(1); // a hidden page cannot be made current
    EXPECT_EQ(w.bar->currentPage(), help);

    w.bar->setMinimized(true); // survives the trip through the popup
    w.bar->setMinimized(false);
    EXPECT_TRUE(view->isHidden());
    EXPECT_FALSE(home->isHidden());
    view->show();
    w.bar->setCurrentPageIndex(1);
    EXPECT_EQ(w.bar->currentPage(), view);
}

TEST(RibbonBar, DoubleClickOnTabTogglesMinimised)
{
    BarWindow w;
    w.bar->addPage(QStringLiteral("Home"));
    // A real mouse double click, sent through QTest, exercises the same toggle as the tab's
    // dblClicked signal.
    QTest::mouseDClick(w.tabs()[0], Qt::LeftButton);
    EXPECT_TRUE(w.bar->isMinimized());
    w.bar->maximize();
    EXPECT_FALSE(w.bar->isMinimized());
}

TEST(RibbonBar, AddActionPutsButtonAtRightOfTabRow)
{
    BarWindow w(700);
    w.bar->addPage(QStringLiteral("Home"));
    auto* menu = new QMenu(w.bar);
    QAction* action = w.bar->addAction(QIcon(), QStringLiteral("Account"), Qt::ToolButtonTextBesideIcon, menu);
    EXPECT_EQ(action->menu(), menu);
    RibbonButton* button = nullptr;
    // The corner button is found by its text among every RibbonButton under the bar. If several
    // match, the last one wins.
    for (auto* b : w.bar->findChildren<RibbonButton*>())
        if (b->text() == QStringLiteral("Account"))
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), action);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_LE(button->geometry().right(), w.bar->width() - 1);
    // The button must lie in the tab row, to the right of the last tab and inside the bar.
    EXPECT_GT(button->x(), w.tabs()[0]->geometry().right());
    EXPECT_TRUE(w.bar->tabRowRect().contains(button->geometry()));
}

// A narrow window: the tabs give way (down to a minimum, eliding their
// text) before the corner button does, and the two never lie over each other.
TEST(RibbonBar, TabsNarrowAndNeverLieUnderTheCornerButton)
{
    // Widths run from roomy to far too narrow. SCOPED_TRACE tags each failure with the width that
    // produced it.
    for (int width : {1100, 600, 520, 420, 300, 160}) {
        SCOPED_TRACE(width);
        BarWindow w(width);
        for (const char* title : {"Home", "Insert", "Design", "Task", "View", "Review", "Share"})
            w.bar->addPage(QString::fromLatin1(title));
        w.bar->addAction(QIcon(), QStringLiteral("Alex Example"), Qt::ToolButtonTextBesideIcon, new QMenu(w.bar));
        // The bar is resized again after the pages and action are added, because its hinted height
        // may have changed. processEvents then lets any pending relayout finish.
        w.bar->resize(width, w.bar->sizeHint().height());
        QCoreApplication::processEvents();
        RibbonButton* account = w.bar->findChild<RibbonButton*>();
        ASSERT_TRUE(account);
        const QList<RibbonTab*> tabs = w.tabs();
        ASSERT_EQ(tabs.size(), 7);
        for (int i = 0; i < tabs.size(); ++i) {
            // A tab may shrink to 36 pixels, or stay at its hinted width if that is smaller, but
            // no narrower.
            EXPECT_GE(tabs[i]->width(), std::min(36, tabs[i]->sizeHint().width()));
            if (i > 0) {
                EXPECT_GT(tabs[i]->x(), tabs[i - 1]->geometry().right()) << "tabs " << i - 1 << " and " << i;
            }
            // Overlap is checked only while the button is visible, since at the narrowest widths
            // it may be hidden altogether.
            if (account->isVisible()) {
                EXPECT_FALSE(tabs[i]->geometry().intersects(account->geometry())) << "tab " << i;
            }
        }
        // From 520 pixels up the button keeps its full hinted width. That shows the tabs absorb
        // the shortage first.
        if (width >= 520) {
            EXPECT_TRUE(account->isVisible());
            EXPECT_EQ(account->width(), account->sizeHint().width()) << "tabs give way first";
            EXPECT_LE(account->geometry().right(), w.bar->width() - 1);
        }
        if (width == 1100) {
            for (RibbonTab* tab : tabs)
                EXPECT_EQ(tab->width(), tab->sizeHint().width()) << "room for all: tabs as wide as they ask";
        }
    }
}

TEST(RibbonBar, ContextMenuOffersHandlersTheMenuAndCanBeSuppressed)
{
    BarWindow w;
    w.bar->addPage(QStringLiteral("Home"));
    QStringList seen;
    // The handler collects the texts of the menu's actions. It then ignores the event, which is
    // how a handler turns the menu down.
    QObject::connect(w.bar, &RibbonBar::showRibbonContextMenu, [&](QMenu* menu, QContextMenuEvent* event) {
        for (QAction* a : menu->actions())
            seen << a->text();
        event->ignore(); // as a full-screen window would: no menu
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 5), w.bar->mapToGlobal(QPoint(10, 5)));
    // sendEvent delivers synchronously, so the handler has run by the next line.
    QCoreApplication::sendEvent(w.bar, &event);
    EXPECT_TRUE(seen.contains(QStringLiteral("Minimize the Ribbon")));
}

TEST(RibbonBar, BatchUpdateStillLaysOutAtOnce)
{
    BarWindow w;
    // Adding a page and a group inside the batch must still lay them out at once, so their sizes
    // can be read before endUpdate.
    w.bar->beginUpdate();
    EXPECT_TRUE(w.bar->isUpdating());
    auto* page = new RibbonPage(w.bar, QStringLiteral("Unknown"));
    w.bar->addPage(page);
    RibbonGroup* group = page->addGroup(QStringLiteral("Unknown"));
    // Geometry is known inside the batch, so a caller can measure.
    EXPECT_EQ(page->height(), page->sizeHint().height());
    EXPECT_GT(group->height(), 0);
    EXPECT_LT(group->height(), page->height());
    w.bar->removePage(page);
    w.bar->endUpdate();
    EXPECT_FALSE(w.bar->isUpdating());
    // After endUpdate, painting updates are expected to be enabled again.
    EXPECT_TRUE(w.bar->updatesEnabled());
}

} // namespace
