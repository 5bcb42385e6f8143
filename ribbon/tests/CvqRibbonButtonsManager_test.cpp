// The account button of a fixture ribbon, fed by a fake host's account
// dictionary: picture, name, menu, tool tip and hover.
#include <gtest/gtest.h>

#include "CvqRibbonButtonsManager.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"

#include <qtitan/RibbonButton.h>
#include <qtitan/ToolTip.h>

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>

namespace {

using ribbontest::FixtureWindow;

// The disc colour every account picture must show. It is compared through rgb(), ignoring alpha.
const QColor kDiscBlue("#1c7dfb");

// Records the events a widget receives and whether enter events came as
// the class Qt expects for them.
class EventRecorder : public QObject {
public:
    // Only Enter and Leave events are kept, in the order they arrive.
    QList<QEvent::Type> types;
    // A QEvent of type Enter that is not a QEnterEvent is recorded in types but not counted here.
    int enterEventsOfTheRightClass = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            types << event->type();
            if (event->type() == QEvent::Enter && dynamic_cast<QEnterEvent*>(event))
                ++enterEventsOfTheRightClass;
        }
        // Returning false lets every event still reach the button.
        return false;
    }
};

// Each test gets a fixture ribbon with a green 40x40 profile image and the account strings. The
// host's validate block is wrapped so the ribbon reads the test's account value.
class AccountButtonTest : public ::testing::Test {
protected:
    AccountButtonTest()
    {
        // Green, so the case that falls back to the profile image can be told apart from the disc
        // and the white letters.
        fixture.bundle.addPng("AccountProfile_2x.png", QSize(40, 40), Qt::green);
        fixture.bundle.addStrings("en", {{"ID_RIBBON_ACCOUNT_INFO", "Your account and its settings"},
                                         {"ID_RIBBON_ACCOUNT_INFO_TITLE", "Account"}});
        QtitanRibbonViewController* controller = fixture.controller.get();
        // The original block is kept and called after the account answer, so every other item
        // still gets the fake host's replies.
        auto fakeValidate = controller->validateToolbarItemBlock;
        controller->validateToolbarItemBlock = [this, fakeValidate](const QString& reserved, const QString& identifier,
                                                                    bool* visible, QVariant* outObject) {
            // Only the account identifier gets the account written into outObject. The counter
            // below counts every call, whatever the identifier.
            if (identifier == "ID_RIBBON_BUTTON_ACCOUNT" && outObject)
                *outObject = account;
            ++accountQuestions;
            return fakeValidate(reserved, identifier, visible, outObject);
        };
    }

    Qtitan::RibbonButton* accountButton() const
    {
        for (auto* b : fixture.controller->ribbonBar()->findChildren<Qtitan::RibbonButton*>())
            if (b->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == "ID_RIBBON_BUTTON_ACCOUNT")
                return b;
        return nullptr;
    }

    // Renders the first available size, or gives a null image when the icon has none.
    QImage picture() const
    {
        QAction* action = accountButton()->defaultAction();
        const QList<QSize> sizes = action->icon().availableSizes();
        return sizes.isEmpty() ? QImage() : action->icon().pixmap(sizes.first()).toImage();
    }

