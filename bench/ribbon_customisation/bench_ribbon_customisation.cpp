// Save and restore of the ribbon customisation for the real ribbon: a
// window with the real bundle's ribbon, a customised layout (a tab of the
// user's own with commands, a renamed and a hidden tab), then the time of
// writeSettings() (state XML into the settings) and of readSettings()
// (check, load, rebuild) over many rounds. Settings live in a temporary
// folder. Prints the figures; no assertions.
#include "Customization/CRibbonConfigurationManager.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>

#include <qtitan/RibbonCustomizeManager.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Median, 95th percentile and minimum of timings in milliseconds.
struct Stats {
    double median = 0, p95 = 0, min = 0;
};

// Sorts a copy; the median is the upper middle element, and the p95 index is size*95/100, clamped
// to the last, so 200 samples give index 190 and 10 give index 9. Main always supplies at least
// one sample.
Stats stats(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Stats s;
    s.min = samples.front();
    s.median = samples[samples.size() / 2];
    s.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    return s;
}

// A customisation a user might make: the second tab renamed, the last
// ordinary tab hidden, a tab of their own with the first group's commands.
QByteArray customisedState(Quillmap::CvqRibbonBar* bar)
{
    Qtitan::RibbonCustomizeManager* m = bar->customizeManager();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The bar's current state is written as XML into an in-memory buffer and then edited as text.
    m->saveStateToDevice(&buffer, true);
    QString xml = QString::fromUtf8(buffer.data());
    // Every attribute equal to the second tab's title is replaced, so any other element with that
    // same title text is renamed as well.
    xml.replace(QStringLiteral("title=\"%1\"").arg(bar->page(1)->title()), QStringLiteral("title=\"Renamed\""));
    QString actions;
    // Separators are skipped, and each other action of the first tab's first group becomes a
    // RibbonAction keyed by its manager id, escaped because it goes into an attribute.
    for (QAction* action : bar->page(0)->group(0)->actions())
        if (!action->isSeparator())
            actions += QStringLiteral("<RibbonAction nameId=\"%1\"/>").arg(m->actionId(action).toHtmlEscaped());
    const QString custom = QStringLiteral("<RibbonPage nameId=\"CustomPage1\" type=\"CustomPage\" title=\"Mine\" "
                                          "visible=\"true\"><RibbonGroup nameId=\"CustomGroup1\" type=\"CustomGroup\" "
                                          "title=\"Favourites\">%1</RibbonGroup></RibbonPage>")
                               .arg(actions);
    // The custom page goes just before the closing RibbonBar tag, which makes it the last page;
    // without that tag the XML comes back unchanged.
    xml.replace(QStringLiteral("</RibbonBar>"), custom + QStringLiteral("</RibbonBar>"));
    return xml.toUtf8();
}

} // namespace

int main(int argc, char** argv)
{
    // A platform named in the environment is kept, otherwise offscreen is used; this is set before
    // PrepareDataForQtitanRibbon, which makes the Qt application.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    QTemporaryDir settingsDir;
    // Native user-scope settings are placed in the temporary folder, so stateRibbon never reaches
    // the real user's settings and goes away with the folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    cocoa::setPreferredLanguages({QStringLiteral("en")});
    Quillmap::PrepareDataForQtitanRibbon();
    // These names decide where the default-constructed QSettings objects below read and write.
    QCoreApplication::setOrganizationName(QStringLiteral("QuillmapBench"));
    QCoreApplication::setApplicationName(QStringLiteral("RibbonCustomisation"));
    cocoa::Bundle::registerBundle(bundleIdentifier, QStringLiteral(QUILLMAP_RIBBON_BUNDLE));

    // Stays 0 unless the ribbon fails to build.
    int status = 0;
    {
        // The inner scope destroys the controller and then the window before
        // ClearDataInQtitanRibbon runs.
        cocoa::HostWindow window;
        window.setContentView(new QLineEdit);
        QtitanRibbonViewController controller;
        window.addTitlebarAccessoryView(controller.view());
        controller.setupRibbonControls();
        window.resize(1200, 700);
        window.show();
        QApplication::processEvents();
        Quillmap::CRibbonConfigurationManager* manager = controller.configurationManager();
        Quillmap::CvqRibbonBar* bar = controller.ribbonBar();
        if (!manager || !bar) {
            std::fprintf(stderr, "the ribbon was not built\n");
            status = 1;
        } else {
            // The customised state is stored and read back once before timing, so every timed
            // round saves and restores a layout that already has the custom tab and the rename.
            const QByteArray state = customisedState(bar);
            QSettings().setValue(QStringLiteral("stateRibbon"), state);
            manager->readSettings();
            // Counted after the restore, so the custom group's actions are included.
            int actions = 0;
            for (Qtitan::RibbonPage* page : bar->pages())
                for (Qtitan::RibbonGroup* group : page->groups())
                    actions += int(group->actions().size());

            std::vector<double> save;
            std::vector<double> restore;
            QElapsedTimer timer;
            // Each round saves and then restores; calling start again resets the clock for the
            // second measurement.
            for (int i = 0; i < rounds; ++i) {
                timer.start();
                manager->writeSettings();
                save.push_back(timer.nsecsElapsed() / 1e6);
                timer.start();
                manager->readSettings();
                restore.push_back(timer.nsecsElapsed() / 1e6);
            }
            // Read after the last round, this state gives both the reported size and the check for
            // the custom group.
            const QByteArray stored = QSettings().value(QStringLiteral("stateRibbon")).toByteArray();
            const Stats s = stats(save);
            const Stats r = stats(restore);
            std::printf("ribbon: %lld pages, %d group actions; state XML %lld bytes; %d rounds\n",
                        static_cast<long long>(bar->pageCount()), actions, static_cast<long long>(stored.size()), rounds);
            std::printf("save    (writeSettings): median %.3f ms, p95 %.3f ms, min %.3f ms\n", s.median, s.p95, s.min);
            std::printf("restore (readSettings):  median %.3f ms, p95 %.3f ms, min %.3f ms\n", r.median, r.p95, r.min);
            // Favourites is the custom group's title, so yes means the custom tab survived every
            // save and restore cycle.
            std::printf("customisation kept: %s\n", stored.contains("Favourites") ? "yes" : "no");
        }
    }
    Quillmap::ClearDataInQtitanRibbon();
    return status;
}
