/*
 * Exercises the ribbon customize manager through two or more ribbontest::Window fixtures built the
 * same way. The tests cover page, group and action ids, named categories, and state saved and
 * loaded as XML, including loading into a second window. They also check that bad state is refused
 * and that edit mode makes reset and commit act on a separate copy. Most checks take outline() and
 * save() before and after an operation and compare them, to prove the bar changed as expected or
 * not at all.
 */
#include "ribbonwindow.h"

#include <QBuffer>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <memory>

using namespace Qtitan;
using ribbontest::AppPage;
using ribbontest::Window;

namespace {

TEST(RibbonCustomizeManager, IdsAreStableAcrossWindowsAndStickToTheirObjects)
{
    Window a;
    Window b;
    QStringList idsA;
    QStringList idsB;
    // Both windows are walked in the same order: pages, each page's groups, then all actions.
    // Equal lists therefore show that an id does not depend on which window instance holds the
    // object.
    for (Window* w : {&a, &b}) {
        // Picks the list to fill for the window being walked, so one loop body serves both
        // windows.
        QStringList& ids = w == &a ? idsA : idsB;
        for (RibbonPage* page : w->bar->pages()) {
            ids << w->manager->pageId(page);
            for (RibbonGroup* group : page->groups())
                ids << w->manager->groupId(group);
        }
        for (QAction* action : w->manager->actionsAll())
            ids << w->manager->actionId(action);
    }
    EXPECT_EQ(idsA, idsB);
    for (const QString& id : idsA)
        EXPECT_FALSE(id.isEmpty());
    // Building a set drops duplicates, so a set as large as the list means no two objects in one
    // window share an id.
    EXPECT_EQ(QSet<QString>(idsA.begin(), idsA.end()).size(), idsA.size()); // unique within a window

    // actionsAll reaches into menus and skips separators.
    EXPECT_NE(a.action(QStringLiteral("Paste Text")), nullptr);
    for (QAction* action : a.manager->actionsAll())
        EXPECT_FALSE(action->isSeparator());

    // Changing the visible title must not change the id, so ids cannot be taken from the title
    // text.
    RibbonPage* home = a.page(QStringLiteral("Home"));
    const QString id = a.manager->pageId(home);
    home->setTitle(QStringLiteral("Start"));
    EXPECT_EQ(a.manager->pageId(home), id);
}

TEST(RibbonCustomizeManager, CategoriesKeepTheirOrderAndContent)
{
    Window w;
    RibbonPage* home = w.page(QStringLiteral("Home"));
    QAction* bold = w.action(QStringLiteral("Bold"));
    // Parented to the window but placed on no ribbon; adding it to a category is the only thing
    // that makes actionsAll and actionId know it.
    auto* loose = new QAction(QStringLiteral("Loose command"), &w.window);
    w.manager->addToCategory(QStringLiteral("Main Tabs"), home);
    w.manager->addToCategory(QStringLiteral("Home"), home->group(0));
    w.manager->addToCategory(QStringLiteral("All Commands"), bold);
    w.manager->addToCategory(QStringLiteral("All Commands"), loose);
    // The repeated add must be ignored, so the list below stays {bold, loose} rather than holding
    // bold twice.
    w.manager->addToCategory(QStringLiteral("All Commands"), bold); // once only
    // Categories come back in order of first use; this order is not alphabetical, so a sorted
    // result would fail.
    EXPECT_EQ(w.manager->categories(),
              (QStringList{QStringLiteral("Main Tabs"), QStringLiteral("Home"), QStringLiteral("All Commands")}));
    EXPECT_EQ(w.manager->pagesByCategory(QStringLiteral("Main Tabs")), QList<RibbonPage*>{home});
    EXPECT_EQ(w.manager->groupsByCategory(QStringLiteral("Home")), QList<RibbonGroup*>{home->group(0)});
    EXPECT_EQ(w.manager->actionsByCategory(QStringLiteral("All Commands")), (QList<QAction*>{bold, loose}));
    EXPECT_TRUE(w.manager->actionsAll().contains(loose));
    EXPECT_FALSE(w.manager->actionId(loose).isEmpty());
}

// A customisation written by hand in the saved-state format.
QByteArray customised(const Window& w)
{
    RibbonCustomizeManager* m = w.manager;
    RibbonPage* home = w.page(QStringLiteral("Home"));
    RibbonPage* insert = w.page(QStringLiteral("Insert"));
    // Placeholders %1 to %6 are filled in argument order below. The sibling Other element is
    // expected to be ignored. Insert keeps only its second group. A custom page with a custom
    // group sits between Insert and Home, and Home is last and hidden. The action with an empty
    // nameId does not appear in the expected Favourites list.
    const QString xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<Storage><Other/>
<RibbonBar>
  <RibbonPage nameId="%1" title="Insert">
    <RibbonGroup nameId="%2" title="Pictures"/>
  </RibbonPage>
  <RibbonPage nameId="Mine" type="CustomPage" title="My Tab">
    <RibbonGroup nameId="G1" type="CustomGroup" title="Favourites">
      <RibbonAction nameId="%3"/>
      <RibbonAction nameId=""/>
      <RibbonAction nameId="%4"/>
    </RibbonGroup>
  </RibbonPage>
  <RibbonPage nameId="%5" title="Home" visible="false">
    <RibbonGroup nameId="%6" title="Clipboard"/>
  </RibbonPage>
</RibbonBar>
</Storage>
)")
                            .arg(m->pageId(insert), m->groupId(insert->group(1)),
                                 m->actionId(w.action(QStringLiteral("Bold"))),
                                 m->actionId(w.action(QStringLiteral("Paste Text"))), m->pageId(home),
                                 m->groupId(home->group(0)));
    return xml.toUtf8();
}