    // Starts from the account identifier and a name. Keys in values override these or add to them.
    static QVariantMap accountWith(const QVariantMap& values)
    {
        QVariantMap account{{"identifier", "ID_RIBBON_BUTTON_ACCOUNT"}, {"name", "Alex Lind"}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            account.insert(it.key(), it.value());
        return account;
    }

    FixtureWindow fixture;
    QVariant account;
    int accountQuestions = 0;
};

TEST_F(AccountButtonTest, StartsEmptyAndDisabledBesideTheTabs)
{
    Qtitan::RibbonButton* b = accountButton();
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(b->icon().isNull());
    // The menu opens on press, uses a 13-point font and is parented to the ribbon bar.
    EXPECT_EQ(b->popupMode(), QToolButton::InstantPopup);
    ASSERT_TRUE(b->defaultAction()->menu());
    EXPECT_EQ(b->defaultAction()->menu()->font().pointSizeF(), 13.0); // as every other menu of the ribbon
    EXPECT_EQ(b->defaultAction()->menu()->parent(), fixture.controller->ribbonBar());
    // The button sits in the right half of the bar.
    EXPECT_GT(b->geometry().left(), fixture.controller->ribbonBar()->width() / 2) << "at the right end of the tab row";
}

TEST_F(AccountButtonTest, DrawsInitialsTheProfileImageOrAPlainDisc)
{
    struct Case {
        const char* what;
        QVariantMap values;
        QColor centre; // the colour at the middle of the picture
    };
    // Initials are drawn in white. Empty initials show the green profile image. Avatar data gives
    // a plain blue disc.
    const Case cases[] = {
        {"initials", {{"initials", "AL"}}, Qt::white},
        {"empty initials", {{"initials", ""}}, Qt::green},
        {"avatar", {{"initials", "AL"}, {"avatar", QByteArray("png")}}, kDiscBlue},
    };
    for (const Case& c : cases) {
        account = accountWith(c.values);
        fixture.controller->updateAccountInfo();
        Qtitan::RibbonButton* b = accountButton();
        EXPECT_TRUE(b->isEnabled()) << c.what;
        EXPECT_EQ(b->text(), "Alex Lind") << c.what;
        const QImage image = picture();
        // Every case draws a 64x64 picture: the corner at (0,0) lies outside the disc, and (32,4)
        // near the top lies inside it.
        ASSERT_EQ(image.size(), QSize(64, 64)) << c.what;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << c.what << ": outside the disc";
        EXPECT_EQ(image.pixelColor(32, 4).rgb(), kDiscBlue.rgb()) << c.what << ": the disc";
        if (c.centre == Qt::white) {
            // Letters are thin: look for white anywhere in the middle.
            bool white = false;
            // Scans the band x 8..55, y 16..47 and stops at the first white pixel.
            for (int y = 16; y < 48 && !white; ++y)
                for (int x = 8; x < 56 && !white; ++x)
                    white = image.pixelColor(x, y).rgb() == QColor(Qt::white).rgb();
            EXPECT_TRUE(white) << c.what;
        } else {
            EXPECT_EQ(image.pixelColor(32, 32).rgb(), c.centre.rgb()) << c.what;
        }
    }
}

TEST_F(AccountButtonTest, FillsTheMenuFromTheHostAndSendsItsCommands)
{
    // Four entries: a full one, one without "enabled", a hidden one, and the longest title.
    account = accountWith({{"menu", QVariantList{
        QVariantMap{{"title", "Settings"}, {"action", "showAccount:"}, {"identifier", "ID_A"}, {"tag", 1}, {"enabled", true}},
        QVariantMap{{"title", "Without enabled"}, {"action", "x:"}},
        QVariantMap{{"title", "Hidden"}, {"action", "y:"}, {"enabled", true}, {"hidden", true}},
        QVariantMap{{"title", "Sign Out And Leave This Place"}, {"action", "signOut:"}, {"tag", 2}, {"enabled", true}}}}});
    fixture.controller->updateAccountInfo();
    QMenu* menu = accountButton()->defaultAction()->menu();
    const QList<QAction*> actions = menu->actions();
    // The hidden entry still becomes an action; it is only made invisible.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Settings");
    EXPECT_EQ(actions[0]->property(CRibbonControlHelper::propertyKeyIdentifier).toString(), "ID_A");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled()) << "an entry without \"enabled\" is disabled";
    EXPECT_FALSE(actions[2]->isVisible());
    const QFontMetrics metrics(menu->font());
    // The minimum width is 50 plus the width of the widest title, which is the long sign-out entry
    // here.
    EXPECT_EQ(menu->minimumWidth(), 50 + metrics.boundingRect("Sign Out And Leave This Place").width());

    actions[3]->trigger();
    const auto performed = fixture.host->callsOf("performedAction");
    ASSERT_EQ(performed.size(), 1);
    // The selector and tag sent to the host come from the triggered entry.
    EXPECT_EQ(performed[0].args, (QStringList{"signOut:", "", "-1", "2"}));

    // An empty menu array empties the menu; no "menu" key leaves it alone.
    account = accountWith({{"menu", QVariantList{}}});
    // An empty list clears the actions, and the minimum width falls back to 50.
    fixture.controller->updateAccountInfo();
    EXPECT_TRUE(menu->actions().isEmpty());
    EXPECT_EQ(menu->minimumWidth(), 50);
}

