// The ribbon of the real bundle: icons decoded only for the appearance in
// use and only once shown; groups fold and unfold with the window's width.
#include <gtest/gtest.h>

#include "CvqLazyIcon.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "fixtureribbon.h"
#include "ribbontestsupport.h"

#include <cocoa/appearance.h>
#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>

#include <qtitan/RibbonBar.h>
#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/OfficePopupMenu.h>
#include <qtitan/RibbonGallery.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>
#include <qtitan/RibbonTab.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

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

    // A shown 1100-pixel window built in appearance, laid out once.
    void showBuiltIn(int appearance)
    {
        cocoa::setEffectiveAppearance(appearance);
        build(1100);
        window->show();
        resize(1100);
        controller->viewWillLayout();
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

    // The centre of a shown tab, in its window.
    QPoint tabCentre(const QString& title) const
    {
        Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
        for (auto* tab : bar->findChildren<Qtitan::RibbonTab*>())
            if (tab->text() == title && tab->isVisible())
                return tab->mapTo(bar->window(), tab->rect().center());
        ADD_FAILURE() << "no tab " << qPrintable(title);
        return QPoint();
    }

    // A shown 1100-pixel window whose ribbon a double click on a tab has
    // minimised, as a user minimises it; false if it did not.
    bool showMinimised()
    {
        build(1100);
        window->show();
        resize(1100);
        Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
        QTest::mouseDClick(bar->window()->windowHandle(), Qt::LeftButton, {}, tabCentre(QStringLiteral("Home")));
        return QTest::qWaitFor([&] { return bar->isMinimized(); }, 10000);
    }

    // Clicks a minimised ribbon's tab and returns the page popup it opens.
    QWidget* openPagePopup(const QString& title)
    {
        QTest::mouseClick(controller->ribbonBar()->window()->windowHandle(), Qt::LeftButton, {}, tabCentre(title));
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !QTest::qWaitForWindowExposed(popup))
            return nullptr;
        QCoreApplication::processEvents();
        return popup;
    }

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
                    if (QByteArray(tab->metaObject()->className()) == "Qtitan::RibbonTab" && tab->isVisible()) {
                        EXPECT_FALSE(tab->geometry().intersects(account->geometry())) << qPrintable(page->title());
                    }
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

// The height of the text in a heading's picture: the rows holding a pixel
// that stands out of the heading's background.
int inkHeight(const QImage& image)
{
    const QColor background = image.pixelColor(image.width() - 3, 2);
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 60) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// Text headings in menus ("Line Shape", "Resources From") keep one size, the
// menu's, bold: at the first opening, after later layout passes and after
// appearance switches either way.
TEST_F(RealRibbon, MenuHeadingsKeepOneSizeThroughLayoutPassesAndSwitches)
{
    build(1100);
    window->show();
    resize(1100);
    for (const char* identifier : {"ID_RIBBON_BUTTON_RELATIONSHIP", "ID_RIBBON_BUTTON_RESOURCE"}) {
        SCOPED_TRACE(identifier);
        QMenu* menu = ribbontest::actionById(controller.get(), identifier)->menu();
        ASSERT_TRUE(menu);
        QLabel* heading = nullptr;
        const auto open = [&] {
            menu->popup(QPoint(40, 40));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            QCoreApplication::processEvents();
            if (!heading)
                for (QLabel* label : menu->findChildren<QLabel*>())
                    if (label->isVisible() && !label->text().isEmpty() && label->y() < 10)
                        heading = label;
            EXPECT_TRUE(heading);
            const int ink = heading ? inkHeight(heading->grab().toImage()) : 0;
            menu->hide();
            return ink;
        };
        const int first = open();
        ASSERT_TRUE(heading);
        EXPECT_GT(first, 6);
        EXPECT_EQ(QFontInfo(heading->font()).pointSizeF(), QFontInfo(menu->font()).pointSizeF());
        EXPECT_TRUE(QFontInfo(heading->font()).bold());
        for (int appearance : {cocoa::AppearanceLight, cocoa::AppearanceDark, cocoa::AppearanceLight}) {
            cocoa::setEffectiveAppearance(appearance);
            controller->viewWillLayout();
            controller->viewWillLayout();
            EXPECT_EQ(open(), first) << "appearance " << appearance;
            EXPECT_EQ(QFontInfo(heading->font()).pointSizeF(), QFontInfo(menu->font()).pointSizeF());
            EXPECT_TRUE(QFontInfo(heading->font()).bold());
        }
    }
}

using ribbontest::strongestContrast;

