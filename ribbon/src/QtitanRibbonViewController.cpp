/*
 * Builds and drives a Qtitan ribbon inside a host window: the controller puts a bar inside a
 * native widget inside an accessory view, sizes them, keeps icons and menu styles in step with the
 * system appearance, and refreshes enabled, checked and gallery state by asking the host through
 * its callback members. setupRibbonControls must run once, after a Qt application exists;
 * PrepareDataForQtitanRibbon makes one if the host has none, and ClearDataInQtitanRibbon deletes
 * the shared style owner and then that application. Resizes, layout requests, palette changes and
 * appearance changes all lead to viewWillLayout, while show events and window notifications lead
 * to geometry resets. The first bar of the process measures the full and minimised ribbon heights,
 * and every later controller reuses them.
 */
#include "ribbondeck/QtitanRibbonViewController.h"

#include "ContextualPages/CContextualPageHelper.h"
#include "Customization/CRibbonConfigurationManager.h"
#include "CvqApplication.h"
#include "CvqDescriptionPrefetch.h"
#include "CvqRibbonButtonsManager.h"
#include "CvqRibbonControlUtilities.h"
#include "CvqRibbonPage.h"
#include "CRibbonFontControl.h"
#include "CvqRibbonGalleryEx.h"
#include "GalleryPopupMenu.h"
#include "OvqDataParserUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "OvqRibbonGalleryManager.h"
#include "QtitanRibbonStyleEx.h"
#include "RibbonBundle.h"
#include "WindowEvents/OvqLocalMonitorForEvents.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/appearance.h>
#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/notifications.h>

#include <qtitan/RibbonButton.h>
#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonGalleryControl.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>
#include <qtitan/ToolTip.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>

#include <functional>
#include <utility>

extern "C" {
// Made by PrepareDataForQtitanRibbon and deleted by ClearDataInQtitanRibbon; it stays null when
// the host already had a Qt application.
Quillmap::CvqApplication* qtApp = nullptr;
// Made by the first setupRibbonControls and shared by every later controller; only
// ClearDataInQtitanRibbon deletes it.
Quillmap::QtitanRibbonStyleEx* qtRibbonStyle = nullptr;
}

namespace {

// Static because QApplication keeps a reference to the argument count for its whole lifetime.
int s_argc = 0;
// Full and minimised bar heights, title bar included, measured by the first createRibbonBar and
// kept for the process; zero means not measured yet.
int s_ribbonMaximumHeight = 0;
int s_ribbonMinimumHeight = 0;

// The layout pass's appearance switch of one ribbon object.
void switchAppearance(QObject* object)
{
    OvqRibbonControlUtilities::changeStyleOfSeparator(object);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(object);
}

// An entry that something besides menus shows (a customised group puts
// menu commands on the ribbon itself).
bool shownOutsideMenus(QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    if (!action)
        return false;
    // An action with no associated objects, or held only by menus, gives false; the first non-menu
    // object (a ribbon button, say) gives true.
    for (QObject* associated : action->associatedObjects())
        if (!qobject_cast<QMenu*>(associated))
            return true;
    return false;
}

// Calls visit for every group of every page on the bar, in order.
void forEachGroup(Quillmap::CvqRibbonBar* bar, const std::function<void(Qtitan::RibbonGroup*)>& visit)
{
    for (int p = 0; p < bar->pageCount(); ++p) {
        Qtitan::RibbonPage* page = bar->page(p);
        for (int g = 0; g < page->groupCount(); ++g)
            visit(page->group(g));
    }
}

QString firstPreferredLocalization()
{
    // Empty when the bundle lists no localizations, because value(0) on an empty list returns a
    // default QString.
    return cocoa::Bundle::mainBundle()->preferredLocalizations().value(0);
}

// The accessory view: hosts the ribbon's native widget, follows its own size
// (as the autoresizing masks do on the original platform) and tells the
// controller about layouts and its first appearance.
class RibbonAccessoryView : public QWidget {
public:
    // The controller is held through a QPointer, so events that arrive after the controller is
    // gone are ignored.
    explicit RibbonAccessoryView(QtitanRibbonViewController* controller)
        : m_controller(controller)
    {
        setObjectName(QStringLiteral("QtitanRibbonAccessoryView"));
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // viewDidAppear clears the flag, so only the first Show while it is set gets through;
            // later shows do nothing here.
            if (m_controller && m_controller->firstAppearance())
                m_controller->viewDidAppear();
            break;
        // All three re-run the appearance pass before the base class handles the event.
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::PaletteChange:
            if (m_controller)
                m_controller->viewWillLayout();
            break;
        default:
            break;
        }
        const bool result = QWidget::event(event);
        // Only resize events refit the children.
        if (event->type() == QEvent::Resize)
            fitChildren();
        return result;
    }

private:
    void fitChildren()
    {
        // Each direct child (the native widget) and each of its direct non-window children (the
        // bar) gets the view's full rectangle, e.g. a 900×150 view makes both 900×150; popups that
        // are windows are left alone.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            child->setGeometry(0, 0, width(), height());
            for (QWidget* grandchild : child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (!grandchild->isWindow())
                    grandchild->setGeometry(0, 0, width(), height());
        }
    }

