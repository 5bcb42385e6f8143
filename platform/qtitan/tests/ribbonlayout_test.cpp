// When pages lay out and what they measure: a page fits its groups once per
// turn of the event loop and only while it can be seen, and sizes are
// measured again only for the controls whose text, font or icon changed.
#include <gtest/gtest.h>

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonControl.h"
#include "qtitan/RibbonGallery.h"
#include "qtitan/RibbonGalleryControl.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/RibbonTab.h"

#include "pageof.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Qtitan;

// Named, not anonymous: the test sources are compiled as one unit.
namespace pagelayout {

using Def = RibbonControlSizeDefinition;

QIcon swatch(const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The window and its bar at one width, the bar at once rather than when the
// window next lays out.
void setWidth(QMainWindow& window, RibbonBar* bar, int width)
{
    window.resize(width, 300);
    bar->resize(width, bar->height());
}

// A shown bar with a Home page of three groups (large, small and checkable
// buttons) and an Insert page under it.
struct Ribbon {
    QMainWindow window;
    RibbonBar* bar = new RibbonBar(&window);
    RibbonPage* home = nullptr;
    RibbonPage* insert = nullptr;
    QList<QAction*> actions;

    explicit Ribbon(int width = 1200, bool show = true)
    {
        window.setMenuBar(bar);
        window.setCentralWidget(new QWidget);
        home = bar->addPage(QStringLiteral("Home"));
        insert = bar->addPage(QStringLiteral("Insert"));
        for (int g = 0; g < 3; ++g) {
            RibbonGroup* group = home->addGroup(QStringLiteral("Group %1").arg(g));
            for (int i = 0; i < 4; ++i) {
                QAction* a = group->addAction(swatch(Qt::darkCyan), QStringLiteral("Command %1.%2").arg(g).arg(i),
                                              i == 0 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
                a->setCheckable(i == 3);
                actions << a;
            }
        }
        window.resize(width, 300);
        if (show) {
            window.show();
            settle();
        }
    }

    RibbonButton* button(QAction* action) const
    {
        for (RibbonGroup* group : home->groups())
            if (RibbonControl* control = group->controlByAction(action))
                return control->findChild<RibbonButton*>();
        return nullptr;
    }

    QList<int> measures() const
    {
        QList<int> counts;
        for (QAction* a : actions)
            counts << button(a)->measureCount();
        return counts;
    }
};

} // namespace pagelayout

using namespace pagelayout;

TEST(RibbonLayout, EnabledAndCheckedChangesNeitherLayOutNorMeasure)
{
    Ribbon r;
    const int layouts = r.home->layoutCount();
    const QList<int> measures = r.measures();
    const QRect before = r.home->group(1)->geometry();
    for (int round = 0; round < 100; ++round) {
        QAction* a = r.actions[round % r.actions.size()];
        a->setEnabled(round % 3 != 0);
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
    }
    settle();
    EXPECT_EQ(r.home->layoutCount(), layouts);
    EXPECT_EQ(r.measures(), measures);
    EXPECT_EQ(r.home->group(1)->geometry(), before);
    // The buttons took the state; a later text still reaches them.
    for (QAction* a : r.actions) {
        EXPECT_EQ(r.button(a)->isEnabled(), a->isEnabled()) << qPrintable(a->text());
        EXPECT_EQ(r.button(a)->isChecked(), a->isChecked()) << qPrintable(a->text());
    }
    EXPECT_FALSE(r.button(r.actions[0])->isEnabled());
    r.actions[3]->setText(QStringLiteral("Renamed"));
    r.actions[3]->setCheckable(false);
    EXPECT_EQ(r.button(r.actions[3])->text(), QStringLiteral("Renamed"));
    EXPECT_FALSE(r.button(r.actions[3])->isCheckable());
}

TEST(RibbonLayout, ABurstOfChangesLaysThePageOutOnceAtTheNextTurn)
{
    Ribbon r;
    const int layouts = r.home->layoutCount();
    RibbonGroup* group = r.home->addGroup(QStringLiteral("Late"));
    QList<QAction*> added;
    for (int i = 0; i < 20; ++i)
        added << group->addAction(swatch(Qt::red), QStringLiteral("Late %1").arg(i), Qt::ToolButtonTextBesideIcon);
    r.actions[0]->setText(QStringLiteral("A much longer first command"));
    EXPECT_EQ(r.home->layoutCount(), layouts) << "nothing is laid out before the event loop turns";
    settle();
    EXPECT_EQ(r.home->layoutCount(), layouts + 1);
    // The one pass placed everything that changed.
    EXPECT_GT(group->width(), 0);
    EXPECT_GE(group->x(), r.home->group(2)->geometry().right());
    EXPECT_GT(group->controlByAction(added.last())->x(), group->controlByAction(added.first())->x());
    EXPECT_GE(r.button(r.actions[0])->width(), r.button(r.actions[0])->sizeHint().width());
}

TEST(RibbonLayout, PagesThatCannotBeSeenWaitUntilTheyCan)
{
    // Under the current page: changes wait until the page comes on top.
    Ribbon r;
    EXPECT_EQ(r.insert->layoutCount(), 0);
    RibbonGroup* group = r.insert->addGroup(QStringLiteral("Media"));
    QAction* picture = group->addAction(swatch(Qt::red), QStringLiteral("Picture"), Qt::ToolButtonTextUnderIcon);
    settle();
    EXPECT_EQ(r.insert->layoutCount(), 0);
    r.bar->setCurrentPageIndex(1);
    EXPECT_EQ(r.insert->layoutCount(), 1);
    EXPECT_GT(group->width(), 0);
    EXPECT_EQ(group->controlByAction(picture)->height(), 66);

    // Never shown, so without a width: nothing is laid out, and no group is
    // folded into a button for want of room.
    Ribbon hidden(1200, false);
    RibbonGroup* under = hidden.insert->addGroup(QStringLiteral("Under"));
    under->addAction(swatch(Qt::red), QStringLiteral("Covered"), Qt::ToolButtonTextUnderIcon);
    settle();
    EXPECT_EQ(hidden.home->layoutCount(), 0);
    for (RibbonGroup* g : hidden.home->groups()) {
        EXPECT_EQ(g->currentSize(), Def::GroupLarge);
        EXPECT_TRUE(g->findChildren<RibbonButton*>(Qt::FindDirectChildrenOnly).isEmpty());
    }
    hidden.window.show();
    settle();
    EXPECT_EQ(hidden.home->layoutCount(), 1);
    EXPECT_GT(hidden.home->group(2)->x(), hidden.home->group(1)->x());
    // Shown under the current page: not laid out nor measured, so its
    // button is not even made.
    EXPECT_EQ(hidden.insert->layoutCount(), 0);
    EXPECT_TRUE(under->findChildren<RibbonButton*>().isEmpty());
}

TEST(RibbonLayout, APageNeverOnTopMakesNoButtonsAndTheyShowWhatWasSetMeanwhile)
{
    Ribbon r(1200, false);
    RibbonGroup* media = r.insert->addGroup(QStringLiteral("Media"));
    QAction* picture = media->addAction(swatch(Qt::red), QStringLiteral("Picture"), Qt::ToolButtonTextUnderIcon,
                                        new QMenu(&r.window), QToolButton::InstantPopup);
    QAction* video = media->addAction(swatch(Qt::red), QStringLiteral("Video"), Qt::ToolButtonTextBesideIcon);
    QAction* audio = media->addAction(swatch(Qt::red), QStringLiteral("Audio"), Qt::ToolButtonTextBesideIcon);
    QAction* plain = media->addAction(swatch(Qt::red), QStringLiteral("Plain"), Qt::ToolButtonTextBesideIcon);
    auto* outside = new QAction(QStringLiteral("Outside"), &r.window);
    outside->setMenu(new QMenu(&r.window));
    media->addAction(outside);
    // State given while no button exists yet.
    video->setCheckable(true);
    video->setChecked(true);
    video->setEnabled(false);
    audio->setText(QStringLiteral("Sound"));
    audio->setToolTip(QStringLiteral("Play a sound"));
    plain->setMenu(new QMenu(&r.window)); // keeps the mode it was added with
    r.window.show();
    settle();
    r.bar->sizeHint(); // the bar's size does not measure pages never on top
    EXPECT_EQ(r.home->findChildren<RibbonButton*>().size(), r.actions.size());
    EXPECT_TRUE(r.insert->findChildren<RibbonButton*>().isEmpty());
    EXPECT_EQ(media->controlCount(), 5);
    ASSERT_NE(media->controlByAction(video), nullptr);

    r.bar->setCurrentPageIndex(1);
    settle();
    auto button = [media](QAction* a) { return media->controlByAction(a)->findChild<RibbonButton*>(); };
    for (QAction* a : {picture, video, audio, plain, outside}) {
        ASSERT_NE(button(a), nullptr) << qPrintable(a->text());
        EXPECT_EQ(button(a)->defaultAction(), a);
        EXPECT_GE(button(a)->width(), button(a)->sizeHint().width()) << qPrintable(a->text());
        EXPECT_TRUE(button(a)->isVisible()) << qPrintable(a->text());
    }
    EXPECT_TRUE(button(picture)->isLarge());
    EXPECT_EQ(button(picture)->popupMode(), QToolButton::InstantPopup);
    EXPECT_TRUE(button(video)->isCheckable());
    EXPECT_TRUE(button(video)->isChecked());
    EXPECT_FALSE(button(video)->isEnabled());
    EXPECT_EQ(button(audio)->text(), QStringLiteral("Sound"));
    EXPECT_EQ(button(audio)->toolTip(), QStringLiteral("Play a sound"));
    EXPECT_EQ(button(plain)->popupMode(), QToolButton::DelayedPopup);
    EXPECT_FALSE(button(outside)->isLarge());
    EXPECT_EQ(button(outside)->popupMode(), QToolButton::MenuButtonPopup);
    // Made, the buttons follow their actions as before.
    video->setEnabled(true);
    EXPECT_TRUE(button(video)->isEnabled());
}

TEST(RibbonLayout, MeasuringAControlMakesItsButtonAtOnce)
{
    // As a description parser does on a page never on top: measure the
    // control, then fit the button found among the action's widgets.
    Ribbon r(1200, false);
    RibbonGroup* group = r.insert->addGroup(QStringLiteral("View"));
    QAction* toggle = group->addAction(swatch(Qt::red), QStringLiteral("Show"), Qt::ToolButtonTextUnderIcon);
    RibbonControl* control = group->controlByAction(toggle);
    ASSERT_NE(control, nullptr);
    const int shown = control->sizeHint().width();
    RibbonButton* button = nullptr;
    for (QObject* object : toggle->associatedObjects())
        if (auto* b = qobject_cast<RibbonButton*>(object))
            button = b;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, control->findChild<RibbonButton*>());
    button->setMinimumWidth(shown + 40);
    r.window.show();
    r.bar->setCurrentPageIndex(1);
    settle();
    EXPECT_EQ(button->width(), shown + 40);
    EXPECT_TRUE(button->isLarge());
}

TEST(RibbonLayout, AHiddenControlMakesNoButtonUntilShown)
{
    Ribbon r(1200, false);
    RibbonGroup* group = r.home->addGroup(QStringLiteral("Late"));
    QAction* hidden = group->addAction(swatch(Qt::red), QStringLiteral("Hidden"), Qt::ToolButtonTextBesideIcon);
    hidden->setVisible(false);
    r.window.show();
    settle();
    EXPECT_EQ(group->controlByAction(hidden)->findChild<RibbonButton*>(), nullptr);
    hidden->setVisible(true);
    settle();
    RibbonButton* button = group->controlByAction(hidden)->findChild<RibbonButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->width(), button->sizeHint().width());
}

