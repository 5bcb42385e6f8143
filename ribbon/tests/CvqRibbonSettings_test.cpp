// The stored customisation: written and read as the kit's state XML under
// "stateRibbon", checked against the current ribbon, and replaced by the
// default layout whenever it does not fit.
#include <gtest/gtest.h>

#include "Customization/CRibbonConfigurationManager.h"
#include "Customization/CvqRibbonCustomizeManager.h"
#include "Customization/CvqRibbonSettings.h"
#include "fixtureribbon.h"
#include "ribbondeck/CvqRibbonBar.h"

#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <cocoa/propertylist.h>

#include <QBuffer>
#include <QSettings>

namespace {

using Quillmap::CvqRibbonCustomizeManager;

QByteArray storedState()
{
    // Reads the saved ribbon state from the application's default QSettings; an unset key gives an
    // empty array.
    return QSettings().value("stateRibbon").toByteArray();
}

void storeState(const QByteArray& state)
{
    QSettings().setValue("stateRibbon", state);
}

// The cast gives null when the bar's customize manager is not of this class, so callers that
// dereference it assume the fixture always installs one.
CvqRibbonCustomizeManager* managerOf(const ribbontest::FixtureWindow& fixture)
{
    return qobject_cast<CvqRibbonCustomizeManager*>(fixture.controller->ribbonBar()->customizeManager());
}

// Pages as "title[hidden]: group, group".
QStringList layoutOf(Quillmap::CvqRibbonBar* bar)
{
    QStringList pages;
    for (Qtitan::RibbonPage* page : bar->pages()) {
        QStringList groups;
        for (Qtitan::RibbonGroup* group : page->groups()) {
            QStringList actions;
            // Separators are skipped, so a group reads only as its command texts joined by '|',
            // for example "Mine: Tools(Cut|Paste)".
            for (QAction* action : group->actions())
                if (!action->isSeparator())
                    actions << action->text();
            groups << group->title() + "(" + actions.join('|') + ")";
        }
        pages << page->title() + (page->isHidden() ? "[hidden]" : "") + ": " + groups.join(", ");
    }
    return pages;
}

class RibbonSettings : public ::testing::Test {
protected:
    // The stored ribbon keys are cleared before and after each test, so one test's saved layout
    // never becomes the next test's start-up state.
    void SetUp() override { ribbontest::clearRibbonSettings(); }
    void TearDown() override { ribbontest::clearRibbonSettings(); }
};

TEST_F(RibbonSettings, FirstRunStoresTheDefaultLayout)
{
    ribbontest::FixtureWindow fixture;
    const QByteArray state = storedState();
    ASSERT_FALSE(state.isEmpty());
    EXPECT_TRUE(state.contains("<RibbonBar"));
    QBuffer buffer;
    buffer.setData(state);
    buffer.open(QIODevice::ReadOnly);
    // The layout saved on first run must pass the same check a later start-up applies, so the
    // default layout always counts as fitting.
    EXPECT_TRUE(Quillmap::CvqRibbonSettings(fixture.controller->ribbonBar()).checkState(&buffer));
}

// The ids of the fixture ribbon, as the kit names them.
struct FixtureIds {
    QString home, view, clipboard, layout, cut, paste;
};

FixtureIds idsOf(const ribbontest::FixtureWindow& fixture)
{
    // The ids are taken from the customize manager itself, so the documents below use exactly the
    // names the check compares against. Home is assumed to be page 0 and View page 1, each taking
    // its first group.
    Qtitan::RibbonCustomizeManager* m = fixture.controller->ribbonBar()->customizeManager();
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    FixtureIds ids;
    ids.home = m->pageId(bar->page(0));
    ids.view = m->pageId(bar->page(1));
    ids.clipboard = m->groupId(bar->page(0)->group(0));
    ids.layout = m->groupId(bar->page(1)->group(0));
    ids.cut = m->actionId(ribbontest::actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_CUT"));
    ids.paste = m->actionId(ribbontest::actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_PASTE"));
    return ids;
}

QByteArray document(const QString& body)
{
    // Wraps the page elements in an XML declaration and a version 1 RibbonBar element, the shape
    // the check expects of a whole state.
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RibbonBar version=\"1\">" + body + "</RibbonBar>\n").toUtf8();
}

TEST_F(RibbonSettings, CheckStateJudgesEveryShapeOfDocument)
{
    ribbontest::FixtureWindow fixture;
    const FixtureIds id = idsOf(fixture);
    const QString home = "<RibbonPage nameId=\"" + id.home + "\" title=\"Home\"><RibbonGroup nameId=\"" + id.clipboard
        + "\" title=\"Clipboard\"/></RibbonPage>";
    const QString view = "<RibbonPage nameId=\"" + id.view + "\" title=\"View\"><RibbonGroup nameId=\"" + id.layout
        + "\" title=\"Layout\"/></RibbonPage>";
    // Both fixture pages with their real ids and titles form a document that fits the ribbon as it
    // is built.
    const QByteArray good = document(home + view);
    struct Case {
        const char* name;
        QByteArray data;
        bool fits;
    };
    // Taken together the cases state the rules of the check. Every page and group outside custom
    // pages needs a known, non-empty nameId. A known group may list commands that are gone. A
    // custom or copied group must list only known commands, though an empty command passes, and
    // only RibbonAction elements. Custom pages are not examined. RibbonBar may follow other
    // elements. A document that is truncated or has a broken tail does not fit.
    const QList<Case> cases{
        {"the ribbon as it is", good, true},
        {"empty", QByteArray(), false},
        {"not XML", "stateRibbon=garbage", false},
        {"no RibbonBar element", "<?xml version=\"1.0\"?><Other/>", false},
        {"cut off before RibbonBar", "<?xml version=\"1.0\"?><Wrapper><Rib", false},
        {"cut off inside a page", good.left(good.indexOf(id.layout.toUtf8()) + 3), false},
        {"cut off after the pages", good.left(good.lastIndexOf("</RibbonBar>") + 5), false},
        {"broken after RibbonBar", good + "<trailing", false},
        {"RibbonBar after other elements",
         ("<?xml version=\"1.0\"?><Wrapper><Note/><RibbonBar>" + home + "</RibbonBar></Wrapper>").toUtf8(), true},
        {"unknown page", document("<RibbonPage nameId=\"Page:Gone\" title=\"Gone\"/>" + home), false},
        {"page without nameId", document("<RibbonPage title=\"Home\"/>"), false},
        {"page with an empty name", document("<RibbonPage nameId=\"\" title=\"X\"/>" + home), false},
        {"page with an empty name and groups",
         document("<RibbonPage nameId=\"\"><RibbonGroup nameId=\"" + id.clipboard + "\"/></RibbonPage>"), false},
        {"other element among the pages", document(home + "<RibbonGroup nameId=\"" + id.layout + "\"/>"), false},
        {"unknown group",
         document("<RibbonPage nameId=\"" + id.home + "\"><RibbonGroup nameId=\"Page:Home/Gone\"/></RibbonPage>"), false},
        {"group without nameId", document("<RibbonPage nameId=\"" + id.home + "\"><RibbonGroup/></RibbonPage>"), false},
        {"known group lists commands that are gone",
         document("<RibbonPage nameId=\"" + id.home + "\"><RibbonGroup nameId=\"" + id.clipboard
                  + "\"><RibbonAction nameId=\"Gone/Command\"/></RibbonGroup></RibbonPage>"),
         true},
        {"custom group with a command that is gone",
         document("<RibbonPage nameId=\"" + id.home
                  + "\"><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\"><RibbonAction nameId=\"" + id.cut
                  + "\"/><RibbonAction nameId=\"Gone/Command\"/></RibbonGroup></RibbonPage>"),
         false},
        {"copied group with known commands",
         document("<RibbonPage nameId=\"" + id.home + "\"><RibbonGroup nameId=\"CopyGroup1\" type=\"CopyGroup\"><RibbonAction nameId=\""
                  + id.cut + "\"/><RibbonAction nameId=\"" + id.paste + "\"/></RibbonGroup></RibbonPage>"),
         true},
        {"custom group with an empty command",
         document("<RibbonPage nameId=\"" + id.home
                  + "\"><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\"><RibbonAction nameId=\"\"/></RibbonGroup></RibbonPage>"),
         true},
        {"custom group with something else",
         document("<RibbonPage nameId=\"" + id.home
                  + "\"><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\"><RibbonPage nameId=\"\"/></RibbonGroup></RibbonPage>"),
         false},
        {"custom page is not examined",
         document(home + "<RibbonPage nameId=\"CustomPage1\" type=\"CustomPage\"><RibbonGroup nameId=\"CustomGroup1\" "
                         "type=\"CustomGroup\"><RibbonAction nameId=\"Gone/Command\"/></RibbonGroup></RibbonPage>"),
         true},
    };
    // Each case gets its own buffer and its own settings object, so nothing read by one case
    // carries into the next; the case name labels a failure.
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.data);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(Quillmap::CvqRibbonSettings(fixture.controller->ribbonBar()).checkState(&buffer), c.fits) << c.name;
    }
}