    QPointer<QtitanRibbonViewController> m_controller;
};

} // namespace

namespace Quillmap {

void PrepareDataForQtitanRibbon()
{
    // Any existing Qt application, the host's own included, is kept, and qtApp stays null.
    if (QCoreApplication::instance())
        return;
    qtApp = new CvqApplication(s_argc, nullptr);
    // The first preferred localization is appended, e.g. "RibbonControl.de"; with none the name is
    // "RibbonControl.".
    QCoreApplication::setApplicationName(QStringLiteral("RibbonControl.") + firstPreferredLocalization());
    // Makes the application create its default style now rather than on first use.
    QApplication::style();
}

void ClearDataInQtitanRibbon()
{
    // The style owner goes while the application still exists, so its destructor can still give
    // the application a plain style in its place.
    if (qtRibbonStyle) {
        delete qtRibbonStyle;
        qtRibbonStyle = nullptr;
    }
    // When the host owned the application, qtApp is null and this delete does nothing.
    delete qtApp;
    qtApp = nullptr;
}

} // namespace Quillmap

// All of the controller's state; the QPointer members become null when Qt deletes their object
// elsewhere, e.g. the bar together with its parent.
struct QtitanRibbonViewController::Private {
    QPointer<Quillmap::CvqRibbonBar> ribbonBar;
    QPointer<QWidget> ribbonNativeWidget;
    QPointer<QWidget> mainParent;
    std::unique_ptr<Quillmap::CvqRibbonButtonsManager> ribbonButtonsManager;
    QSharedPointer<CRibbonControlHelper> ribbonControlHelper;
    std::unique_ptr<OvqRibbonGalleryManager> galleryManager;
    // Set by updateRibbonUI when it handles a miniaturized window and cleared by windowDidAppear,
    // so that handling runs once per miniaturization.
    bool windowWasMinimized = false;
    // True until viewDidAppear or windowDidAppear runs.
    bool firstAppearance = true;
    // Guards setupRibbonControls against running twice.
    bool setUp = false;
    // Taken from the bar when it is made and subtracted from the stored full heights to size the
    // view.
    int titleBarHeight = 0;
    cocoa::Bundle* bundle = nullptr;
    QPointer<QWidget> view;
    std::unique_ptr<Quillmap::CRibbonConfigurationManager> ribbonConfigurationMgr;
    std::unique_ptr<OvqLocalMonitorForEvents> localMonitor;
    // Menus whose entries have had the layout pass; those waiting for their
    // first opening (the pass runs then, with the appearance of that time).
    QSet<const QMenu*> menusSwitched;
    // Pending menus are held through QPointer, so a deleted menu becomes null instead of dangling;
    // menusSwitched is only searched and never dereferenced.
    QList<QPointer<QMenu>> menusPending;
    // The customizeDialogCreated connection; while it is valid, no second one is made.
    QMetaObject::Connection dialogConnection;
};

QtitanRibbonViewController::QtitanRibbonViewController()
    : d(std::make_unique<Private>())
{
    // The result may be null this early; bundle() asks again later.
    d->bundle = Quillmap::ribbonBundle();
    // The description files are read on other cores while the host sets up the ribbon.
    new Quillmap::CvqDescriptionPrefetch(QStringLiteral("QtitanRibbonToolbarConfig"), this);
    cocoa::NotificationCenter* center = cocoa::NotificationCenter::defaultCenter();
    center->addObserver(this, cocoa::NSApplicationWillTerminateNotification,
                        [this](const cocoa::Notification&) { appWillTerminate(); });
    // All three window notifications go to windowDidAppear, which ignores any window that is not
    // the view's.
    for (const QString& name : {cocoa::NSWindowDidDeminiaturizeNotification, cocoa::NSWindowDidEnterFullScreenNotification,
                                cocoa::NSWindowDidExitFullScreenNotification})
        center->addObserver(this, name, [this](const cocoa::Notification& n) { windowDidAppear(n.object); });
    // A change of the system appearance re-runs the layout pass.
    connect(cocoa::AppearanceNotifier::instance(), &cocoa::AppearanceNotifier::appearanceChanged, this,
            [this] { viewWillLayout(); });
}

QtitanRibbonViewController::~QtitanRibbonViewController()
{
    // Observers are removed first, so no notification reaches a controller that is being torn
    // down.
    cocoa::NotificationCenter::defaultCenter()->removeObserver(this);
    d->localMonitor.reset();
    // The customisation is stored while the ribbon still exists.
    saveRibbonSettings();
    d->ribbonConfigurationMgr.reset();
    // The manager's action and menu belong to the bar: it goes first.
    d->ribbonButtonsManager.reset();
    // Deleting the bar frees its pages, groups, menus and actions through Qt
    // parenting at once; emptying them first (cleanRibbonBar) would send an
    // event per action through the application's filters, for nothing.
    delete d->ribbonBar.data();
    // The native widget is the bar's parent, so it is closed and deleted only after the bar.
    if (d->ribbonNativeWidget) {
        d->ribbonNativeWidget->close();
        delete d->ribbonNativeWidget.data();
    }
    // The bar was given the helper's raw pointer, so the helper is released only after the bar is
    // gone.
    if (d->ribbonControlHelper) {
        d->ribbonControlHelper->clearData();
        d->ribbonControlHelper.reset();
    }
    // The host may have put the view into its window; a view still alive goes with us.
    delete d->view.data();
}