TEST(RibbonLayout, ATabMeasuresItsTextOnceUntilTextFontOrStyleChange)
{
    Ribbon r;
    RibbonTab* tab = nullptr;
    for (RibbonTab* t : r.bar->findChildren<RibbonTab*>())
        if (t->text() == QStringLiteral("Home"))
            tab = t;
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->measureCount(), 1);
    const int width = tab->width();
    // Every change of the bar lays out all tabs; none measures again.
    for (int i = 0; i < 5; ++i)
        r.bar->addPage(QStringLiteral("Extra %1").arg(i));
    r.bar->setCurrentPageIndex(1);
    r.bar->resize(r.bar->width() - 10, r.bar->height());
    settle();
    EXPECT_EQ(tab->measureCount(), 1);

    r.home->setTitle(QStringLiteral("Home and more"));
    EXPECT_EQ(tab->measureCount(), 2);
    EXPECT_GT(tab->width(), width);
    const int titled = tab->width();
    QFont font = r.bar->font();
    font.setPointSize(font.pointSize() + 6);
    r.bar->setFont(font);
    settle();
    EXPECT_EQ(tab->measureCount(), 3);
    EXPECT_GT(tab->width(), titled);
}

TEST(RibbonLayout, ATextFontOrMenuChangeMeasuresOnlyItsOwnControl)
{
    struct Case {
        const char* what;
        void (*change)(QWidget* window, QAction*, RibbonButton*);
    };
    const Case cases[] = {
        {"text", [](QWidget*, QAction* a, RibbonButton*) { a->setText(QStringLiteral("Renamed command with more words")); }},
        {"font", [](QWidget*, QAction*, RibbonButton* b) {
             QFont f = b->font();
             f.setPointSize(f.pointSize() + 6);
             b->setFont(f);
         }},
        {"menu", [](QWidget* window, QAction* a, RibbonButton*) { a->setMenu(new QMenu(window)); }},
    };
    for (const Case& c : cases) {
        Ribbon r;
        QAction* changed = r.actions[5];
        RibbonButton* button = r.button(changed);
        const int width = button->sizeHint().width();
        const int layouts = r.home->layoutCount();
        QList<int> expected = r.measures();
        c.change(&r.window, changed, button);
        settle();
        const QList<int> after = r.measures();
        for (int i = 0; i < after.size(); ++i) {
            if (r.actions[i] == changed)
                EXPECT_GT(after[i], expected[i]) << c.what;
            else
                EXPECT_EQ(after[i], expected[i]) << c.what << ": control " << i << " measured again";
        }
        EXPECT_GT(button->sizeHint().width(), width) << c.what;
        EXPECT_EQ(button->width(), button->sizeHint().width()) << c.what;
        EXPECT_EQ(r.home->layoutCount(), layouts + 1) << c.what;
    }
}