// The customise dialog made in one appearance and opened again after a switch
// to the other: its lists take the new appearance, and their icons and texts
// stand out of them.
TEST_F(RealRibbon, CustomizeDialogListsFollowAnAppearanceSwitch)
{
    const struct {
        int builtIn;
        int shownIn;
    } cases[] = {{cocoa::AppearanceLight, cocoa::AppearanceDark}, {cocoa::AppearanceDark, cocoa::AppearanceLight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "built " << c.builtIn << ", shown " << c.shownIn);
        showBuiltIn(c.builtIn);
        Qtitan::RibbonCustomizeDialog* dialog = controller->ribbonBar()->customizeDialog();
        controller->customizeRibbon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->hide();
        cocoa::setEffectiveAppearance(c.shownIn);
        controller->viewWillLayout();
        controller->customizeRibbon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();

        const QList<QTreeWidget*> trees = dialog->findChildren<QTreeWidget*>();
        ASSERT_EQ(trees.size(), 2);
        for (QTreeWidget* tree : trees) {
            const QImage image = tree->viewport()->grab().toImage();
            const QColor background = image.pixelColor(image.width() - 4, image.height() - 4);
            if (c.shownIn == cocoa::AppearanceDark)
                EXPECT_LT(qGray(background.rgb()), 100) << "the list stays light";
            else
                EXPECT_GT(qGray(background.rgb()), 160) << "the list stays dark";
            // The first rows with an icon: icon and text both stand out. The
            // ribbon tree's top rows (tabs) have none: open the first tab.
            if (tree == trees[1] && tree->topLevelItemCount() > 0) {
                tree->expandAll();
                QCoreApplication::processEvents();
            }
            const QImage shown = tree->viewport()->grab().toImage();
            int checked = 0;
            for (QTreeWidgetItemIterator it(tree); *it && checked < 3; ++it) {
                QTreeWidgetItem* item = *it;
                const QRect row = tree->visualItemRect(item);
                const QImage picture = item->icon(0).pixmap(16).toImage();
                bool drawn = false; // commands without an icon keep a blank one for the room
                for (int y = 0; y < picture.height() && !drawn; ++y)
                    for (int x = 0; x < picture.width() && !drawn; ++x)
                        drawn = qAlpha(picture.pixel(x, y)) > 128;
                if (!drawn || row.isEmpty() || row.bottom() >= shown.height())
                    continue;
                ++checked;
                const QColor rowBackground = shown.pixelColor(std::min(row.right(), shown.width() - 1) - 2, row.top() + 1);
                const int iconSize = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
                const QRect icon(row.left(), row.top(), iconSize + 6, row.height());
                const QRect text(icon.right() + 1, row.top(), row.width() / 2, row.height());
                EXPECT_GE(strongestContrast(shown, icon, rowBackground), 90) << qPrintable(item->text(0)) << " icon";
                EXPECT_GE(strongestContrast(shown, text, rowBackground), 128) << qPrintable(item->text(0)) << " text";
            }
            EXPECT_GT(checked, 0);
        }
        dialog->hide();
        controller.reset();
        window.reset();
    }
}

// The line-end entries (pictures on the menu's base colour) in either
// appearance, built in it or switched to it: a panel of that appearance, and
// a picture that stands out of it.
TEST_F(RealRibbon, LineEndPicturesStandOutOfTheirPanelInBothAppearances)
{
    const struct {
        int builtIn;
        int shownIn;
    } cases[] = {{cocoa::AppearanceDark, cocoa::AppearanceDark},
                 {cocoa::AppearanceLight, cocoa::AppearanceDark},
                 {cocoa::AppearanceDark, cocoa::AppearanceLight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "built " << c.builtIn << ", shown " << c.shownIn);
        showBuiltIn(c.builtIn);
        QMenu* menu = ribbontest::actionById(controller.get(), "ID_RIBBON_BUTTON_RELATIONSHIP")->menu();
        ASSERT_TRUE(menu);
        QMenu* ends = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu())
                ends = action->menu();
        ASSERT_TRUE(ends);
        // Through its parent menu, as a user opens it; once before a switch.
        const auto open = [&] {
            menu->popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            ends->popup(QPoint(300, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ends));
            QCoreApplication::processEvents();
        };
        open();
        ends->hide();
        menu->hide();
        cocoa::setEffectiveAppearance(c.shownIn);
        controller->viewWillLayout();
        open();
        const QList<QLabel*> pictures = ends->findChildren<QLabel*>();
        ASSERT_EQ(pictures.size(), 7);
        for (QLabel* picture : pictures) {
            const QImage image = picture->grab().toImage();

            const QColor panel = image.pixelColor(2, image.height() / 2);
            if (c.shownIn == cocoa::AppearanceDark)
                EXPECT_LT(qGray(panel.rgb()), 100) << "a light panel in the dark appearance";
            else
                EXPECT_GT(qGray(panel.rgb()), 160) << "a dark panel in the light appearance";
            EXPECT_GE(strongestContrast(image, image.rect().adjusted(40, 0, 0, 0), panel), 100);
        }
        ends->hide();
        menu->hide();
        controller.reset();
        window.reset();
    }
}