TEST(RibbonCustomizeManager, StateRoundTripsThroughXmlIntoAnotherWindow)
{
    Window a;
    ASSERT_TRUE(a.load(customised(a)));
    const QStringList expected = {
        QStringLiteral("Insert"),  QStringLiteral("  Pictures: Picture"),
        QStringLiteral("My Tab"),  QStringLiteral("  Favourites: Bold,Paste Text"),
        QStringLiteral("(Home)"),  QStringLiteral("  Clipboard: Paste,Cut,Copy"),
        QStringLiteral("Tag View"), QStringLiteral("  Tags: Show Tags"), // the application's page keeps its place at the end
    };
    // A page in parentheses is the one loaded with visible="false"; Tag View follows the loaded
    // pages.
    EXPECT_EQ(a.outline(), expected);
    EXPECT_NE(qobject_cast<AppPage*>(a.page(QStringLiteral("My Tab"))), nullptr); // made by the manager's factory
    // Home was hidden by the load, yet the page left current must be a visible one.
    EXPECT_FALSE(a.bar->currentPage()->isHidden());

    const QByteArray saved = a.save();
    QXmlStreamReader xml(saved);
    QStringList structure;
    // readNextStartElement returns false at end elements; the atEnd test keeps the walk going
    // until the whole document is read, and the continue skips tokens that are not start elements.
    while (xml.readNextStartElement() || !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        const auto attrs = xml.attributes();
        // Elements without a type attribute become "Name:", so the count of "RibbonAction:" below
        // counts plain actions; two means the empty-id action was not written.
        structure << xml.name().toString() + QLatin1Char(':') + attrs.value(QStringLiteral("type")).toString();
        // Only RibbonBar may lack nameId, so the saved output has no Storage or Other wrapper
        // around the bar.
        EXPECT_TRUE(xml.name() == QLatin1String("RibbonBar") || attrs.hasAttribute(QStringLiteral("nameId")));
    }
    EXPECT_TRUE(structure.contains(QStringLiteral("RibbonPage:CustomPage")));
    EXPECT_TRUE(structure.contains(QStringLiteral("RibbonGroup:CustomGroup")));
    EXPECT_EQ(structure.count(QStringLiteral("RibbonAction:")), 2);
    EXPECT_FALSE(saved.contains("Tag View")); // the application shows contextual pages itself

    Window b;
    ASSERT_TRUE(b.load(saved));
    EXPECT_EQ(b.outline(), expected);
    // The second window's output must equal the first's byte for byte, so saving depends only on
    // the loaded state.
    EXPECT_EQ(b.save(), saved);
    // The custom group's buttons trigger the very same actions.
    RibbonGroup* favourites = b.page(QStringLiteral("My Tab"))->group(0);
    EXPECT_EQ(favourites->actions().first(), b.action(QStringLiteral("Bold")));

    // Loading again reuses what exists instead of piling up copies.
    ASSERT_TRUE(b.load(saved));
    EXPECT_EQ(b.outline(), expected);
}