TEST_F(RibbonSettings, AStateThatDoesNotFitGivesTheDefaultLayoutAndStoresIt)
{
    QStringList defaultLayout;
    QByteArray defaultState;
    FixtureIds id;
    {
        ribbontest::FixtureWindow fixture;
        // The default layout and its stored state are captured from a window on clean settings,
        // then that window is destroyed before any altered state is stored.
        defaultLayout = layoutOf(fixture.controller->ribbonBar());
        defaultState = storedState();
        id = idsOf(fixture);
    }
    // Each would change the ribbon if it were loaded: View first, Home renamed.
    const QString renamedHome = "<RibbonPage nameId=\"" + id.home + "\" title=\"Start\"><RibbonGroup nameId=\""
        + id.clipboard + "\" title=\"Clipboard\"/></RibbonPage>";
    const QString view = "<RibbonPage nameId=\"" + id.view + "\" title=\"View\"><RibbonGroup nameId=\"" + id.layout
        + "\" title=\"Layout\"/></RibbonPage>";
    const QByteArray fits = document(view + renamedHome);
    // Each entry is the fitting document spoiled one way: cut in half, followed by a broken tail,
    // with an unknown extra page, with a nameless page, and with a custom group listing a command
    // that is gone.
    const QList<QByteArray> unfit{
        fits.left(fits.size() / 2),
        fits + "<trailing",
        document(view + renamedHome + "<RibbonPage nameId=\"Page:Extra\" title=\"Extra\"/>"),
        document(view + "<RibbonPage nameId=\"\" title=\"Nameless\"/>" + renamedHome),
        document(view + "<RibbonPage nameId=\"" + id.home
                 + "\" title=\"Start\"><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\" title=\"Mine\"><RibbonAction "
                   "nameId=\"Gone/Command\"/></RibbonGroup></RibbonPage>"),
    };
    for (const QByteArray& state : unfit) {
        storeState(state);
        // The restarted window reads the stored state at start-up. For each unfit entry it must
        // show the default layout and write the default state back over the unfit one.
        ribbontest::FixtureWindow fixture(ribbontest::FixtureWindow::Restart{});
        EXPECT_EQ(layoutOf(fixture.controller->ribbonBar()), defaultLayout) << state.toStdString();
        EXPECT_EQ(storedState(), defaultState) << state.toStdString();
    }

    // The same state whole is applied.
    storeState(fits);
    ribbontest::FixtureWindow fixture(ribbontest::FixtureWindow::Restart{});
    const QStringList layout = layoutOf(fixture.controller->ribbonBar());
    // The whole document is applied: two pages in the stored order, View first, then Home under
    // its stored title "Start".
    ASSERT_EQ(layout.size(), 2);
    EXPECT_TRUE(layout[0].startsWith("View: "));
    EXPECT_TRUE(layout[1].startsWith("Start: "));
}