// The customise dialog in German: no button cut short of its text, and the
// kit's own chooser in German too.
TEST_F(RealRibbon, GermanCustomizeDialogShowsWholeButtonsAndGermanChoosers)
{
    cocoa::setPreferredLanguages({"de"});
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(Qtitan::RibbonBar::loadTranslation(QString()));
    build(1100);
    window->show();
    resize(1100);
    controller->viewWillLayout();
    controller->customizeRibbon();
    Qtitan::RibbonCustomizeDialog* dialog = controller->ribbonBar()->customizeDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();

    int checked = 0;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || button->maximumWidth() < button->sizeHint().width())
            continue;
        ++checked;
        EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->text());
        // The text's ink lies inside the button, clear of its edges.
        const QImage image = button->grab().toImage();
        const QColor face = image.pixelColor(3, image.height() / 2);
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        EXPECT_LE(text + 8, button->width()) << qPrintable(button->text());
        EXPECT_LT(strongestContrast(image, QRect(1, 3, 2, image.height() - 6), face), 60)
            << qPrintable(button->text()) << ": text runs into the left edge";
    }
    EXPECT_GE(checked, 6);
    const QList<QComboBox*> choosers = dialog->findChildren<QComboBox*>();
    ASSERT_FALSE(choosers.isEmpty());
    EXPECT_EQ(choosers.first()->itemText(0), QStringLiteral("Hauptregisterkarten"));

    dialog->hide();
    controller.reset();
    window.reset();
    Qtitan::RibbonBar::loadTranslation(QStringLiteral("en_en"));
    QLocale::setDefault(QLocale::system());
}

// The Topic Format gallery's arrow, clicked as a mouse does: the drop-down
// opens under the gallery, clear of the arrow, and the release applies no
// style; nor does a double click on the arrow, however often. A click on an
// item of the drop-down does.
TEST_F(RealRibbon, TopicFormatArrowOnlyOpensItsDropDown)
{
    build(1100);
    window->show();
    resize(1100);
    Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
    Qtitan::RibbonGallery* gallery = nullptr;
    for (int p = 0; p < bar->pageCount() && !gallery; ++p)
        for (Qtitan::RibbonGallery* g : bar->page(p)->findChildren<Qtitan::RibbonGallery*>())
            if (g->popupMenu() && g->galleryGroup() && g->galleryGroup()->itemCount() == 10) // ten topic styles
                gallery = g;
    ASSERT_TRUE(gallery) << "the topic-style gallery";
    for (int p = 0; p < bar->pageCount(); ++p)
        if (bar->page(p)->isAncestorOf(gallery))
            bar->setCurrentPageIndex(p);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(gallery->isVisible());
    QMenu* popup = gallery->popupMenu();
    auto* dropDown = popup->findChild<Qtitan::RibbonGallery*>();
    ASSERT_TRUE(dropDown);
    host->galleryReplies.insert(QStringLiteral("applyTopicStyle:"), QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}});
    host->calls.clear();

    QWidget* top = gallery->window();
    const QPoint arrow = gallery->mapTo(top, QPoint(gallery->width() - 7, gallery->height() - 5));
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, arrow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_FALSE(popup->geometry().contains(top->mapToGlobal(arrow))) << "the drop-down lies over the arrow";
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, arrow);
    QCoreApplication::processEvents();
    EXPECT_TRUE(host->callsOf("performedAction").isEmpty());
    EXPECT_TRUE(popup->isVisible());
    popup->close();
    QCoreApplication::processEvents();

    QSignalSpy shown(popup, &QMenu::aboutToShow);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, arrow);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count(), attempt + 1);
        EXPECT_TRUE(host->callsOf("performedAction").isEmpty()) << "a double click applied a style";
        popup->close();
        QCoreApplication::processEvents();
    }

    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, arrow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));

    const QPoint item = dropDown->mapTo(popup, dropDown->itemRect(2).center());
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, item);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->callsOf("performedAction").size(), 1);
    EXPECT_FALSE(popup->isVisible());
}