TEST(RibbonLayout, NarrowingFoldsGroupsByTheirCurrentSizes)
{
    const QString longer = QStringLiteral("A command whose title is a good deal longer");
    std::vector<Def::GroupSize> expected;
    // Widths are kept between passes: a text that grew after they were first
    // measured must count as it does on a page built with it.
    for (int width : {1200, 700, 500, 300, 120}) {
        Ribbon fresh(2000);
        fresh.actions[9]->setText(longer);
        setWidth(fresh.window, fresh.bar, width);
        for (RibbonGroup* g : fresh.home->groups())
            expected.push_back(g->currentSize());
    }
    Ribbon r(2000);
    r.actions[9]->setText(longer);
    settle();
    std::vector<Def::GroupSize> sizes;
    for (int width : {1200, 700, 500, 300, 120}) {
        setWidth(r.window, r.bar, width);
        for (RibbonGroup* g : r.home->groups())
            sizes.push_back(g->currentSize());
        if (width >= 500) {
            EXPECT_LE(r.home->group(2)->geometry().right(), width) << width;
        }
    }
    EXPECT_EQ(sizes, expected);
    EXPECT_EQ(r.home->group(2)->currentSize(), Def::GroupPopup) << "the narrowest folds the last group";
    EXPECT_FALSE(r.home->group(2)->findChildren<RibbonButton*>(Qt::FindDirectChildrenOnly).isEmpty());

    setWidth(r.window, r.bar, 2000);
    for (RibbonGroup* g : r.home->groups())
        EXPECT_EQ(g->currentSize(), Def::GroupLarge);
    EXPECT_TRUE(r.button(r.actions[9])->isVisible());
}