// The fixture ribbon with one more command in the clipboard group: the
// version before an update renamed that command away.
void describeWithExtraCommand(ribbontest::FixtureBundle& bundle)
{
    // Starts from the normal fixture descriptions, then appends one item with identifier ID_EXTRA
    // to the group at index 1 of the Home page plist and writes the plist back.
    ribbontest::writeFixtureDescriptions(bundle);
    QVariantMap home = cocoa::PropertyList::readFile(bundle.filePath("HomePage.plist")).toMap();
    QVariantList groups = home.value("Groups").toList();
    QVariantMap clipboard = groups[1].toMap();
    QVariantList items = clipboard.value("GroupItems").toList();
    items << QVariantMap{{"identifier", "ID_EXTRA"}, {"title", "Extra"}, {"action", "extra:"}};
    clipboard.insert("GroupItems", items);
    groups[1] = clipboard;
    home.insert("Groups", groups);
    bundle.addPlist("HomePage", home);
}

QVariantList keptStates()
{
    QVariantList states;
    // Each kept record is a map, and only its "state" field is collected, in the stored order.
    for (const QVariant& record : QSettings().value("stateRibbonKept").toList())
        states << record.toMap().value("state");
    return states;
}

TEST_F(RibbonSettings, AStateThatNoLongerFitsIsKeptAndComesBackOnceItFits)
{
    // The user's layout: a group of their own in Home with Cut and the extra command.
    QByteArray mine;
    QStringList myLayout;
    {
        ribbontest::FixtureWindow fixture(describeWithExtraCommand);
        const FixtureIds id = idsOf(fixture);
        Qtitan::RibbonCustomizeManager* m = fixture.controller->ribbonBar()->customizeManager();
        const QString extra = m->actionId(ribbontest::actionById(fixture.controller.get(), "ID_EXTRA"));
        const QString state = "<RibbonPage nameId=\"" + id.home + "\" title=\"Home\"><RibbonGroup nameId=\""
            + id.clipboard + "\" title=\"Clipboard\"/><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\" "
              "title=\"Mine\"><RibbonAction nameId=\"" + id.cut + "\"/><RibbonAction nameId=\"" + extra
            + "\"/></RibbonGroup></RibbonPage><RibbonPage nameId=\"" + id.view + "\" title=\"View\"><RibbonGroup nameId=\""
            + id.layout + "\" title=\"Layout\"/></RibbonPage>";
        QBuffer buffer;
        buffer.setData(document(state));
        buffer.open(QIODevice::ReadOnly);
        // The state is loaded only in a window whose description has the extra command, since
        // elsewhere that command's id would be unknown.
        ASSERT_TRUE(managerOf(fixture)->loadStateFromDevice(&buffer));
        fixture.controller->saveRibbonSettings();
        mine = storedState();
        myLayout = layoutOf(fixture.controller->ribbonBar());
        ASSERT_TRUE(myLayout.join(' ').contains("Mine(Cut|Extra)"));
    }

    // An update without the extra command: the default layout shows and is
    // stored, the user's state is kept aside; another run changes nothing.
    QStringList defaultLayout;
    // Two runs without the extra command: the default layout replaces the user's each time, and
    // the kept list still holds the user's state exactly once, so a second start-up neither drops
    // it nor adds a copy.
    for (int run = 0; run < 2; ++run) {
        ribbontest::FixtureWindow fixture(ribbontest::FixtureWindow::Restart{});
        defaultLayout = layoutOf(fixture.controller->ribbonBar());
        EXPECT_FALSE(defaultLayout.join(' ').contains("Mine")) << run;
        EXPECT_NE(storedState(), mine) << run;
        EXPECT_EQ(keptStates(), QVariantList{mine}) << run;
    }

    // The next update brings the command back: the user's layout returns.
    {
        // With the extra command described again and the stored state kept as is, the kept state
        // fits once more: it becomes the stored layout and leaves the kept list.
        ribbontest::FixtureWindow fixture(describeWithExtraCommand, ribbontest::FixtureWindow::KeepStoredState{});
        EXPECT_EQ(layoutOf(fixture.controller->ribbonBar()), myLayout);
        EXPECT_EQ(storedState(), mine);
        EXPECT_TRUE(keptStates().isEmpty());
    }
}