cocoa::Bundle* QtitanRibbonViewController::bundle() const
{
    // Tried again on each call until the bundle is found.
    if (!d->bundle)
        d->bundle = Quillmap::ribbonBundle(); // the bundle folder is known once the application is
    return d->bundle;
}

QWidget* QtitanRibbonViewController::view() const
{
    // Made on first use: a controller exists before the Qt application may.
    if (!d->view && qobject_cast<QApplication*>(QCoreApplication::instance()))
        d->view = new RibbonAccessoryView(const_cast<QtitanRibbonViewController*>(this));
    // Null until a QApplication exists; a bare QCoreApplication is not enough, because widgets
    // need QApplication.
    return d->view;
}

Quillmap::CvqRibbonBar* QtitanRibbonViewController::ribbonBar() const
{
    return d->ribbonBar;
}

QWidget* QtitanRibbonViewController::mainParentWidget() const
{
    return d->mainParent;
}

bool QtitanRibbonViewController::windowWasMinimized() const
{
    return d->windowWasMinimized;
}

bool QtitanRibbonViewController::firstAppearance() const
{
    return d->firstAppearance;
}

void QtitanRibbonViewController::setupRibbonControls()
{
    if (!QCoreApplication::instance() || d->setUp)
        return; // a second set-up would build a second ribbon over the first
    d->setUp = true;
    // Only the first controller makes the shared style and loads the translation; later ones reuse
    // both.
    if (!qtRibbonStyle) {
        qtRibbonStyle = new Quillmap::QtitanRibbonStyleEx;
        const QString localization = firstPreferredLocalization();
        // For "de" or "fr" an empty translation name is passed; every other localization, none
        // included, gets "en_en".
        const bool ownTexts = localization == QLatin1String("de") || localization == QLatin1String("fr");
        Qtitan::RibbonBar::loadTranslation(ownTexts ? QString() : QStringLiteral("en_en"));
    }
    Qtitan::ToolTip::setWrapMode(Qtitan::ToolTip::NativeWrap);
    Qtitan::ToolTip::setIconVisible(false);

    // The callbacks given to the helper and to the signals check this pointer, so they return
    // false or zero once the controller is gone.
    QPointer<QtitanRibbonViewController> weak(this);
    auto hasResource = [weak](const QString& name, const QString& second) {
        return weak && weak->hasResourceBlock && weak->hasResourceBlock(name, second);
    };
    auto resourceClicked = [weak](int row) { return weak && weak->onResourceClicked && weak->onResourceClicked(row); };
    auto count = [weak]() { return weak && weak->resourceCount ? weak->resourceCount() : 0; };
    d->ribbonControlHelper = QSharedPointer<CRibbonControlHelper>::create(this, hasResource, resourceClicked, count);

    d->ribbonNativeWidget = new QWidget(view());
    d->ribbonNativeWidget->setObjectName(QStringLiteral("QtitanRibbonNativeWidget"));
    d->ribbonNativeWidget->setFocusPolicy(Qt::NoFocus);
    d->ribbonNativeWidget->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    // Cleared here; createRibbonBar sets it to the new bar.
    d->mainParent = nullptr;
    d->galleryManager = std::make_unique<OvqRibbonGalleryManager>();

    // Needs the helper and the native widget made above.
    createRibbonBar();

    // Sets the attribute on the window that holds the native widget; viewDidAppear sets it again
    // once the view has been placed.
    alwaysShowToolTips(true);
    d->ribbonNativeWidget->show();
    d->ribbonBar->show();
    d->localMonitor = std::make_unique<OvqLocalMonitorForEvents>(this);

    // A minimization toggled from the bar itself also resizes the view.
    connect(d->ribbonBar, &Qtitan::RibbonBar::minimizationChanged, this, [weak](bool) {
        if (weak)
            weak->updateRibbonAfterMinimize();
    });
    connect(d->ribbonBar, &Qtitan::RibbonBar::showRibbonContextMenu, this,
            [weak](QMenu* menu, QContextMenuEvent* event) {
                if (!weak)
                    return;
                // In full screen the context menu's event is ignored and the menu is not
                // re-measured; otherwise recalcMenuWidth runs with 20.
                if (weak->isFullScreenWindow()) {
                    if (event)
                        event->ignore();
                    return;
                }
                Quillmap::CvqRibbonControlUtilities::recalcMenuWidth(menu, 20);
            });
    // Sizes the widgets once now; viewDidAppear does it again on the first show.
    resetRibbonBarGeometry();
}