namespace pagelayout {

// A group that is never narrower than its caption plus a margin, as an
// application's groups may be: its size hint adds to the kit's width.
class CaptionGroup : public RibbonGroup {
public:
    using RibbonGroup::RibbonGroup;
    QSize sizeHint() const override
    {
        const QSize kit = RibbonGroup::sizeHint();
        return {std::max(kit.width(), fontMetrics().horizontalAdvance(title()) + 60) + 8, kit.height()};
    }
};

using CaptionPage = ribbontest::PageOf<CaptionGroup>;

// A shown window 3000 pixels wide whose one page has four caption groups of
// `commands` large buttons each.
struct CaptionRibbon {
    QMainWindow window;
    RibbonBar* bar = new RibbonBar(&window);
    CaptionPage* page = new CaptionPage(bar, QStringLiteral("Home"));

    CaptionRibbon(const QString& caption, int commands)
    {
        window.setMenuBar(bar);
        bar->addPage(page);
        for (int g = 0; g < 4; ++g) {
            RibbonGroup* group = page->addGroup(caption.arg(g));
            for (int i = 0; i < commands; ++i)
                group->addAction(swatch(Qt::darkCyan), QStringLiteral("Cmd %1").arg(i), Qt::ToolButtonTextUnderIcon);
        }
        window.resize(3000, 300);
        window.show();
        settle();
    }
};

} // namespace pagelayout

