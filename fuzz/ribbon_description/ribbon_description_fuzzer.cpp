// Fuzzes ribbon descriptions through a whole ribbon build. Each input is
// written into a bundle folder of its own: as the page "Fuzz" named by a
// fixed root, or, when it is a dictionary with "Pages", as the root itself
// (and as "Fuzz" too, so the pages it names may find it). The controller
// builds the ribbon, asks a recording host for every control's state, and
// every menu is opened and closed; the host answers dynamic menus with the
// input's first group items. Work per input is bounded by the menu cap.
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "../ribbon_fuzzing.h"

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/propertylist.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const int kMenuCap = 40;

QString g_folder;

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

void setUp()
{
    if (!g_folder.isEmpty())
        return;
    // Descriptions break on purpose: their warnings are not the point here.
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    g_folder = ribbonFuzzFolder();
    cocoa::PropertyList::writeFile(g_folder + "/bundle/Info.plist",
                                   QVariantMap{{"CFBundleIdentifier", bundleIdentifier},
                                               {"CFBundleDevelopmentRegion", "en"}});
}

// Sets every block: states enabled and visible, menus from the input.
void answerEverything(QtitanRibbonViewController* c, const QVariantList& hostMenu, QWidget* mapView)
{
    c->performedActionBlock = [](const QString&, const QString&, int, int, const QVariant&) {};
    c->menuBlock = [hostMenu](const QString&) { return hostMenu; };
    c->validateToolbarItemBlock = [](const QString&, const QString&, bool* visible, QVariant*) {
        if (visible)
            *visible = true;
        return true;
    };
    c->validateMenuItemBlock = [](const QString&, const QString&, const QString& title, int, QVariant*) {
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemTitleKey, title}};
    };
    c->validateGalleryItemBlock = [](const QString&, const QString&, int) {
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    };
    c->resourcesDataBlock = [](int, int) {
        return QVariantMap{{QtitanRibbonMenuItemsKey, QVariantList{"a", "b"}}, {QtitanRibbonMenuItemTitleKey, "R"}};
    };
    c->hasResourceBlock = [](const QString&, const QString&) { return true; };
    c->onResourceClicked = [](int) { return false; };
    c->resourceCount = [] { return 2; };
    c->checkedToolbarItemBlock = [](const QString&) { return true; };
    c->currentThemeName = [] { return QString(); };
    c->currentThemeImage = [] { return QImage(); };
    c->currentViewFromMapWindowControllerBlock = [mapView] { return mapView; };
    c->sendDataToHandlerBlock = [](const QString&, const QString&, int, const QVariant&) {};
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
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QVariant parsed = cocoa::PropertyList::read(input);
    const QVariantMap top = parsed.toMap();

    const QString folder = g_folder + "/bundle";
    writeFile(folder + "/Fuzz.plist", input);
    if (top.contains(pagesKey))
        writeFile(folder + "/QtitanRibbonToolbarConfig.plist", input);
    else
        cocoa::PropertyList::writeFile(folder + "/QtitanRibbonToolbarConfig.plist",
                                       QVariantMap{{pagesKey, QVariantList{"Fuzz"}}, {menuItemHeightKey, 22}});
    cocoa::Bundle::registerBundle(bundleIdentifier, folder);
    QSettings().remove(QStringLiteral("stateRibbon"));
    QSettings().remove(QStringLiteral("stateRibbonKept"));

    const QVariantList hostMenu =
        top.value(groupsKey).toList().value(0).toMap().value(groupItemsKey).toList();
    {
        cocoa::HostWindow window;
        auto* mapView = new QLineEdit;
        window.setContentView(mapView);
        auto controller = std::make_unique<QtitanRibbonViewController>();
        answerEverything(controller.get(), hostMenu, mapView);
        window.addTitlebarAccessoryView(controller->view());
        window.resize(900, 500);
        controller->setupRibbonControls();
        window.show();
        controller->updateRibbonUI();
        if (Quillmap::CvqRibbonBar* bar = controller->ribbonBar()) {
            // Opening one menu may rebuild, and delete, others.
            QList<QPointer<QMenu>> menus;
            for (QMenu* found : bar->findChildren<QMenu*>())
                if (menus.size() < kMenuCap)
                    menus << found;
            for (const QPointer<QMenu>& menu : menus) {
                if (!menu)
                    continue;
                menu->popup(QPoint(10, 10));
                QCoreApplication::processEvents();
                if (menu)
                    menu->hide();
            }
        }
        controller.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