void QtitanRibbonViewController::createRibbonBar()
{
    auto* bar = new Quillmap::CvqRibbonBar(d->ribbonControlHelper.data(), d->ribbonNativeWidget);
    d->ribbonBar = bar;
    d->titleBarHeight = bar->titleBarHeight();
    bar->setSimplifiedModeEnabled(false);
    // The bar becomes the main parent that mainParentWidget returns.
    d->mainParent = bar;

    // Filling, stored settings and the buttons manager all run between beginUpdate and endUpdate.
    bar->beginUpdate();
    d->ribbonControlHelper->fillToolbarWithData();
    customization();

    // Only the first bar measures: a probe height of 150 with a 30 title bar gives 180, and a row
    // height of 22 gives a minimum of 52; later bars reuse both values.
    if (s_ribbonMaximumHeight == 0)
        s_ribbonMaximumHeight = ribbonHeight() + d->titleBarHeight;
    if (s_ribbonMinimumHeight == 0)
        s_ribbonMinimumHeight = bar->rowItemHeight() + d->titleBarHeight;
    // The view is fixed at the full height minus the title bar, e.g. 180 − 30 = 150.
    d->view->setFixedHeight(s_ribbonMaximumHeight - d->titleBarHeight);

    // customization() has just made this manager, and readSettings applies the stored
    // customisation before the buttons manager is made.
    if (d->ribbonConfigurationMgr)
        d->ribbonConfigurationMgr->readSettings();
    // The old manager is destroyed before the new one is built on the bar.
    d->ribbonButtonsManager.reset();
    d->ribbonButtonsManager = std::make_unique<Quillmap::CvqRibbonButtonsManager>(bar, nullptr);

    bar->setDataForEventFilter();
    bar->setFrameThemeEnabled(false);
    bar->endUpdate();
}

int QtitanRibbonViewController::ribbonHeight()
{
    if (!d->ribbonBar)
        return 0;
    // Qt widgets have no geometry before they are shown: the probe page's
    // height is what the bar asks for with a page holding one group.
    auto* probe = new Quillmap::CvqRibbonPage(d->ribbonBar, QStringLiteral("Unknown"));
    d->ribbonBar->addPage(probe);
    probe->addGroup(QStringLiteral("Unknown"));
    // The current page is remembered and restored after the probe has gone, but only while the
    // index is still in range; a bar with no pages gives −1 and nothing is restored.
    const int current = d->ribbonBar->currentPageIndex();
    d->ribbonBar->setCurrentPageIndex(d->ribbonBar->pageIndex(probe));
    d->ribbonBar->updateLayout();
    const int height = d->ribbonBar->sizeHint().height();
    d->ribbonBar->removePage(probe);
    if (current >= 0 && current < d->ribbonBar->pageCount())
        d->ribbonBar->setCurrentPageIndex(current);
    return height;
}

void QtitanRibbonViewController::customization()
{
    // A missing "CustomizeItems" key gives an empty list.
    const QVariantMap root = OvqDataParserUtilities::loadPlistData(QStringLiteral("QtitanRibbonToolbarConfig"));
    // Destroys the old manager before the new one attaches to the bar.
    d->ribbonConfigurationMgr.reset();
    d->ribbonConfigurationMgr = std::make_unique<Quillmap::CRibbonConfigurationManager>(
        d->ribbonBar, root.value(QStringLiteral("CustomizeItems")).toList());
}

Quillmap::CRibbonConfigurationManager* QtitanRibbonViewController::configurationManager() const
{
    return d->ribbonConfigurationMgr.get();
}

OvqLocalMonitorForEvents* QtitanRibbonViewController::localMonitor() const
{
    return d->localMonitor.get();
}

void QtitanRibbonViewController::cleanRibbonBar()
{
    Quillmap::CvqRibbonBar* bar = d->ribbonBar;
    if (!bar)
        return;
    // Empties from the inside out: each action's menu, then each group, then each page's groups,
    // then the pages.
    forEachGroup(bar, [](Qtitan::RibbonGroup* group) {
        for (QAction* action : group->actions())
            if (QMenu* menu = action->menu())
                menu->clear();
        group->clear();
    });
    for (Qtitan::RibbonPage* page : bar->pages())
        page->clearGroups();
    bar->clearPages();
}

void QtitanRibbonViewController::resetRibbonBarGeometry()
{
    if (!d->ribbonNativeWidget || !d->view)
        return;
    const int width = d->view->width();
    // The height follows minimization, e.g. a minimised bar with 52 and a 30 title bar gets 22.
    const int full = (d->ribbonBar && d->ribbonBar->isMinimized()) ? s_ribbonMinimumHeight : s_ribbonMaximumHeight;
    const int height = full - d->titleBarHeight;
    d->ribbonNativeWidget->setGeometry(0, 0, width, height);
    if (d->ribbonBar)
        d->ribbonBar->setGeometry(0, 0, width, height);
}

void QtitanRibbonViewController::viewDidAppear()
{
    if (d->firstAppearance) {
        resetRibbonBarGeometry();
        d->firstAppearance = false;
        // Once the view sits in its host window, the native widget's window() is that window
        // rather than the view itself.
        alwaysShowToolTips(true);
    }
}