// The Map Style gallery on a short window near the screen's bottom (the
// offscreen screen is 800x600): its drop-down has no room below and opens
// upwards over the arrow, with "Save Current Style..." under it. A double
// click on the arrow runs nothing, and closes the drop-down; a click of its
// own on the entry saves the style.
TEST_F(RealRibbon, ADoubleClickOnTheMapStyleArrowRunsNothingWhereTheDropDownOpensUpwards)
{
    QImage preview(16, 12, QImage::Format_ARGB32);
    preview.fill(Qt::darkGreen);
    build(1100);
    host->outObjects.insert(QStringLiteral("ID_RIBBON_GALLERY_MAP_STYLE"),
                            QVariantMap{{"identifier", "ID_RIBBON_GALLERY_MAP_STYLE"},
                                        {"groupNames", QVariantList{"Standard"}},
                                        {"groupPaths", QVariantList{QVariantList{"/s/Classic.mapstyle", "/s/Meadow.mapstyle"}}},
                                        {"groupImages", QVariantList{QVariantList{preview, preview}}}});
    host->galleryReplies.insert(QStringLiteral("applyMapStyle:"), QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}});
    host->menuReplies.insert(QStringLiteral("saveMapStyle:"), QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}});
    window->resize(1100, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
    bar->setCurrentPageIndex(2);
    controller->updateRibbonUI();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    Qtitan::RibbonGallery* gallery = nullptr;
    for (Qtitan::RibbonGallery* g : bar->page(2)->findChildren<Qtitan::RibbonGallery*>())
        if (g->popupMenu() && g->popupMenu()->property("Identifier").toString() == "ID_RIBBON_GALLERY_MAP_STYLE")
            gallery = g;
    ASSERT_TRUE(gallery) << "the Map Style gallery on page 2";
    ASSERT_TRUE(gallery->isVisible());
    QMenu* popup = gallery->popupMenu();
    QAction* save = nullptr;
    for (QAction* action : popup->actions())
        if (action->text().startsWith(QStringLiteral("Save Current Style")))
            save = action;
    ASSERT_TRUE(save) << qPrintable(ribbontest::menuTexts(popup).join(" | "));

    QWidget* top = gallery->window();
    const auto arrow = [&] { return gallery->mapTo(top, QPoint(gallery->width() - 7, gallery->height() - 5)); };
    const auto open = [&] {
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, arrow());
        return QTest::qWaitForWindowExposed(popup);
    };
    // Near the screen's bottom, the window moved until the entry lies on the arrow.
    const QRect screen = top->screen()->geometry();
    top->move(top->x(), screen.bottom() - 300);
    QCoreApplication::processEvents();
    ASSERT_TRUE(open());
    ASSERT_LT(popup->y(), top->mapToGlobal(arrow()).y()) << "the drop-down opens upwards";
    const int onEntry = popup->mapToGlobal(popup->actionGeometry(save).center()).y();
    popup->close();
    top->move(top->pos() + QPoint(0, onEntry - top->mapToGlobal(arrow()).y()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(open());
    ASSERT_EQ(popup->actionAt(popup->mapFromGlobal(top->mapToGlobal(arrow()))), save) << "the entry lies on the arrow";
    popup->close();
    QCoreApplication::processEvents();
    host->calls.clear();

    QSignalSpy shown(popup, &QMenu::aboutToShow);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, arrow());
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count(), attempt + 1) << "opened by the double click";
        EXPECT_TRUE(host->callsOf("performedAction").isEmpty()) << "a double click on the arrow ran a command";
        EXPECT_FALSE(popup->isVisible());
        popup->close();
        QCoreApplication::processEvents();
    }

    ASSERT_TRUE(open());
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, popup->actionGeometry(save).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->callsOf("performedAction").isEmpty(); }, 10000));
    EXPECT_EQ(host->callsOf("performedAction").first().args.first(), QStringLiteral("saveMapStyle:"));
    EXPECT_FALSE(popup->isVisible());
}