TEST_F(RibbonSettings, AKeptStateNeverOverridesALayoutStoredSinceAndStaysKept)
{
    QByteArray unfit;
    {
        ribbontest::FixtureWindow fixture;
        const FixtureIds id = idsOf(fixture);
        unfit = document("<RibbonPage nameId=\"" + id.home + "\" title=\"Home\"><RibbonGroup nameId=\"CustomGroup1\" "
                         "type=\"CustomGroup\" title=\"Mine\"><RibbonAction nameId=\"Gone/Command\"/></RibbonGroup>"
                         "</RibbonPage>");
    }
    // This state names a command that does not exist, so the next start-up sets it aside.
    storeState(unfit);
    QByteArray since;
    {
        ribbontest::FixtureWindow fixture(ribbontest::FixtureWindow::Restart{});
        ASSERT_EQ(keptStates(), QVariantList{unfit});
        // The user customises again: View renamed.
        const FixtureIds id = idsOf(fixture);
        QBuffer buffer;
        buffer.setData(document("<RibbonPage nameId=\"" + id.home + "\" title=\"Home\"><RibbonGroup nameId=\""
                                + id.clipboard + "\" title=\"Clipboard\"/></RibbonPage><RibbonPage nameId=\"" + id.view
                                + "\" title=\"Look\"><RibbonGroup nameId=\"" + id.layout + "\" title=\"Layout\"/></RibbonPage>"));
        buffer.open(QIODevice::ReadOnly);
        // A new customisation is loaded and saved after the unfit state was kept, giving a stored
        // layout newer than the kept one.
        ASSERT_TRUE(managerOf(fixture)->loadStateFromDevice(&buffer));
        fixture.controller->saveRibbonSettings();
        since = storedState();
    }
    ribbontest::FixtureWindow fixture(ribbontest::FixtureWindow::Restart{});
    EXPECT_TRUE(layoutOf(fixture.controller->ribbonBar()).join(' ').contains("Look"));
    EXPECT_EQ(storedState(), since);
    // The newer layout wins at start-up and stays stored, while the old state remains kept rather
    // than being restored or dropped.
    EXPECT_EQ(keptStates(), QVariantList{unfit});
}