void QtitanRibbonViewController::windowDidAppear(QObject* window)
{
    // Only this controller's own window concerns it.
    if (!d->view || !window || window != d->view->window())
        return;
    // A restored or full-screen window clears the flag, so updateRibbonUI can act again on the
    // next miniaturization.
    d->windowWasMinimized = false;
    d->firstAppearance = false;
    resetRibbonBarGeometry();
}

void QtitanRibbonViewController::appWillTerminate()
{
    saveRibbonSettings();
}

void QtitanRibbonViewController::updateRibbonAfterMinimize()
{
    if (!d->ribbonBar || !d->view)
        return;
    const int full = d->ribbonBar->isMinimized() ? s_ribbonMinimumHeight : s_ribbonMaximumHeight;
    // Uses the bar's current title-bar height, not the one stored at creation.
    d->view->setFixedHeight(full - d->ribbonBar->titleBarHeight());
    resetRibbonBarGeometry();
}

void QtitanRibbonViewController::minimizeRibbon()
{
    Q_ASSERT_X(d->ribbonBar, "minimizeRibbon", "the ribbon does not exist yet");
    if (!d->ribbonBar)
        return;
    // Toggles minimization; updateRibbonAfterMinimize then resizes the view to match.
    d->ribbonBar->setMinimized(!d->ribbonBar->isMinimized());
    updateRibbonAfterMinimize();
}

bool QtitanRibbonViewController::isMinimizedRibbon() const
{
    return d->ribbonBar && d->ribbonBar->isMinimized();
}

void QtitanRibbonViewController::saveRibbonSettings()
{
    if (d->ribbonConfigurationMgr)
        d->ribbonConfigurationMgr->writeSettings();
}

void QtitanRibbonViewController::customizeRibbon()
{
    if (!d->ribbonBar)
        return;
    Qtitan::RibbonCustomizeDialog* dialog = d->ribbonBar->customizeDialog();
    Q_ASSERT_X(dialog, "customizeRibbon", "the ribbon has no customise dialog");
    if (!dialog)
        return;
    // Opens the dialog at its page index 1.
    dialog->setCurrentPageIndex(1);
    dialog->show();
}

void QtitanRibbonViewController::viewWillLayout()
{
    // Does nothing until the first set-up has made the shared style.
    if (!qtRibbonStyle)
        return;
    // The host's number is cast straight to the enum: 1 is Light, 2 is Dark, 0 is NotSet;
    // setAppearanceMode returns early when the mode has not changed.
    const int mode = OvqRibbonControlUtilities::appearanceMode();
    qtRibbonStyle->setAppearanceMode(Quillmap::QtitanRibbonStyleEx::EAppearanceMode(mode));
    Quillmap::CvqRibbonBar* bar = d->ribbonBar;
    if (!bar)
        return;
    // Applied only in mode 1; every other mode clears the menu's style sheet.
    static const QString lightMenuStyle =
        QStringLiteral("QMenu::item:disabled{ background: palette(base); color: palette(shadow); }");
    // The customise dialog lists menu entries with their icons: once it
    // exists, every menu is switched at once; until then a menu not yet
    // opened is switched when it is about to show.
    const bool deferMenus = !bar->findChild<Qtitan::RibbonCustomizeDialog*>(QString(), Qt::FindDirectChildrenOnly);
    // Connected only while menus are deferred, and only once.
    if (deferMenus && !d->dialogConnection)
        d->dialogConnection = connect(bar, &Qtitan::RibbonBar::customizeDialogCreated, this,
                                      [this] { switchPendingMenus(); });
    const auto switchGroup = [&](Qtitan::RibbonGroup* group) {
        for (QAction* action : group->actions()) {
            switchAppearance(action);
            QMenu* menu = action->menu();
            if (!menu)
                continue;
            const QVariant menuMode = menu->property(CRibbonControlHelper::propertyKeyModeData);
            // Only menus that carry the mode property, with a value other than the current mode,
            // are restyled.
            if (menuMode.isValid() && menuMode.toInt() != mode) {
                menu->setStyleSheet(mode == 1 ? lightMenuStyle : QString());
                OvqRibbonControlUtilities::changeIconAppearenceForObject(menu);
            }
            // The font menu switches its own control's icons instead of walking its entries.
            if (menu->objectName() == ID_RIBBON_FONT_ITEM_VALUE) {
                if (auto* font = menu->findChild<Quillmap::CRibbonFontControl*>(ID_RIBBON_FONT_ITEM_VALUE))
                    font->changeIconsAppearence();
            } else if (!deferMenus || d->menusSwitched.contains(menu) || menu->isVisible()
                       || menu->property(CRibbonControlHelper::propertyKeyMenuAction).isValid()) {
                // A dynamic menu keeps the eager pass: entries rebuilt when
                // it opens stay as built until the next layout, as before.
                d->menusSwitched.insert(menu);
                // Reached once the dialog exists, or when the menu was switched before, is open
                // now, or carries a menu action; its entries are switched at once.
                Quillmap::CvqRibbonControlUtilities::enumerateMenu(menu, switchAppearance);
            } else {
                // Otherwise the menu waits for its first opening.
                switchMenuWhenShown(menu);
            }
        }
    };
    // Ribbon groups are switched first, then the groups taken off the ribbon.
    forEachGroup(bar, switchGroup);
    // Groups the user took off the ribbon: the customise dialog lists their
    // commands, and a reset or a group of the user's brings them back.
    if (d->ribbonConfigurationMgr)
        for (Qtitan::RibbonGroup* group : d->ribbonConfigurationMgr->groupsOffRibbon())
            switchGroup(group);
}

