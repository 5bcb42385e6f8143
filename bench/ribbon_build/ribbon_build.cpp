// Builds the real ribbon in a host window several times and reports the
// median build time, the median time of one updateRibbonUI, and the number of
// controls. A plain program: no assertions, figures on standard output.
#include <ribbondeck/CvqRibbonBar.h>
#include <ribbondeck/QtitanRibbonViewController.h>
#include <ribbondeck/RibbonDataVocabulary.h>

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ribbonprocess.h"

namespace {

// Upper median: with an even count it takes the higher of the two middle values, so sorted 2, 5,
// 7, 8 gives 7; with the nine rounds of main it is the fifth value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Counts every action of the menu, separators included, and recurses into submenus, so three
// actions of which one opens a two-entry submenu count 5.
int menuEntries(const QMenu* menu)
{
    int count = 0;
    for (QAction* action : menu->actions()) {
        ++count;
        if (action->menu())
            count += menuEntries(action->menu());
    }
    return count;
}

} // namespace

int main()
{
    startRibbonProcess(QStringLiteral(RIBBON_BUNDLE_DIR));

    const int rounds = 9;
    std::vector<double> builds;
    std::vector<double> updates;
    int controls = 0;
    int actions = 0;
    int entries = 0;
    // Each round makes a fresh window and controller, so every build sample covers construction,
    // setup and the first show.
    for (int round = 0; round < rounds; ++round) {
        cocoa::HostWindow window;
        window.setContentView(new QLineEdit);
        window.resize(1280, 800);
        QElapsedTimer timer;
        timer.start();
        auto controller = std::make_unique<QtitanRibbonViewController>();
        // The validate callback marks every toolbar item visible and returns true, and the checked
        // callback answers false for all; both are set before setupRibbonControls.
        controller->validateToolbarItemBlock = [](const QString&, const QString&, bool* visible, QVariant*) {
            *visible = true;
            return true;
        };
        controller->checkedToolbarItemBlock = [](const QString&) { return false; };
        window.addTitlebarAccessoryView(controller->view());
        controller->setupRibbonControls();
        window.show();
        // Pending events are processed before the timer is read, so the work of the first show
        // falls inside the build time.
        QCoreApplication::processEvents();
        builds.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        controller->updateRibbonUI();
        updates.push_back(timer.nsecsElapsed() / 1e6);

        // Counts are taken only in round 0, so they are not multiplied by the number of rounds.
        if (round == 0) {
            Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
            QList<Qtitan::RibbonPage*> pages = bar->pages();
            // Each contextual page is shown and then taken as the bar's last page, so its groups
            // are counted with the ordinary pages.
            for (const char* contextual : {"ID_RIBBON_ICON_VIEW", "ID_RIBBON_TAG_VIEW", "ID_RIBBON_TIME_VIEW"}) {
                controller->showContextPage(contextual, 0);
                pages << bar->page(bar->pageCount() - 1);
            }
            for (Qtitan::RibbonPage* page : pages)
                for (Qtitan::RibbonGroup* group : page->groups()) {
                    controls += group->controlCount();
                    for (QAction* action : group->actions()) {
                        ++actions;
                        if (action->menu())
                            entries += menuEntries(action->menu());
                    }
                }
        }
        // The controller goes before the window leaves scope at the end of the round.
        controller.reset();
    }
    std::printf("ribbon_build: %d rounds\n", rounds);
    std::printf("  controls in groups: %d (actions %d, menu entries %d)\n", controls, actions, entries);
    std::printf("  build whole ribbon (controller, setup, first show): median %.2f ms, min %.2f ms\n", median(builds),
                *std::min_element(builds.begin(), builds.end()));
    std::printf("  one updateRibbonUI over all actions: median %.3f ms, min %.3f ms\n", median(updates),
                *std::min_element(updates.begin(), updates.end()));
    // Undoes the PrepareDataForQtitanRibbon done in startRibbonProcess, after every window and
    // controller is gone.
    Quillmap::ClearDataInQtitanRibbon();
    return 0;
}