TEST(RibbonLayout, GroupsReducedOnceComeBackWhenThereIsRoomAgain)
{
    CaptionRibbon r(QStringLiteral("A rather long group caption %1"), 3);
    CaptionPage* page = r.page;
    const int full = page->sizeHint().width();
    for (RibbonGroup* g : page->groups())
        ASSERT_EQ(g->currentSize(), Def::GroupLarge);
    for (int width : {full / 2, 100, full + 4})
        setWidth(r.window, r.bar, width);
    for (RibbonGroup* g : page->groups())
        EXPECT_EQ(g->currentSize(), Def::GroupLarge) << qPrintable(g->title());
    EXPECT_EQ(page->sizeHint().width(), full);
}

TEST(RibbonLayout, AGalleryThatShrinksWithItsGroupSettlesAtOneSize)
{
    // Five items wide in a large group, two in a reduced one: the page must
    // judge each size by what the gallery shows at that size, or it swings
    // between the two at every turn of the event loop.
    QMainWindow window;
    auto* bar = new RibbonBar(&window);
    window.setMenuBar(bar);
    RibbonPage* page = bar->addPage(QStringLiteral("Design"));
    RibbonGroup* styles = page->addGroup(QStringLiteral("Styles"));
    auto* control = new RibbonGalleryControl;
    control->setContentsMargins(0, 0, 0, 0);
    control->sizeDefinition(Def::GroupLarge)->setMaximumItemCount(5);
    for (Def::GroupSize size : {Def::GroupSmall, Def::GroupPopup})
        control->sizeDefinition(size)->setMinimumItemCount(2);
    styles->addControl(control);
    auto* gallery = new RibbonGallery(control);
    gallery->setItemSize(QSize(60, 53));
    RibbonGroup* tools = page->addGroup(QStringLiteral("Tools"));
    for (int i = 0; i < 3; ++i)
        tools->addAction(swatch(Qt::darkCyan), QStringLiteral("Tool %1").arg(i), Qt::ToolButtonTextUnderIcon);
    window.resize(3000, 300);
    window.show();
    settle();
    ASSERT_EQ(styles->currentSize(), Def::GroupLarge);
    const int large = page->sizeHint().width();

    // Reduced first, then room for everything but the gallery at its full
    // five items.
    for (int width : {large - 300, large - 100}) {
        setWidth(window, bar, width);
        settle();
    }
    const int layouts = page->layoutCount();
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_EQ(page->layoutCount(), layouts);
    EXPECT_NE(styles->currentSize(), Def::GroupLarge);
    EXPECT_LE(tools->geometry().right(), page->width());
}