// Minimised, the ribbon shows a page in a popup under its tab. A command
// chosen there closes the popup, as in common ribbon bars: a button of the
// page, and an entry of a button's menu.
TEST_F(RealRibbon, ACommandFromAMinimisedRibbonsPagePopupClosesIt)
{
    ASSERT_TRUE(showMinimised());
    Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
    host->menuReplies.insert(QStringLiteral("removePriority:"), QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}});

    // A button.
    QWidget* popup = openPagePopup(QStringLiteral("Task"));
    ASSERT_TRUE(popup);
    QToolButton* milestone = ribbontest::buttonOf(ribbontest::actionById(controller.get(), "ID_RIBBON_BUTTON_MILESTONE"));
    ASSERT_TRUE(milestone);
    ASSERT_TRUE(milestone->isVisible());
    ASSERT_EQ(milestone->window(), popup);
    host->calls.clear();
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, milestone->mapTo(popup, milestone->rect().center()));
    QCoreApplication::processEvents();
    ASSERT_EQ(host->callsOf("performedAction").size(), 1);
    EXPECT_EQ(host->callsOf("performedAction").first().args.first(), QStringLiteral("toggleMilestone:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 10000));
    EXPECT_TRUE(bar->isMinimized());

    // An entry of a button's menu.
    popup = openPagePopup(QStringLiteral("Task"));
    ASSERT_TRUE(popup);
    QAction* priority = ribbontest::actionById(controller.get(), "ID_RIBBON_GROUP_ITEM_PRIORITY");
    QToolButton* button = ribbontest::buttonOf(priority);
    ASSERT_TRUE(button);
    ASSERT_EQ(button->window(), popup);
    QMenu* menu = priority->menu();
    ASSERT_TRUE(menu);
    // The button runs its menu in a loop of its own: the entry is chosen
    // from inside that loop, as a user's click would come.
    bool chosen = false;
    QTimer::singleShot(0, menu, [&] {
        if (!QTest::qWaitForWindowExposed(menu))
            return;
        QAction* remove = nullptr;
        for (QAction* a : menu->actions())
            if (a->property("Identifier").toString() == "ID_RIBBON_MENU_ITEM_REMOVE_PRIORITY" && a->isEnabled())
                remove = a;
        if (!remove) {
            menu->close();
            return;
        }
        host->calls.clear();
        const QPoint entry = menu->actionGeometry(remove).center();
        QTest::mouseMove(menu->windowHandle(), entry);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, entry);
        chosen = true;
    });
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, button->mapTo(popup, button->rect().center()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(chosen) << "the menu opened with its enabled entry";
    ASSERT_EQ(host->callsOf("performedAction").size(), 1);
    EXPECT_EQ(host->callsOf("performedAction").first().args.first(), QStringLiteral("removePriority:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible() && !popup->isVisible(); }, 10000));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}


// The customise dialog open while the appearance switches: it looks as it
// does when opened afresh in the new appearance, icons and disabled buttons
// included, and its command icons stand out of their lists.
TEST_F(RealRibbon, AnOpenCustomizeDialogFollowsAnAppearanceSwitch)
{
    const struct {
        int builtIn;
        int switchedTo;
    } cases[] = {{cocoa::AppearanceLight, cocoa::AppearanceDark}, {cocoa::AppearanceDark, cocoa::AppearanceLight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "built " << c.builtIn << ", switched to " << c.switchedTo);
        showBuiltIn(c.builtIn);
        Qtitan::RibbonCustomizeDialog* dialog = controller->ribbonBar()->customizeDialog();
        controller->customizeRibbon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        const QList<QTreeWidget*> trees = dialog->findChildren<QTreeWidget*>();
        ASSERT_EQ(trees.size(), 2);
        QPushButton* up = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QString(QChar(0x25B2)))
                up = button;
        ASSERT_TRUE(up);
        ASSERT_FALSE(up->isEnabled()) << "nothing chosen in the ribbon tree";

        // The lists' pictures, without the row the focus made current.
        const auto look = [&] {
            QList<QImage> images;
            for (QTreeWidget* tree : trees) {
                tree->setCurrentItem(nullptr);
                tree->clearSelection();
                images << tree->viewport()->grab().toImage();
            }
            images << up->grab().toImage();
            return images;
        };
        cocoa::setEffectiveAppearance(c.switchedTo);
        controller->viewWillLayout();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->palette().color(QPalette::Base) == QApplication::palette().color(QPalette::Base); }, 10000));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QList<QImage> switched = look();

        // The disabled move-up button looks disabled: its arrow stands out of
        // its face less than when it is enabled.
        const auto arrowContrast = [&] {
            const QImage image = up->grab().toImage();
            const QColor face = image.pixelColor(4, image.height() / 2);
            return strongestContrast(image, image.rect().adjusted(4, 4, -4, -4), face);
        };
        const int disabledArrow = arrowContrast();
        up->setEnabled(true);
        const int enabledArrow = arrowContrast();
        up->setEnabled(false);
        EXPECT_LT(disabledArrow + 40, enabledArrow) << "the disabled move-up button is drawn as enabled";

        // The commands' icons stand out of their list.
        QTreeWidget* commands = trees[0];
        const QImage shown = switched[0];
        int checked = 0;
        for (QTreeWidgetItemIterator it(commands); *it && checked < 5; ++it) {
            const QRect row = commands->visualItemRect(*it);
            if (row.isEmpty() || row.bottom() >= shown.height() || (*it)->childCount() > 0)
                continue;
            const QImage picture = (*it)->icon(0).pixmap(16).toImage();
            bool drawn = false;
            for (int y = 0; y < picture.height() && !drawn; ++y)
                for (int x = 0; x < picture.width() && !drawn; ++x)
                    drawn = qAlpha(picture.pixel(x, y)) > 128;
            if (!drawn)
                continue;
            ++checked;
            const QColor rowBackground = shown.pixelColor(std::min(row.right(), shown.width() - 1) - 2, row.top() + 1);
            const int iconSize = commands->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, commands);
            EXPECT_GE(strongestContrast(shown, QRect(row.left(), row.top(), iconSize + 6, row.height()), rowBackground), 90)
                << qPrintable((*it)->text(0)) << " icon";
        }
        EXPECT_GT(checked, 0);

        // Opened afresh in the new appearance, the dialog looks the same.
        dialog->hide();
        controller->customizeRibbon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QList<QImage> fresh = look();
        ASSERT_EQ(fresh.size(), switched.size());
        EXPECT_TRUE(fresh[0] == switched[0]) << "the commands list";
        EXPECT_TRUE(fresh[1] == switched[1]) << "the ribbon list";
        EXPECT_TRUE(fresh[2] == switched[2]) << "the disabled move-up button";
        dialog->hide();
        controller.reset();
        window.reset();
    }
}