TEST_F(RibbonSettings, ACustomisationSavedInOneWindowIsRebuiltInTheNext)
{
    QStringList customised;
    {
        ribbontest::FixtureWindow fixture;
        const FixtureIds id = idsOf(fixture);
        // A tab of the user's own with a group holding two commands, and View hidden.
        const QString state = "<RibbonPage nameId=\"" + id.home + "\" title=\"Home\"><RibbonGroup nameId=\"" + id.clipboard
            + "\" title=\"Clipboard\"/></RibbonPage><RibbonPage nameId=\"CustomPage1\" type=\"CustomPage\" "
              "title=\"Mine\"><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\" title=\"Tools\"><RibbonAction "
              "nameId=\""
            + id.cut + "\"/><RibbonAction nameId=\"" + id.paste + "\"/></RibbonGroup></RibbonPage><RibbonPage nameId=\""
            + id.view + "\" title=\"View\" visible=\"false\"><RibbonGroup nameId=\"" + id.layout
            + "\" title=\"Layout\"/></RibbonPage>";
        QBuffer buffer;
        buffer.setData(document(state));
        buffer.open(QIODevice::ReadOnly);
        // The state adds a custom page with two known commands between Home and View and hides
        // View; loading it must succeed before anything is saved.
        ASSERT_TRUE(managerOf(fixture)->loadStateFromDevice(&buffer));
        customised = layoutOf(fixture.controller->ribbonBar());
        // Three pages, with the custom page second and listing its group's two commands in order.
        ASSERT_EQ(customised.size(), 3);
        EXPECT_EQ(customised[1], "Mine: Tools(Cut|Paste)");
        fixture.controller->saveRibbonSettings();
    }
    ribbontest::FixtureWindow second(ribbontest::FixtureWindow::Restart{});
    // A new window reading the saved settings must rebuild exactly the same layout, the hidden
    // View page included.
    EXPECT_EQ(layoutOf(second.controller->ribbonBar()), customised);
    // Reading again changes nothing.
    second.controller->configurationManager()->readSettings();
    EXPECT_EQ(layoutOf(second.controller->ribbonBar()), customised);
}