TEST_F(AccountButtonTest, SigningOutEmptiesTheButtonButKeepsTheMenu)
{
    // Goes through updateRibbonUI, which must ask the host about the account at least once.
    account = accountWith({{"initials", "AL"}, {"menu", QVariantList{QVariantMap{{"title", "Sign In"}, {"action", "in:"}}}}});
    fixture.controller->updateRibbonUI();
    EXPECT_TRUE(accountButton()->isEnabled());
    EXPECT_GE(accountQuestions, 1);

    // An account with only its identifier: no name, picture or menu key.
    account = QVariantMap{{"identifier", "ID_RIBBON_BUTTON_ACCOUNT"}};
    fixture.controller->updateRibbonUI();
    Qtitan::RibbonButton* b = accountButton();
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(b->icon().isNull()) << "no picture of the previous user";
    EXPECT_TRUE(b->toolTip().isEmpty());
    // With no "menu" key, the earlier single entry stays.
    EXPECT_EQ(b->defaultAction()->menu()->actions().size(), 1);
}

TEST_F(AccountButtonTest, IgnoresOtherObjectsAndUpdatesUnderAnOpenMenu)
{
    account = accountWith({{"initials", "AL"}, {"menu", QVariantList{QVariantMap{{"title", "One"}, {"action", "one:"}}}}});
    fixture.controller->updateAccountInfo();
    // The icon's cacheKey is kept to show later that the picture was not rebuilt.
    const qint64 before = accountButton()->defaultAction()->icon().cacheKey();

    // A bare string, a map for another identifier, and an empty QVariant are all ignored; the name
    // stays.
    for (const QVariant& other : {QVariant(QString("ID_RIBBON_BUTTON_ACCOUNT")),
                                  QVariant(QVariantMap{{"identifier", "ID_OTHER"}, {"name", "Other"}}), QVariant()}) {
        account = other;
        fixture.controller->updateAccountInfo();
        EXPECT_EQ(accountButton()->text(), "Alex Lind");
    }

    QMenu* menu = accountButton()->defaultAction()->menu();
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    account = QVariantMap{{"identifier", "ID_RIBBON_BUTTON_ACCOUNT"}, {"name", "Someone Else"}, {"initials", "SE"},
                          {"menu", QVariantList{}}};
    // While the menu is open the update changes nothing: not the name, the picture or the menu
    // entries.
    fixture.controller->updateAccountInfo();
    EXPECT_EQ(accountButton()->text(), "Alex Lind");
    EXPECT_EQ(accountButton()->defaultAction()->icon().cacheKey(), before);
    EXPECT_EQ(menu->actions().size(), 1);
    menu->hide();
    // Once the menu is hidden, the next update applies the new account.
    fixture.controller->updateAccountInfo();
    EXPECT_EQ(accountButton()->text(), "Someone Else");
}

TEST_F(AccountButtonTest, ToolTipCarriesTheAccountTitleAndText)
{
    account = accountWith({{"initials", "AL"}});
    fixture.controller->updateAccountInfo();
    Qtitan::RibbonButton* b = accountButton();
    EXPECT_EQ(b->toolTip(), "Your account and its settings");
    const QPoint centre = b->rect().center();
    // A tool-tip help event sent straight to the button.
    QHelpEvent help(QEvent::ToolTip, centre, b->mapToGlobal(centre));
    QCoreApplication::sendEvent(b, &help);
    Qtitan::ToolTip* tip = Qtitan::ToolTip::instance();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->parent(), b);
    EXPECT_EQ(tip->title(), "Account");
    EXPECT_EQ(tip->text(), "Your account and its settings");
    // Closes the shared tip so it cannot carry over into later tests.
    Qtitan::ToolTip::closeToolTip();
}

TEST_F(AccountButtonTest, HoverRefreshSendsEnterAndLeaveForTheCursorPosition)
{
    account = accountWith({{"initials", "AL"}});
    fixture.controller->updateAccountInfo();
    Qtitan::RibbonButton* b = accountButton();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.window.get()));
    EventRecorder recorder;
    b->installEventFilter(&recorder);

    QCursor::setPos(b->mapToGlobal(b->rect().center()));
    // Some platforms ignore setPos, and the hover checks would then mean nothing.
    if (QCursor::pos() != b->mapToGlobal(b->rect().center()))
        GTEST_SKIP() << "this platform cannot place the cursor";
    // The cursor is over the button, which should produce one Enter. After the cursor moves 20
    // pixels left of the button, the next refresh should produce one Leave.
    fixture.controller->updateAccountButton();
    QCursor::setPos(b->mapToGlobal(QPoint(-20, b->height() / 2)));
    fixture.controller->updateAccountButton();

    EXPECT_EQ(recorder.types, (QList<QEvent::Type>{QEvent::Enter, QEvent::Leave}));
    EXPECT_EQ(recorder.enterEventsOfTheRightClass, 1);
}

} // namespace
