// Fuzzes the stored ribbon customisation. A small ribbon is built once from
// descriptions in a bundle folder of its own. Each input goes back to the
// default layout first, then is read as the stored state the way a window
// reads it (check, load, or keep aside and reset); and whenever the kit
// loads it directly, what the ribbon then saves must check and load again.
#include "Customization/CvqRibbonSettings.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "../ribbon_fuzzing.h"

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/propertylist.h>

#include <qtitan/RibbonCustomizeManager.h>

#include <QApplication>
#include <QBuffer>
#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The window and the controller are built together once and live for the whole run.
struct Ribbon {
    cocoa::HostWindow window;
    QtitanRibbonViewController controller;
};

// Stays null until the first setUp and is never deleted.
Ribbon* g_ribbon = nullptr;

// Writes the bundle's Info and the config naming three pages, then one plist per page. Home holds
// a split button with a two-entry menu; Time is hidden, and its one group item carries a
// "controls" list with a small button.
void describe(const QString& folder)
{
    const auto write = [&folder](const QString& name, const QVariant& root) {
        cocoa::PropertyList::writeFile(folder + "/" + name + ".plist", root);
    };
    write("Info", QVariantMap{{"CFBundleIdentifier", bundleIdentifier}, {"CFBundleDevelopmentRegion", "en"}});
    write("QtitanRibbonToolbarConfig", QVariantMap{{"Pages", QVariantList{"Home", "View", "Time"}}});
    const auto button = [](const QString& id, const QString& title) {
        // The action is the lowercased title plus a colon, so "Cut" becomes "cut:".
        return QVariantMap{{"identifier", id}, {"title", title}, {"action", title.toLower() + ":"}};
    };
    QVariantMap split = button("ID_SPLIT", "Split");
    split.insert("menu", QVariantList{button("ID_ONE", "One"), button("ID_TWO", "Two")});
    write("Home", QVariantMap{{"identifier", "ID_PAGE_HOME"}, {"title", "Home"},
                              {"Groups", QVariantList{QVariantMap{{"identifier", "ID_CLIPBOARD"}, {"title", "Clipboard"},
                                                                  {"GroupItems", QVariantList{button("ID_CUT", "Cut"),
                                                                                              button("ID_COPY", "Copy"),
                                                                                              split}}},
                                                      QVariantMap{{"identifier", "ID_INSERT"}, {"title", "Insert"},
                                                                  {"GroupItems", QVariantList{button("ID_TOPIC", "Topic")}}}}}});
    write("View", QVariantMap{{"identifier", "ID_PAGE_VIEW"}, {"title", "View"},
                              {"Groups", QVariantList{QVariantMap{{"identifier", "ID_LAYOUT"}, {"title", "Layout"},
                                                                  {"GroupItems", QVariantList{button("ID_ZOOM", "Zoom")}}}}}});
    const QVariantMap small{{"type", "SMALL_BUTTON"}, {"identifier", "ID_RIBBON_TIME_VIEW_TOPICS_ON_START"},
                            {"title", "Start"}, {"action", "start:"}};
    write("Time", QVariantMap{{"identifier", "ID_RIBBON_TIME_VIEW"}, {"title", "Time"}, {"hidden", true},
                              {"Groups", QVariantList{QVariantMap{{"identifier", "ID_RIBBON_TIME_VIEW_GROUP"},
                                                                  {"title", "Dates"},
                                                                  {"GroupItems", QVariantList{QVariantMap{
                                                                      {"controls", QVariantList{small}}}}}}}}});
}

// Safe to call more than once, so each harness entry point calls it. The descriptions are written
// and the bundle registered before setupRibbonControls reads them.
void setUp()
{
    if (g_ribbon)
        return;
    const QString bundle = ribbonFuzzFolder() + "/bundle";
    // Kept for the whole run: the ribbon outlives every input.
    g_ribbon = new Ribbon;
    describe(bundle);
    cocoa::Bundle::registerBundle(bundleIdentifier, bundle);
    g_ribbon->window.addTitlebarAccessoryView(g_ribbon->controller.view());
    g_ribbon->controller.setupRibbonControls();
}

void backToDefault(Qtitan::RibbonCustomizeManager* manager)
{
    // Reset and commit run in edit mode, and the previous mode is then restored, so each input
    // starts from the same layout whatever the last one left.
    const bool editMode = manager->isEditMode();
    manager->setEditMode(true);
    manager->reset(nullptr);
    manager->commit();
    manager->setEditMode(editMode);
}

[[noreturn]] void fail(const char* what, const QByteArray& saved)
{
    // Prints the saved bytes after the message; a call with an empty array prints an empty line.
    std::fprintf(stderr, "ribbon_state: %s\n%s\n", what, saved.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUp();
    Quillmap::CvqRibbonBar* bar = g_ribbon->controller.ribbonBar();
    Qtitan::RibbonCustomizeManager* manager = bar->customizeManager();
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    // As a window reads it.
    backToDefault(manager);
    // Drops any state a previous input caused to be kept aside, so the input alone decides what
    // readSettings sees.
    QSettings().remove(QStringLiteral("stateRibbonKept"));
    QSettings().setValue(QStringLiteral("stateRibbon"), input);
    Quillmap::CvqRibbonSettings(bar).readSettings();

    // Straight to the kit: whatever it loads must survive a save and a load.
    backToDefault(manager);
    // QBuffer takes a non-const QByteArray pointer, which is why input is not const.
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    // States the kit refuses end the run here; only accepted ones must survive the round trip.
    if (!manager->loadStateFromDevice(&in))
        return 0;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!manager->saveStateToDevice(&out, true))
        fail("a loaded state does not save", QByteArray());
    QByteArray saved = out.data();
    QBuffer again(&saved);
    again.open(QIODevice::ReadOnly);
    Quillmap::CvqRibbonSettings settings(bar);
    if (!settings.checkState(&again))
        fail("what the ribbon saves does not fit it", saved);
    // checkState has moved the buffer's position, so it is rewound before the same bytes are
    // loaded.
    again.seek(0);
    if (!manager->loadStateFromDevice(&again))
        fail("what the ribbon saves does not load", saved);
    return 0;
}