// The height of a capital at the start of a heading drawn at x = left:
// the ink of its first letter.
int firstCapitalHeight(const QImage& image, int left, const QFont& font, QChar letter)
{
    const int width = QFontMetrics(font).horizontalAdvance(letter);
    const QImage letterOnly = image.copy(left, 0, width, image.height());
    const QRect clear(image.width() - 4, 0, 4, image.height()); // right of the text
    int top = -1, bottom = -1;
    for (int y = 0; y < letterOnly.height(); ++y)
        if (strongestContrast(letterOnly, QRect(0, y, width, 1), image.pixelColor(clear.left(), y)) > 60) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return top < 0 ? 0 : bottom - top + 1;
}

// Every menu's text has one size: the heading of a gallery in a menu that
// holds nothing else ("Colour Themes") as that of one with entries ("Topic
// Shapes"), and the account menu's entries as every other menu's.
TEST_F(RealRibbon, GalleryHeadingsAndAccountEntriesTakeTheSizeOfEveryMenu)
{
    build(1100);
    host->outObjects.insert(QStringLiteral("ID_RIBBON_BUTTON_ACCOUNT"),
                            QVariantMap{{"identifier", "ID_RIBBON_BUTTON_ACCOUNT"},
                                        {"initials", "AE"},
                                        {"name", "Alex Example"},
                                        {"menu", QVariantList{QVariantMap{{"title", "HHHH"},
                                                                          {"action", "showAccount:"},
                                                                          {"identifier", "ID_ACCOUNT_SHOW"},
                                                                          {"tag", 1},
                                                                          {"enabled", true}}}}});
    window->show();
    controller->updateRibbonUI();
    resize(1100);
    QMenu* relationship = ribbontest::actionById(controller.get(), "ID_RIBBON_BUTTON_RELATIONSHIP")->menu();
    ASSERT_TRUE(relationship);
    const QFont menuFont = relationship->font();
    QFont bold = menuFont;
    bold.setBold(true);

    int heights[2] = {0, 0};
    const char* menus[2] = {"ID_RIBBON_GALLERY_THEMES", "ID_RIBBON_BUTTON_SHAPES"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(menus[i]);
        QMenu* menu = ribbontest::actionById(controller.get(), menus[i])->menu();
        ASSERT_TRUE(menu);
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QCoreApplication::processEvents();
        auto* gallery = menu->findChild<Qtitan::RibbonGallery*>();
        ASSERT_TRUE(gallery);
        ASSERT_TRUE(gallery->item(0) && gallery->item(0)->isSeparator());
        EXPECT_EQ(QFontInfo(gallery->font()).pixelSize(), QFontInfo(menuFont).pixelSize());
        const QImage heading = gallery->grab(gallery->itemRect(0)).toImage();
        heights[i] = firstCapitalHeight(heading, 6, bold, gallery->item(0)->caption().at(0));
        menu->hide();
    }
    EXPECT_GE(heights[0], QFontMetrics(bold).capHeight() - 1) << "Colour Themes";
    EXPECT_NEAR(heights[0], heights[1], 1) << "Colour Themes against Topic Shapes";

    QMenu* account = nullptr;
    for (QWidget* w : controller->ribbonBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* button = qobject_cast<QToolButton*>(w);
            button && button->property("Identifier").toString() == "ID_RIBBON_BUTTON_ACCOUNT")
            account = button->defaultAction()->menu();
    ASSERT_TRUE(account);
    account->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(account));
    QCoreApplication::processEvents();
    ASSERT_EQ(account->actions().size(), 1);
    EXPECT_EQ(QFontInfo(account->font()).pixelSize(), QFontInfo(menuFont).pixelSize());
    // Inside the menu's frame, which the only entry touches.
    const QImage entry =
        account->grab(account->actionGeometry(account->actions().first()).adjusted(3, 3, -3, -3)).toImage();
    EXPECT_NEAR(inkHeight(entry), QFontMetrics(menuFont).capHeight(), 1) << "the account menu's entry";
    account->hide();
}