namespace pagelayout {

QList<QWidget*> scrollButtons(const RibbonPage* page)
{
    QList<QWidget*> result;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (QByteArray(w->metaObject()->className()) == "Qtitan::detail::RibbonScrollButton")
            result << w;
    std::sort(result.begin(), result.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return result;
}

// The grey level of the darkest or lightest pixel of area against colour.
int strongestContrast(const QImage& image, const QRect& area, const QColor& colour)
{
    int best = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            best = std::max(best, std::abs(qGray(image.pixel(x, y)) - qGray(colour.rgb())));
    return best;
}

} // namespace pagelayout

// Each group folded is still wider than its kit measure (its caption): the
// first choice guesses short, and the page chooses again with what it saw
// rather than leaving the last group cut off.
TEST(RibbonLayout, FoldedGroupsWiderThanGuessedStillAllFit)
{
    CaptionRibbon r(QStringLiteral("Caption %1"), 6);
    CaptionPage* page = r.page;
    // Folded, each group is as wide as its caption asks.
    int folded = 8;
    for (RibbonGroup* g : page->groups())
        folded += g->fontMetrics().horizontalAdvance(g->title()) + 68;
    setWidth(r.window, r.bar, folded + 10);
    settle();
    for (RibbonGroup* g : page->groups())
        EXPECT_LE(g->geometry().right(), page->width() - 1) << qPrintable(g->title());
    EXPECT_TRUE(scrollButtons(page).isEmpty() || !scrollButtons(page).first()->isVisible());
}

// Home given groups enough that at 230 px even folded they do not fit.
void narrowHomeTooFarToFit(Ribbon& r)
{
    for (int g = 3; g < 8; ++g) {
        RibbonGroup* group = r.home->addGroup(QStringLiteral("Group %1").arg(g));
        group->addAction(swatch(Qt::darkCyan), QStringLiteral("Command"), Qt::ToolButtonTextUnderIcon);
    }
    settle();
    setWidth(r.window, r.bar, 230);
    settle();
}

// Too narrow for even the folded groups: the page scrolls, with a button at
// each end it can scroll towards, and every group can be brought into view.
TEST(RibbonLayout, GroupsThatDoNotFitFoldedScrollAndEachCanBeBroughtIntoView)
{
    Ribbon r(2000);
    narrowHomeTooFarToFit(r);
    RibbonPage* page = r.home;
    const QList<RibbonGroup*> groups = page->groups();
    for (RibbonGroup* g : groups)
        ASSERT_EQ(g->currentSize(), Def::GroupPopup) << "folded before scrolling";
    QList<QWidget*> buttons = scrollButtons(page);
    ASSERT_EQ(buttons.size(), 2);
    QWidget* left = buttons[0];
    QWidget* right = buttons[1];
    EXPECT_FALSE(left->isVisible());
    ASSERT_TRUE(right->isVisible());
    EXPECT_EQ(right->geometry().right(), page->width() - 1);
    EXPECT_EQ(groups.first()->x(), 4);

    // The arrow stands out of the button.
    const QImage image = page->grab().toImage();
    const QRect arrow(right->geometry().center() - QPoint(3, 5), QSize(7, 11));
    EXPECT_GE(strongestContrast(image, arrow, image.pixelColor(right->geometry().topLeft() + QPoint(2, 2))), 100);

    // Scrolling right: each group comes fully into view beside the buttons.
    QSet<RibbonGroup*> seen;
    for (int clicks = 0; right->isVisible() && clicks < 20; ++clicks) {
        for (RibbonGroup* g : groups)
            if (g->x() >= (left->isVisible() ? left->width() : 0) && g->geometry().right() < right->x())
                seen.insert(g);
        QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
        settle();
    }
    EXPECT_FALSE(right->isVisible());
    EXPECT_TRUE(left->isVisible());
    EXPECT_EQ(groups.last()->geometry().right(), page->width() - 1 - 4) << "the last group ends at the margin";
    for (RibbonGroup* g : groups)
        if (g->x() >= left->width())
            seen.insert(g);
    EXPECT_EQ(seen.size(), groups.size());

    for (int clicks = 0; left->isVisible() && clicks < 20; ++clicks) {
        QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
        settle();
    }
    EXPECT_EQ(groups.first()->x(), 4);

    // Room again: no scrolling, no buttons.
    setWidth(r.window, r.bar, 2000);
    settle();
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(right->isVisible());
    EXPECT_EQ(groups.first()->x(), 4);
}

// Home's right scroll button once it is too narrow, shown; null if it is not.
QAbstractButton* scrollRightOfANarrowHome(Ribbon& r)
{
    narrowHomeTooFarToFit(r);
    const QList<QWidget*> buttons = scrollButtons(r.home);
    auto* right = buttons.size() == 2 ? qobject_cast<QAbstractButton*>(buttons[1]) : nullptr;
    return right && right->isVisible() ? right : nullptr;
}

// The page's scroll buttons behave as QTabBar's: a press held down scrolls
// again and again, and a press taken off the button before its release
// scrolls nothing. The events go through the window, as a mouse's do.
TEST(RibbonLayout, ScrollButtonsRepeatWhileHeldAndScrollOnlyOnAClick)
{
    Ribbon r(2000);
    QAbstractButton* right = scrollRightOfANarrowHome(r);
    ASSERT_TRUE(right);
    QWindow* window = r.window.windowHandle();
    const QPoint at = right->mapTo(&r.window, right->rect().center());
    RibbonGroup* first = r.home->groups().first();
    const int start = first->x();

    // Pressed, then taken off the button and released there.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseMove(window, at - QPoint(120, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at - QPoint(120, 0));
    settle();
    EXPECT_EQ(first->x(), start) << "scrolled by a press that was no click";

    // Held down: it scrolls on its own, step after step.
    QSignalSpy steps(right, SIGNAL(scrollRequested(int)));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return steps.count() >= 2 || !right->isVisible(); }, 10000));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    settle();
    EXPECT_GE(steps.count(), 2) << "no repeat while held";
    EXPECT_LT(first->x(), start);
}

// Held until the page cannot scroll further that way: the button goes, and
// with it its repeat; the page lays out no more while the press is held, and
// the button is not left down for when it shows again.
TEST(RibbonLayout, ScrollButtonHeldToTheEndStopsRepeating)
{
    Ribbon r(2000);
    QAbstractButton* right = scrollRightOfANarrowHome(r);
    ASSERT_TRUE(right);
    QWindow* window = r.window.windowHandle();
    const QPoint at = right->mapTo(&r.window, right->rect().center());

    QTest::mousePress(window, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !right->isVisible(); }, 20000)) << "never reached the end";
    // Several repeat intervals with the press still held.
    QSignalSpy steps(right, SIGNAL(scrollRequested(int)));
    const int layouts = r.home->layoutCount();
    QTest::qWait(4 * right->autoRepeatInterval() + right->autoRepeatDelay());
    EXPECT_EQ(steps.count(), 0) << "a hidden button went on repeating";
    EXPECT_EQ(r.home->layoutCount(), layouts) << "the page went on laying out";
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    settle();
    EXPECT_FALSE(right->isDown());
}