TEST_F(RibbonSettings, TheDialogWaitsForItsFirstUseAndTheListsNameTheTabsAsBuilt)
{
    QString homeTitle;
    QByteArray state;
    {
        ribbontest::FixtureWindow fixture;
        const FixtureIds id = idsOf(fixture);
        homeTitle = fixture.controller->ribbonBar()->page(0)->title();
        // The first entry of the split button's menu sits inside a menu rather than directly on a
        // group, so the state below can name it only by the id the manager gives it.
        QAction* one = ribbontest::actionById(fixture.controller.get(), "ID_SPLIT")->menu()->actions().value(0);
        ASSERT_NE(one, nullptr);
        // Home renamed, with a group of the user's holding an entry of a menu:
        // only a walk through the menus knows that entry's id.
        state = document("<RibbonPage nameId=\"" + id.home + "\" title=\"Start\"><RibbonGroup nameId=\"" + id.clipboard
            + "\" title=\"Clipboard\"/><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\" title=\"Mine\">"
              "<RibbonAction nameId=\""
            + managerOf(fixture)->actionId(one) + "\"/></RibbonGroup></RibbonPage><RibbonPage nameId=\"" + id.view
            + "\" title=\"View\"><RibbonGroup nameId=\"" + id.layout + "\" title=\"Layout\"/></RibbonPage>");
    }
    storeState(state); // once the window, which stores its own layout as it closes, is gone
    ribbontest::FixtureWindow fixture(ribbontest::FixtureWindow::Restart{});
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    // The stored layout was still checked and read at start-up.
    const QStringList layout = layoutOf(bar);
    ASSERT_FALSE(layout.isEmpty());
    EXPECT_TRUE(layout[0].startsWith("Start: ")) << layout[0].toStdString();
    // The custom group shows that menu entry, so the id was resolved at start-up even though the
    // dialog does not exist yet.
    EXPECT_TRUE(layout[0].endsWith("Mine(One)")) << layout[0].toStdString();

    Quillmap::CRibbonConfigurationManager* configuration = fixture.controller->configurationManager();
    EXPECT_EQ(bar->findChild<Qtitan::RibbonCustomizeDialog*>(), nullptr) << "no dialog before it is asked for";
    // Start-up alone must neither create the dialog nor prepare its data.
    EXPECT_FALSE(configuration->isDialogPrepared());

    // Asking for customisation creates and prepares the dialog as a child of the bar.
    fixture.controller->customizeRibbon();
    auto* dialog = bar->findChild<Qtitan::RibbonCustomizeDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(configuration->isDialogPrepared());
    EXPECT_EQ(dialog->objectName(), "RibbonCustomizeDialog");
    // The tabs' categories are named as the description names the tabs, not
    // as the stored layout renamed them.
    const QStringList categories = managerOf(fixture)->categories();
    // The categories use the Home title that the built ribbon had before any state was applied,
    // not the stored rename "Start".
    EXPECT_TRUE(categories.contains(homeTitle));
    EXPECT_FALSE(categories.contains("Start"));
    EXPECT_FALSE(managerOf(fixture)->groupsByCategory(homeTitle).isEmpty());
    dialog->close();
}

} // namespace
