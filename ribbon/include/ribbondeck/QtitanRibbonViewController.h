// The host's way into the ribbon: one controller per document window. The host
// creates it, sets the fourteen blocks and calls setupRibbonControls(); the
// controller's view() goes into the window's title-bar accessory area and
// hosts the ribbon. The ribbon talks to the host only through the blocks.
//
// Thread: main thread only. Ownership: the host owns the controller; the
// controller owns the ribbon, its native widget and the command bridge.
#pragma once

#include "ribbondeck/QtitanRibbonViewBlocks.h"
#include "ribbondeck_export.h"

#include <QObject>

#include <memory>

class OvqLocalMonitorForEvents;
class OvqRibbonGalleryManager;
class QAction;
class QMenu;
class QWidget;
class QtitanRibbonDataParser;

namespace cocoa {
class Bundle;
}

namespace Qtitan {
class RibbonGallery;
class RibbonGroup;
class RibbonPage;
}

namespace Quillmap {
class CContextualIndexViewPageHelper;
class CRibbonConfigurationManager;
class CvqApplication;
class CvqRibbonBar;

// Once per process, before anything else of Qt: creates the Qt application
// object (unless one exists) and names it after the preferred localisation.
RIBBONDECK_EXPORT void PrepareDataForQtitanRibbon();
// At the end, after the last controller is gone: deletes the application
// style and the application object made by PrepareDataForQtitanRibbon().
RIBBONDECK_EXPORT void ClearDataInQtitanRibbon();
} // namespace Quillmap

extern "C" {
// The application object made by PrepareDataForQtitanRibbon(); null before
// and after.
RIBBONDECK_EXPORT extern Quillmap::CvqApplication* qtApp;
}

class RIBBONDECK_EXPORT QtitanRibbonViewController : public QObject {
    Q_OBJECT
public:
    QtitanRibbonViewController();
    ~QtitanRibbonViewController() override;

    // The host's blocks; set all of them before setupRibbonControls(). An
    // unset block answers NO, nothing or an empty reply.
    PerformedActionBlock performedActionBlock;
    MenuBlock menuBlock;
    ValidateToolbarItemBlock validateToolbarItemBlock;
    ValidateMenuItemBlock validateMenuItemBlock;
    ValidateGalleryItemBlock validateGalleryItemBlock;
    ResourcesDataBlock resourcesDataBlock;
    HasResourceBlock hasResourceBlock;
    OnResourceClickedBlock onResourceClicked;
    ResourceCountBlock resourceCount;
    CheckedToolbarItemBlock checkedToolbarItemBlock;
    CurrentThemeNameBlock currentThemeName;
    CurrentThemeImageBlock currentThemeImage;
    CurrentViewFromMapWindowControllerBlock currentViewFromMapWindowControllerBlock;
    SendDataToHandlerBlock sendDataToHandlerBlock;

    // The framework's own bundle (null when it is not installed).
    cocoa::Bundle* bundle() const;

    // The accessory view that hosts the ribbon; the host puts it into its
    // window's title-bar accessory area (cocoa::HostWindow).
    QWidget* view() const;

    // Builds the ribbon; once per controller, after the blocks are set.
    void setupRibbonControls();
    // Asks the host for the state of every control and applies it.
    void updateRibbonUI();
    // Asks the host for the account dictionary and applies it.
    void updateAccountInfo();
    // Re-evaluates whether the cursor is over the account button.
    void updateAccountButton();
    // Asks the host about the gallery's items in order until one is
    // disabled (the gallery is disabled) or checked (the gallery scrolls to
    // it); the map-style gallery is first rebuilt when its model changed.
    void updateGallery(Qtitan::RibbonGallery* gallery);
    // Controls a customisation put back on the ribbon: asks the host about
    // each action and each gallery of the groups as updateRibbonUI() does, so
    // they show the host's state at once, not at its next update.
    void updateReturnedControls(const QList<Qtitan::RibbonGroup*>& groups, const QList<QAction*>& actions);
    // Shows or hides a contextual page by page or group identifier.
    void showContextPage(const char* pageIdentifier, int comboBoxIndex);
    void hideContextPage(const char* pageIdentifier);
    void customizeRibbon();
    // Toggles the minimised state; a programming error before the ribbon exists.
    void minimizeRibbon();
    bool isMinimizedRibbon() const;
    void saveRibbonSettings();

    Quillmap::CvqRibbonBar* ribbonBar() const;
    // This window's customisation (null before the ribbon is built).
    Quillmap::CRibbonConfigurationManager* configurationManager() const;
    // The window's event monitor (null before the ribbon is built).
    OvqLocalMonitorForEvents* localMonitor() const;
    QWidget* mainParentWidget() const;
    Qtitan::RibbonPage* createPageWithData(const QVariantMap& page, QtitanRibbonDataParser* parser);
    Quillmap::CContextualIndexViewPageHelper* contextualIndexViewPageHelper(const QString& identifier) const;
    void alwaysShowToolTips(bool flag);
    // The map-style gallery's model (null before setupRibbonControls()); the
    // two calls refresh it from the host.
    OvqRibbonGalleryManager* galleryManager() const;
    void updateStyleInfo();
    void updateCustomTheme();
    int ribbonHeight();
    bool windowWasMinimized() const;
    bool firstAppearance() const;

    // Whether responder is one of the ribbon's own widgets.
    bool isRibbonControlsResponder(const QObject* responder) const;
    bool isFullScreenWindow() const;

    // Hooks of the accessory view: before each layout, first appearance.
    void viewWillLayout();
    void viewDidAppear();
    void resetRibbonBarGeometry();
    void updateRibbonAfterMinimize();

    // Calls of the blocks that tolerate an unset block.
    void callPerformedAction(const QString& action, const QString& title, int groupTag, int tag, const QVariant& object);
    QVariantList callMenu(const QString& menuAction);
    QVariantMap callValidateMenuItem(const QString& action, const QString& identifier, const QString& title, int tag,
                                     QVariant* info);
    QVariantMap callValidateGalleryItem(const QString& action, const QString& title, int tag);
    QVariantMap callResourcesData(int sourceOfResources, int reserved);
    QWidget* callCurrentView();
    void callSendDataToHandler(const QString& identifier, const QString& action, int tag, const QVariant& value);

private:
    void createRibbonBar();
    void cleanRibbonBar();
    // The appearance pass over a menu's entries, now or at its first opening.
    void switchMenuWhenShown(QMenu* menu);
    void switchMenu(QMenu* menu);
    void switchPendingMenus();
    void customization();
    void windowDidAppear(QObject* window);
    void appWillTerminate();
    void updateRibbonButtonManagerWithIdentifier(const QString& identifier);
    bool callValidateToolbarItem(const QString& identifier, bool* visible, QVariant* outObject);
    bool callCheckedToolbarItem(const QString& identifier);
    // One ribbon action, and the galleries of one group, as updateRibbonUI() asks.
    void updateToolbarAction(QAction* action);
    void updateGalleriesOf(Qtitan::RibbonGroup* group);

    struct Private;
    std::unique_ptr<Private> d;
};