// A window too narrow for the account button's name: the name ends with an
// ellipsis before the button's arrow, and nothing of it runs under the arrow.
TEST_F(RealRibbon, AShortenedAccountNameEndsBeforeItsArrow)
{
    build(380);
    host->outObjects.insert(QStringLiteral("ID_RIBBON_BUTTON_ACCOUNT"),
                            QVariantMap{{"identifier", "ID_RIBBON_BUTTON_ACCOUNT"},
                                        {"initials", "AE"},
                                        {"name", "Alex Example"},
                                        {"menu", QVariantList()}});
    window->show();
    controller->updateRibbonUI();
    resize(380);
    QToolButton* account = nullptr;
    for (QWidget* w : controller->ribbonBar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* button = qobject_cast<QToolButton*>(w);
            button && button->property("Identifier").toString() == "ID_RIBBON_BUTTON_ACCOUNT")
            account = button;
    ASSERT_TRUE(account);
    ASSERT_TRUE(account->isVisible());
    ASSERT_LT(account->width(), account->sizeHint().width()) << "the name does not fit at this width";

    // As the bar shows it, on the tab row's colour.
    const QImage image = controller->ribbonBar()->grab(account->geometry()).toImage();
    // The name is drawn in white: its last column lies left of the arrow's
    // place (the button's last 12 pixels), with room between them.
    int lastTextColumn = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) > 200)
                lastTextColumn = x;
    const int arrowLeft = image.width() - 12 - 1;
    EXPECT_GT(lastTextColumn, 40) << "the name shows";
    EXPECT_LT(lastTextColumn, arrowLeft - 1) << "the name runs under the arrow";
}