TEST(RibbonCustomizeManager, MalformedOrUnknownStateIsRefusedWithoutHarm)
{
    Window w;
    const QByteArray before = w.save();
    const QStringList outline = w.outline();
    RibbonCustomizeManager* m = w.manager;
    const QString home = m->pageId(w.page(QStringLiteral("Home")));
    const QString clipboard = m->groupId(w.page(QStringLiteral("Home"))->group(0));
    const struct {
        const char* name;
        QString xml;
    } cases[] = {
        {"empty", QString()},
        {"not xml", QStringLiteral("stateRibbon=1")},
        {"no bar", QStringLiteral("<?xml version=\"1.0\"?><Other/>")},
        {"cut off", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\">").arg(home)},
        {"page without id", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage title=\"x\"/></RibbonBar>")},
        {"unknown page", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"Page:Gone\"/></RibbonBar>")},
        {"unknown group", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\"><RibbonGroup "
                                         "nameId=\"%1/Gone\"/></RibbonPage></RibbonBar>")
                              .arg(home)},
        {"unknown command", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\"><RibbonGroup "
                                           "nameId=\"\" type=\"CustomGroup\"><RibbonAction nameId=\"Gone\"/>"
                                           "</RibbonGroup></RibbonPage></RibbonBar>")
                                .arg(home)},
        {"stranger in bar", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><Toolbar/></RibbonBar>")},
        {"stranger in page", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\"><Button/>"
                                            "</RibbonPage></RibbonBar>")
                                 .arg(home)},
        {"bad type", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\"><RibbonGroup "
                                    "nameId=\"%2\" type=\"Weird\"/></RibbonPage></RibbonBar>")
                         .arg(home, clipboard)},
        {"trailing junk", QStringLiteral("<?xml version=\"1.0\"?><RibbonBar/><RibbonBar/>")},
    };
    // The cut-off case names a real page before it breaks, so each case passes only if nothing is
    // applied before the error is found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(w.load(c.xml.toUtf8()));
        EXPECT_EQ(w.outline(), outline);
        EXPECT_EQ(w.save(), before);
    }
    // An unopened QBuffer cannot be read, so loading from it must fail like a null device.
    QBuffer closed; // a device that cannot be read
    EXPECT_FALSE(m->loadStateFromDevice(&closed));
    EXPECT_FALSE(m->loadStateFromDevice(nullptr));
}

TEST(RibbonCustomizeManager, EditModeResetAndCommit)
{
    Window w;
    const QStringList defaults = w.outline();
    ASSERT_TRUE(w.load(customised(w)));
    const QStringList custom = w.outline();
    ASSERT_NE(custom, defaults);

    // Neither call here may change the bar: commit has no edit copy to apply, and a tool bar
    // passed to reset is refused.
    w.manager->commit(); // outside edit mode: nothing to apply
    EXPECT_EQ(w.outline(), custom);
    w.manager->reset(new QToolBar(&w.window)); // a tool bar is not the ribbon
    EXPECT_EQ(w.outline(), custom);

    // In edit mode, reset touches only the copy; leaving edit mode without commit discards it.
    w.manager->setEditMode(true);
    w.manager->reset(); // the edit copy only
    EXPECT_EQ(w.outline(), custom);
    w.manager->setEditMode(false); // dropped, never applied
    EXPECT_EQ(w.outline(), custom);

    // QPointer turns null when the page is deleted, which is how its removal is seen below.
    QPointer<RibbonPage> mine = w.page(QStringLiteral("My Tab"));
    // Only the order reset, commit, then leaving edit mode brings the defaults onto the bar.
    w.manager->setEditMode(true);
    w.manager->reset();
    w.manager->commit();
    w.manager->setEditMode(false);
    EXPECT_EQ(w.outline(), defaults);
    EXPECT_TRUE(mine.isNull()); // the user's page is gone, the ribbon's own came back

    w.manager->reset(); // outside edit mode straight onto the bar: already default
    EXPECT_EQ(w.outline(), defaults);
}

} // namespace