void QtitanRibbonViewController::switchMenuWhenShown(QMenu* menu)
{
    // Entries also shown outside menus are visible without the menu opening, so they are switched
    // now; the rest wait.
    Quillmap::CvqRibbonControlUtilities::enumerateMenu(menu, [](QObject* object) {
        if (shownOutsideMenus(object))
            switchAppearance(object);
    });
    // A menu that is already pending gets no second connection.
    if (d->menusPending.contains(menu))
        return;
    d->menusPending.append(menu);
    // The single-shot connection drops after the first aboutToShow; removeOne fails if
    // switchPendingMenus has already taken the menu, so that menu is not switched twice.
    connect(
        menu, &QMenu::aboutToShow, this,
        [this, guard = QPointer<QMenu>(menu)] {
            if (guard && d->menusPending.removeOne(guard))
                switchMenu(guard);
        },
        Qt::SingleShotConnection);
}

void QtitanRibbonViewController::switchMenu(QMenu* menu)
{
    // Recorded, so later layout passes switch this menu at once.
    d->menusSwitched.insert(menu);
    Quillmap::CvqRibbonControlUtilities::enumerateMenu(menu, switchAppearance);
}

void QtitanRibbonViewController::switchPendingMenus()
{
    // The list is emptied before any switching, so it stays empty during the loop and after it;
    // deleted menus are skipped.
    const QList<QPointer<QMenu>> pending = std::exchange(d->menusPending, {});
    for (const QPointer<QMenu>& menu : pending)
        if (menu)
            switchMenu(menu);
}

void QtitanRibbonViewController::updateRibbonUI()
{
    Quillmap::CvqRibbonBar* bar = d->ribbonBar;
    if (!bar)
        return;
    forEachGroup(bar, [this](Qtitan::RibbonGroup* group) {
        for (QAction* action : group->actions())
            updateToolbarAction(action);
        updateGalleriesOf(group);
    });
    if (Qtitan::RibbonPage* current = bar->page(bar->currentPageIndex()))
        current->update();
    if (d->ribbonButtonsManager) {
        for (Qtitan::RibbonButton* button : d->ribbonButtonsManager->buttons())
            updateRibbonButtonManagerWithIdentifier(
                button->property(CRibbonControlHelper::propertyKeyIdentifier).toString());
    }
    // The host window's state is preferred; the Qt window's minimized state is the fallback.
    cocoa::HostWindow* window = d->view ? cocoa::HostWindow::windowOf(d->view) : nullptr;
    const bool miniaturized = window ? window->isMiniaturized() : (d->view && d->view->window()->isMinimized());
    // Runs once per miniaturization: windowWasMinimized blocks repeats until windowDidAppear
    // clears it.
    if (miniaturized && isMinimizedRibbon() && !d->windowWasMinimized) {
        bar->maximize();
        minimizeRibbon();
        d->windowWasMinimized = true;
    }
}

void QtitanRibbonViewController::updateToolbarAction(QAction* action)
{
    const QString identifier = action->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
    bool visible = true;
    QVariant outObject; // the host always gets somewhere to write
    // With no validate block set, the action is disabled and stays visible.
    const bool enabled = callValidateToolbarItem(identifier, &visible, &outObject);
    action->setEnabled(enabled);
    action->setVisible(visible);
    // The checked state and the swapped title are asked for only on enabled, checkable actions; an
    // empty title keeps the current text.
    if (enabled && action->isCheckable()) {
        const bool checked = callCheckedToolbarItem(identifier);
        action->setChecked(checked);
        const QString title = action->property(checked ? CRibbonControlHelper::propertyKeyActionTitle
                                                       : CRibbonControlHelper::propertyKeyActionTitleUnchecked)
                                  .toString();
        if (!title.isEmpty())
            action->setText(title);
    }
}

void QtitanRibbonViewController::updateGalleriesOf(Qtitan::RibbonGroup* group)
{
    // Only groups typed as galleries hold gallery controls to refresh.
    if (group->property(CRibbonControlHelper::propertyKeyType).toString() != GALLERY_VALUE)
        return;
    for (int c = 0; c < group->controlCount(); ++c)
        if (auto* control = qobject_cast<Qtitan::RibbonGalleryControl*>(group->controlByIndex(c)))
            updateGallery(control->widget());
}

void QtitanRibbonViewController::updateReturnedControls(const QList<Qtitan::RibbonGroup*>& groups,
                                                        const QList<QAction*>& actions)
{
    if (!d->ribbonBar)
        return;
    // The layout pass keeps the icons of commands off the ribbon in step with
    // the appearance; one that missed it catches up here. The state is the host's.
    for (QAction* action : actions) {
        // Catches up the icon of a command that missed the layout pass, then takes its state from
        // the host.
        switchAppearance(action);
        updateToolbarAction(action);
    }
    for (Qtitan::RibbonGroup* group : groups)
        updateGalleriesOf(group);
}

