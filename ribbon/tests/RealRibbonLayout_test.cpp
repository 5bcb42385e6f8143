// The ribbon of the real bundle: icons decoded only for the appearance in
// use and only once shown; groups fold and unfold with the window's width.
#include "CvqLazyIcon.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <cocoa/appearance.h>
#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Quillmap::LazyIconDecodeRecorder;
using Def = Qtitan::RibbonControlSizeDefinition;

class RealRibbon : public ::testing::Test {
protected:
    void SetUp() override
    {
        cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
        cocoa::setPreferredLanguages({"en"});
        cocoa::Bundle::registerBundle(
            bundleIdentifier, QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck"));
    }
    void TearDown() override
    {
        controller.reset();
        window.reset();
        cocoa::setEffectiveAppearance(0);
    }

    void build(int width)
    {
        window = std::make_unique<cocoa::HostWindow>();
        window->setContentView(new QLineEdit);
        controller = std::make_unique<QtitanRibbonViewController>();
        host = std::make_unique<ribbontest::FakeHost>(controller.get());
        window->addTitlebarAccessoryView(controller->view());
        controller->setupRibbonControls();
        window->resize(width, 700);
    }

    void resize(int width)
    {
        window->resize(width, 700);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QList<Def::GroupSize> sizes() const
    {
        QList<Def::GroupSize> result;
        for (Qtitan::RibbonGroup* group : home()->groups())
            result << group->currentSize();
        return result;
    }

    Qtitan::RibbonPage* home() const { return controller->ribbonBar()->page(0); }

    std::unique_ptr<cocoa::HostWindow> window;
    std::unique_ptr<QtitanRibbonViewController> controller;
    std::unique_ptr<ribbontest::FakeHost> host;
};

TEST_F(RealRibbon, OnlyTheAppearanceInUseIsDecodedAndOnlyOnceShown)
{
    LazyIconDecodeRecorder recorder;
    build(1200);
    // The line-end entries of connector menus are pictures in labels, whose
    // size the menu needs when it is built: those are decoded at once.
    const QStringList atBuild = recorder.files;
    EXPECT_EQ(atBuild.filter("lineend").size(), atBuild.size()) << atBuild.join(' ').toStdString();

    window->show();
    controller->ribbonBar()->grab();
    const QStringList shown = recorder.files.mid(atBuild.size());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.filter("darkmode_").isEmpty())
        << "dark icons decoded in the light appearance: " << shown.filter("darkmode_").join(' ').toStdString();

    // Switching decodes the other appearance's icons, when they are drawn.
    recorder.files.clear();
    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    controller->ribbonBar()->grab();
    EXPECT_FALSE(recorder.files.filter("darkmode_").isEmpty());
}

TEST_F(RealRibbon, GroupsFoldWhenTheWindowNarrowsAndComeBackWhenItWidens)
{
    build(1600);
    window->show();
    resize(1600);
    const QList<Def::GroupSize> wide = sizes();
    EXPECT_FALSE(wide.contains(Def::GroupPopup));

    resize(420);
    const QList<Def::GroupSize> narrow = sizes();
    EXPECT_EQ(narrow.last(), Def::GroupPopup) << "the last group folds into one button";
    EXPECT_NE(narrow, wide);

    resize(1600);
    EXPECT_EQ(sizes(), wide) << "back to the sizes it had at that width";
}

// A narrow window, English and German, every page: the account button lies
// over no tab, and each group is in view or can be scrolled into it.
TEST_F(RealRibbon, NarrowWindowsShowEveryGroupAndNoTabUnderTheAccountButton)
{
    for (const char* language : {"en", "de"}) {
        for (int width : {520, 600}) {
            SCOPED_TRACE(testing::Message() << language << " " << width);
            cocoa::setPreferredLanguages({language});
            build(width);
            host->outObjects.insert(QStringLiteral("ID_RIBBON_BUTTON_ACCOUNT"),
                                    QVariantMap{{"identifier", "ID_RIBBON_BUTTON_ACCOUNT"},
                                                {"initials", ""},
                                                {"name", "Alex Example"},
                                                {"menu", QVariantList()}});
            window->show();
            controller->updateRibbonUI();
            resize(width);
            Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
            QWidget* account = nullptr;
            for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->property("Identifier").toString() == "ID_RIBBON_BUTTON_ACCOUNT")
                    account = w;
            ASSERT_TRUE(account);
            ASSERT_TRUE(account->isVisible());
            EXPECT_GT(account->width(), 60) << "the name shows";
            for (int p = 0; p < bar->pageCount(); ++p) {
                Qtitan::RibbonPage* page = bar->page(p);
                if (page->isHidden() && p != bar->currentPageIndex())
                    continue;
                bar->setCurrentPageIndex(p);
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
                for (QWidget* tab : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (QByteArray(tab->metaObject()->className()) == "Qtitan::RibbonTab" && tab->isVisible())
                        EXPECT_FALSE(tab->geometry().intersects(account->geometry())) << qPrintable(page->title());
                QWidget* scrollRight = nullptr;
                for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (QByteArray(w->metaObject()->className()) == "Qtitan::detail::RibbonScrollButton"
                        && w->isVisible() && w->x() > 0)
                        scrollRight = w;
                if (!scrollRight) {
                    for (Qtitan::RibbonGroup* group : page->groups())
                        EXPECT_LE(group->geometry().right(), page->width() - 1)
                            << qPrintable(page->title()) << ": " << qPrintable(group->title()) << " cut off";
                    continue;
                }
                // Scrolled to its end, the page shows its last group whole.
                for (int clicks = 0; scrollRight->isVisible() && clicks < 20; ++clicks) {
                    QTest::mouseClick(scrollRight, Qt::LeftButton, {}, scrollRight->rect().center());
                    QCoreApplication::processEvents();
                }
                EXPECT_LE(page->groups().last()->geometry().right(), page->width() - 1) << qPrintable(page->title());
            }
            controller.reset();
            window.reset();
        }
    }
}

} // namespace