// One width, one layout: a narrow window's Task page is laid out the same at
// start, after the window was resized away and back, and when the page is
// visited again, English and German.
TEST_F(RealRibbon, APageHasOneLayoutAtOneWidth)
{
    for (const char* language : {"en", "de"}) {
        for (int width : {520, 600}) {
            SCOPED_TRACE(testing::Message() << language << " " << width);
            cocoa::setPreferredLanguages({language});
            build(width);
            window->show();
            resize(width);
            Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
            Qtitan::RibbonPage* task = nullptr;
            int taskIndex = -1;
            for (int p = 0; p < bar->pageCount() && !task; ++p)
                for (Qtitan::RibbonGroup* group : bar->page(p)->groups())
                    if (ribbontest::actionById(group, "ID_RIBBON_BUTTON_MILESTONE")) {
                        task = bar->page(p);
                        taskIndex = p;
                    }
            ASSERT_TRUE(task);
            const auto settle = [&] {
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::processEvents();
            };
            // Sizes and places of the groups, and whether the page scrolls.
            const auto layout = [&] {
                QStringList result;
                for (Qtitan::RibbonGroup* group : task->groups())
                    result << QStringLiteral("%1:%2@%3+%4")
                                  .arg(group->title())
                                  .arg(int(group->currentSize()))
                                  .arg(group->x())
                                  .arg(group->width());
                for (QWidget* w : task->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (QByteArray(w->metaObject()->className()) == "Qtitan::detail::RibbonScrollButton"
                        && w->isVisible())
                        result << QStringLiteral("scroll@%1").arg(w->x());
                return result.join(QLatin1Char(' ')).toStdString();
            };
            bar->setCurrentPageIndex(taskIndex);
            settle();
            const std::string atStart = layout();
            resize(width + 150);
            resize(width);
            settle();
            EXPECT_EQ(layout(), atStart) << "after a resize";
            bar->setCurrentPageIndex(0);
            settle();
            bar->setCurrentPageIndex(taskIndex);
            settle();
            EXPECT_EQ(layout(), atStart) << "on a revisit";
            resize(width - 40);
            resize(width);
            settle();
            EXPECT_EQ(layout(), atStart) << "after a narrower resize";
            controller.reset();
            window.reset();
        }
    }
}


// The font control sits in a menu of the Design page's Font group and reports
// through the ribbon's own command road, past the kit's buttons and menus:
// its buttons and its lists close a minimised ribbon's page popup all the
// same, while the menu and a list that are only opened keep it up.
TEST_F(RealRibbon, AFontCommandFromAMinimisedRibbonsPagePopupClosesIt)
{
    ASSERT_TRUE(showMinimised());
    Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
    for (const char* command : {"toggleBold:", "setFontSize:"})
        host->menuReplies.insert(QString::fromLatin1(command), QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}});

    QAction* fontItem = ribbontest::actionById(controller.get(), QString(ID_RIBBON_FONT_ITEM_VALUE));
    ASSERT_TRUE(fontItem);
    QMenu* menu = fontItem->menu();
    ASSERT_TRUE(menu);
    QToolButton* bold = nullptr;
    for (QToolButton* button : menu->findChildren<QToolButton*>())
        if (button->defaultAction()
            && button->defaultAction()->property("Identifier").toString() == "ID_RIBBON_FONT_CTRL_BTN_BOLD")
            bold = button;
    ASSERT_TRUE(bold);
    auto* sizes = menu->findChild<QComboBox*>(QStringLiteral("ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE"));
    ASSERT_TRUE(sizes);

    // Opens Design in its popup, then the Font group's menu, whose button runs
    // it in a loop of its own: chooseIn acts from inside that loop, as a
    // user's clicks would come, and closes the menu itself if it cannot.
    const auto openFontMenu = [&](const std::function<bool()>& chooseIn) {
        QWidget* popup = openPagePopup(QStringLiteral("Design"));
        EXPECT_TRUE(popup);
        if (!popup)
            return std::pair<QWidget*, bool>(nullptr, false);
        QToolButton* button = ribbontest::buttonOf(fontItem);
        EXPECT_TRUE(button && button->window() == popup);
        if (!button || button->window() != popup)
            return std::pair<QWidget*, bool>(popup, false);
        bool chosen = false;
        QTimer::singleShot(0, menu, [&] {
            chosen = QTest::qWaitForWindowExposed(menu) && chooseIn();
            if (!chosen)
                menu->close();
        });
        // A choice that closes nothing must not leave the test in the menu's loop.
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, menu, [&] {
            ADD_FAILURE() << "the Font menu stayed open after the choice";
            for (int i = 0; i < 8 && QApplication::activePopupWidget(); ++i)
                QApplication::activePopupWidget()->hide();
            menu->hide();
        });
        hang.start(20000);
        host->calls.clear();
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, button->mapTo(popup, button->rect().center()));
        hang.stop();
        QCoreApplication::processEvents();
        return std::pair<QWidget*, bool>(popup, chosen);
    };

    // Bold, a button of the control. (Plain variables, not a structured
    // binding: the waits below capture them, which clang 14 refuses.)
    QWidget* popup = nullptr;
    bool chosen = false;
    std::tie(popup, chosen) = openFontMenu([&] {
        // The menu alone is no command: the page stays up under it.
        if (!QApplication::activePopupWidget() || QApplication::activePopupWidget() != menu)
            return false;
        if (!bold->isEnabled())
            return false;
        const QPoint centre = bold->mapTo(menu, bold->rect().center());
        QTest::mouseMove(menu->windowHandle(), centre);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, centre);
        return true;
    });
    ASSERT_TRUE(popup);
    ASSERT_TRUE(chosen) << "the Font menu opened over the page popup";
    ASSERT_EQ(host->callsOf("performedAction").size(), 1);
    EXPECT_EQ(host->callsOf("performedAction").first().args.first(), QStringLiteral("toggleBold:"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible() && !popup->isVisible(); }, 10000));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(bar->isMinimized());

    // A size, chosen in the size list's own popup: the open list keeps the
    // page popup and the menu up until the size is chosen.
    bool pageUpWhileListOpen = false;
    std::tie(popup, chosen) = openFontMenu([&] {
        sizes->showPopup();
        QAbstractItemView* list = sizes->view();
        if (!QTest::qWaitForWindowExposed(list->window()))
            return false;
        const int row = sizes->findText(QStringLiteral("14"));
        if (row < 0 || !sizes->isEnabled())
            return false;
        pageUpWhileListOpen = menu->isVisible() && ribbontest::buttonOf(fontItem)->window()->isVisible();
        // The entry is taken as a user takes it with the keyboard: the list
        // takes no mouse release for a double-click's time after it opens.
        list->setCurrentIndex(sizes->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
        return true;
    });
    ASSERT_TRUE(popup);
    ASSERT_TRUE(chosen) << "the size list opened in the Font menu";
    EXPECT_TRUE(pageUpWhileListOpen);
    ASSERT_EQ(host->callsOf("sendDataToHandler").size(), 1);
    EXPECT_EQ(host->callsOf("sendDataToHandler").first().args.value(1), QStringLiteral("setFontSize:"));
    EXPECT_EQ(host->callsOf("sendDataToHandler").first().object.toString(), QStringLiteral("14"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible() && !popup->isVisible(); }, 10000));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(bar->isMinimized());
}

} // namespace