void QtitanRibbonViewController::updateGallery(Qtitan::RibbonGallery* gallery)
{
    if (!gallery)
        return;
    // Enabled and bordered first; a disabled item further on undoes both.
    gallery->setEnabled(true);
    gallery->setBorderVisible(true);
    // Gallery groups refresh the custom theme and the manager's data before their items are read.
    if (gallery->property(CRibbonControlHelper::propertyKeyType).toString() == GALLERY_GROUP_VALUE) {
        updateCustomTheme();
        if (d->galleryManager)
            d->galleryManager->updateGallery(gallery);
    }
    const QString currentTheme = OvqRibbonControlUtilities::localizedNSStringWithId(QStringLiteral("IDS_CURRENT_THEME"));
    // At least one column, so the row division below never divides by zero.
    const int columns = std::max(1, gallery->columnCount());
    int count = 0;
    // count ends up as the number of visible, non-separator items before the target item.
    for (int k = 0; k < gallery->itemCount(); ++k) {
        Qtitan::RibbonGalleryItem* item = gallery->item(k);
        if (item->isSeparator() || !item->isVisible())
            continue;
        const QString title = item->data(galleryItemRoleTitle).toString();
        const QVariantMap reply = callValidateGalleryItem(item->data(galleryItemRoleAction).toString(), title,
                                                          item->data(galleryItemRoleTag).toInt());
        const bool enabled = reply.value(QtitanRibbonMenuItemEnabledKey).toBool();
        const bool checked = reply.value(QtitanRibbonMenuItemCheckedKey).toBool();
        // The first disabled reply disables the whole gallery, paints its disabled window in the
        // style's base colour and stops.
        if (!enabled) {
            QPalette palette = gallery->palette();
            palette.setBrush(QPalette::Disabled, QPalette::Window,
                             QBrush(gallery->style()->standardPalette().color(QPalette::Current, QPalette::Base)));
            gallery->setPalette(palette);
            gallery->setEnabled(false);
            gallery->setBorderVisible(false);
            return;
        }
        // An item is the target when the host reports it checked, or when its title equals the
        // localized current-theme text.
        if (!checked && title != currentTheme) {
            ++count;
            continue;
        }
        // An item already at the checked index is counted and skipped, so scrolling happens only
        // when the selection moves.
        if (k == gallery->checkedIndex()) {
            ++count;
            continue;
        }
        if (auto* own = qobject_cast<Quillmap::CvqRibbonGalleryEx*>(gallery); own && own->isCheckable()) {
            own->setCheckedIndex(k);
            if (auto* popup = qobject_cast<GalleryPopupMenu*>(own->popupMenu()))
                if (Qtitan::RibbonGallery* dropDown = popup->popupGallery())
                    dropDown->setCheckedIndex(k);
        }
        // Scrolls to the target's row: with 4 columns and count 9 the row is 2, and an item height
        // of 60 gives 120.
        gallery->verticalScrollBar()->setValue((count / columns) * gallery->itemSize().height());
        return;
    }
}

OvqRibbonGalleryManager* QtitanRibbonViewController::galleryManager() const
{
    return d->galleryManager.get();
}

void QtitanRibbonViewController::updateStyleInfo()
{
    bool visible = true;
    QVariant object;
    // With no block set, the manager gets a null QVariant.
    if (validateToolbarItemBlock)
        validateToolbarItemBlock(QStringLiteral(""), QStringLiteral("ID_RIBBON_GALLERY_MAP_STYLE"), &visible, &object);
    if (d->galleryManager)
        d->galleryManager->updateData(object);
}

void QtitanRibbonViewController::updateCustomTheme()
{
    if (!d->galleryManager)
        return;
    const QString name = currentThemeName ? currentThemeName() : QString();
    QImage image;
    // An image is fetched only when the host gives a non-null but empty name, the manager has no
    // custom theme yet and an image block is set.
    if (!name.isNull() && name.isEmpty() && !d->galleryManager->hasCustomTheme() && currentThemeImage)
        image = currentThemeImage();
    d->galleryManager->updateCustomTheme(name, image);
}

void QtitanRibbonViewController::updateAccountInfo()
{
    updateRibbonButtonManagerWithIdentifier(QStringLiteral("ID_RIBBON_BUTTON_ACCOUNT"));
}

void QtitanRibbonViewController::updateAccountButton()
{
    if (d->ribbonButtonsManager)
        d->ribbonButtonsManager->updateAccountButton();
}

void QtitanRibbonViewController::updateRibbonButtonManagerWithIdentifier(const QString& identifier)
{
    bool visible = true;
    QVariant object;
    // The enabled result is ignored, so the button is updated whatever the host reports; with no
    // block set the object stays null.
    callValidateToolbarItem(identifier, &visible, &object);
    if (d->ribbonButtonsManager)
        d->ribbonButtonsManager->updateButton(object);
}

