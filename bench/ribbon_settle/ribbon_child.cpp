// One repetition on the real ribbon, in a fresh process: build and first
// show of the whole ribbon in a host window, then one host update pass that
// disables about half the actions, toggles the checkable ones (which gives
// the ones with two titles their other title). Both timed until layout and
// paint have settled. Prints one RESULT line for the driver.
#include "settle.h"

#include <ribbondeck/QtitanRibbonViewController.h>
#include <ribbondeck/RibbonDataVocabulary.h>

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>

#include <QLineEdit>

#include <memory>

#include "ribbonprocess.h"

int main()
{
    startRibbonProcess(QStringLiteral(RIBBON_BUNDLE_DIR));

    bool updated = false;
    settle::Stopwatch watch;
    double build = 0;
    double update = 0;
    double call = 0;
    {
        cocoa::HostWindow window;
        window.setContentView(new QLineEdit);
        window.resize(1280, 800);
        watch.start();
        auto controller = std::make_unique<QtitanRibbonViewController>();
        controller->validateToolbarItemBlock = [&updated](const QString& identifier, const QString&, bool* visible,
                                                          QVariant*) {
            *visible = true;
            return !(updated && settle::flipped(identifier));
        };
        controller->checkedToolbarItemBlock = [&updated](const QString&) { return updated; };
        window.addTitlebarAccessoryView(controller->view());
        controller->setupRibbonControls();
        window.show();
        build = watch.settledMs();

        updated = true;
        watch.start();
        call = settle::callMs([&] { controller->updateRibbonUI(); });
        update = watch.settledMs();
        controller.reset();
    }
    settle::report(build, update, call);
    Quillmap::ClearDataInQtitanRibbon();
    return 0;
}