void QtitanRibbonViewController::showContextPage(const char* pageIdentifier, int comboBoxIndex)
{
    // A null identifier is treated as an empty one.
    Quillmap::CContextualIndexViewPageHelper* helper =
        contextualIndexViewPageHelper(QString::fromUtf8(pageIdentifier ? pageIdentifier : ""));
    if (!helper)
        return;
    helper->showPage();
    helper->comboBoxSelectItem(comboBoxIndex);
    // Brings the icons of the shown page's actions to the current appearance.
    if (Qtitan::RibbonPage* page = helper->contextPage())
        for (Qtitan::RibbonGroup* group : page->groups())
            for (QAction* action : group->actions())
                OvqRibbonControlUtilities::changeIconAppearenceForObject(action);
}

void QtitanRibbonViewController::hideContextPage(const char* pageIdentifier)
{
    if (Quillmap::CContextualIndexViewPageHelper* helper =
            contextualIndexViewPageHelper(QString::fromUtf8(pageIdentifier ? pageIdentifier : "")))
        helper->hidePage();
}

Qtitan::RibbonPage* QtitanRibbonViewController::createPageWithData(const QVariantMap& page, QtitanRibbonDataParser* parser)
{
    return d->ribbonBar ? d->ribbonBar->createPage(page, parser) : nullptr;
}

Quillmap::CContextualIndexViewPageHelper* QtitanRibbonViewController::contextualIndexViewPageHelper(
    const QString& identifier) const
{
    return d->ribbonBar ? d->ribbonBar->getContextualIndexViewPageHelper(identifier) : nullptr;
}

void QtitanRibbonViewController::alwaysShowToolTips(bool flag)
{
    // Sets the attribute on the window that holds the native widget.
    if (d->ribbonNativeWidget)
        d->ribbonNativeWidget->window()->setAttribute(Qt::WA_AlwaysShowToolTips, flag);
}

bool QtitanRibbonViewController::isRibbonControlsResponder(const QObject* responder) const
{
    if (!responder)
        return false;
    // Walks up the parent chain, so any descendant of the bar or of the native widget counts.
    for (const QObject* o = responder; o; o = o->parent()) {
        if (o == d->ribbonBar.data() || o == d->ribbonNativeWidget.data())
            return true;
    }
    return false;
}

bool QtitanRibbonViewController::isFullScreenWindow() const
{
    if (!d->view)
        return false;
    // The host window's full-screen state is preferred over the Qt window's.
    if (cocoa::HostWindow* window = cocoa::HostWindow::windowOf(d->view))
        return window->isFullScreenWindow();
    return d->view->window()->isFullScreen();
}

bool QtitanRibbonViewController::callValidateToolbarItem(const QString& identifier, bool* visible, QVariant* outObject)
{
    // With no block set this returns false and leaves visible and outObject untouched.
    return validateToolbarItemBlock && validateToolbarItemBlock(QStringLiteral(""), identifier, visible, outObject);
}

bool QtitanRibbonViewController::callCheckedToolbarItem(const QString& identifier)
{
    return checkedToolbarItemBlock && checkedToolbarItemBlock(identifier);
}

void QtitanRibbonViewController::callPerformedAction(const QString& action, const QString& title, int groupTag, int tag,
                                                     const QVariant& object)
{
    // A copy: the host may delete this controller, and its blocks, from inside.
    if (const PerformedActionBlock block = performedActionBlock)
        block(action, title, groupTag, tag, object);
}

QVariantList QtitanRibbonViewController::callMenu(const QString& menuAction)
{
    // Copied for the same reason as performedActionBlock.
    const MenuBlock block = menuBlock;
    return block ? block(menuAction) : QVariantList();
}

QVariantMap QtitanRibbonViewController::callValidateMenuItem(const QString& action, const QString& identifier,
                                                             const QString& title, int tag, QVariant* info)
{
    // Copied before the call, like the others; with no block set, an empty map is returned.
    const ValidateMenuItemBlock block = validateMenuItemBlock;
    return block ? block(action, identifier, title, tag, info) : QVariantMap();
}

QVariantMap QtitanRibbonViewController::callValidateGalleryItem(const QString& action, const QString& title, int tag)
{
    const ValidateGalleryItemBlock block = validateGalleryItemBlock;
    return block ? block(action, title, tag) : QVariantMap();
}

QVariantMap QtitanRibbonViewController::callResourcesData(int sourceOfResources, int reserved)
{
    // Returns an empty map when no block is set.
    return resourcesDataBlock ? resourcesDataBlock(sourceOfResources, reserved) : QVariantMap();
}

QWidget* QtitanRibbonViewController::callCurrentView()
{
    // Returns null when no block is set.
    return currentViewFromMapWindowControllerBlock ? currentViewFromMapWindowControllerBlock() : nullptr;
}

void QtitanRibbonViewController::callSendDataToHandler(const QString& identifier, const QString& action, int tag,
                                                       const QVariant& value)
{
    // Copied before the call, as in callPerformedAction.
    if (const SendDataToHandlerBlock block = sendDataToHandlerBlock)
        block(identifier, action, tag, value);
}
