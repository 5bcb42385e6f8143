/*
 * Builds the ribbon's pages, groups, buttons, menus and galleries from plist maps loaded through
 * OvqDataParserUtilities. fillToolbarWithData loads a root map and then one map per page; the view
 * controller creates each page, and fillGroup sends each group item by its type to a gallery, the
 * font control, a column break, contextual controls or a plain action with an optional menu. Each
 * action and gallery item built here stores its command, tag and identifier as properties or item
 * data, and its signals go to the control helper's performAction, validateMenuItem, fillMenu or
 * validateControls slots. When the view controller is null, no page is created and menus are built
 * with no parent widget.
 */
#include "ribbondeck/QtitanRibbonDataParser.h"

#include "CPopupMenuFilter.h"
#include "CRibbonFontControl.h"
#include "CvqImageAction.h"
#include "CvqImageUtilities.h"
#include "CvqLazyIcon.h"
#include "CvqRibbonGalleryEx.h"
#include "GalleryPopupMenu.h"
#include "OvqRibbonGalleryManager.h"
#include "CvqRibbonColumnBreakControl.h"
#include "CvqRibbonControlUtilities.h"
#include "OvqDataParserUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "RepresentedObjectHelper.h"
#include "ContextualPages/CContextualPageHelper.h"
#include "TaskResources/CTaskResourcesAdapter.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/OfficePopupMenu.h>
#include <qtitan/RibbonControl.h>
#include <qtitan/RibbonGalleryControl.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using Qtitan::RibbonControlSizeDefinition;
using Quillmap::CvqImageUtilities;
using Quillmap::CvqRibbonControlUtilities;

namespace {

// Identifier of a group that ignoreGroup leaves out, with all of its items.
const QString kGroupLayout = QStringLiteral("ID_RIBBON_GROUP_LAYOUT");
// Identifier of the group whose controls are aligned left once all of its items are added.
const QString kGroupMapLayout = QStringLiteral("ID_RIBBON_GROUP_MAP_LAYOUT");
// Menu type that gets a plain QMenu instead of an OfficePopupMenu. Such a menu skips gallery
// popups and is refilled through fillMenu each time it is shown.
const QString kDynamicQMenu = QStringLiteral("DYNAMIC_QMENU");
// Key of the flag handed to a column break control.
const QString kPadding = QStringLiteral("padding");
// Entry type that becomes a menu separator, with a text label when the entry has a title.
const QString kSeparatorType = QStringLiteral("SEPARATOR");
// Lower limit, in pixels, on the minimum width of each ribbon button built by addActionsToGroup.
const int kMinimumButtonWidth = 34;
// Key of the flag that gives a menu gallery an expanding size policy.
const QString kExpanding = QStringLiteral("expanding");
// Object name shared by the drop-down gallery and its popup menu.
const QString kGalleryPopupName = QStringLiteral("GALLERY_POPUP");
// Default size of a gallery inside a menu. Each dimension is replaced on its own when the entry
// gives one.
const int kPopupGalleryWidth = 300;
const int kPopupGalleryHeight = 170;
// The sticky note colour gallery is laid out as a 3 by 3 grid.
const int kStickyNoteRowsAndColumns = 3;
// Column count of a gallery placed in a ribbon group; rows are ceil(n / 5), so 12 items take 3
// rows.
const int kGalleryColumns = 5;
// Added to the configured item size to give the cell size. For example, an item of 40 by 30 gives
// a cell of 51 by 51, and the popup's minimum width becomes 5 * 51 + 11 = 266.
const int kItemExtraWidth = 11;
const int kItemExtraHeight = 21;
const QMargins kSpriteItemMargins(5, 11, 5, 10);

// Reads the entry's value under key as a string ID and returns the localizer's text for it.
QString localized(const QVariantMap& entry, const QString& key)
{
    return OvqRibbonControlUtilities::localizedStringWithId(entry.value(key).toString());
}

// Types whose actions get the type property in addActionToWidget, which lets the helper tell
// dynamic menu entries apart.
bool isDynamicMenuType(const QString& type)
{
    return type == DYNAMIC_MENU_VALUE || type == kDynamicQMenu || type == DYNAMIC_MENU_ITEM_VALUE
        || type == DYNAMIC_MENU_ITEM_START_VALUE || type == DYNAMIC_MENU_ITEM_END_VALUE;
}

// Menu entries with these identifiers become image-only CvqImageAction items instead of text
// actions.
bool isLineEndIdentifier(const QString& identifier)
{
    static const QStringList identifiers = {
        QStringLiteral("ID_LINE_END_1"), QStringLiteral("ID_LINE_END_2"),  QStringLiteral("ID_LINE_END_4"),
        QStringLiteral("ID_LINE_END_8"), QStringLiteral("ID_LINE_END_9"),  QStringLiteral("ID_LINE_END_10"),
        QStringLiteral("ID_LINE_END_11"),
    };
    return identifiers.contains(identifier);
}

// Large image for the large group sizes, small for the small one.
void setImageSizes(Qtitan::RibbonControl* control)
{
    if (!control)
        return;
    control->sizeDefinition(RibbonControlSizeDefinition::GroupLarge)->setImageSize(RibbonControlSizeDefinition::ImageLarge);
    control->sizeDefinition(RibbonControlSizeDefinition::GroupMedium)->setImageSize(RibbonControlSizeDefinition::ImageLarge);
    control->sizeDefinition(RibbonControlSizeDefinition::GroupSmall)->setImageSize(RibbonControlSizeDefinition::ImageSmall);
}

// Once a button's menu has closed, no part of the button may still count as
// under the mouse (it would stay drawn as hovered).
void clearHoverWhenHidden(QMenu* menu, QWidget* control)
{
    if (!menu || !control)
        return;
    // The connection's context is control, so it ends when control is destroyed; the QPointer also
    // checks the widget at call time.
    QPointer<QWidget> guard(control);
    QObject::connect(menu, &QMenu::aboutToHide, control, [guard] {
        if (!guard)
            return;
        guard->setAttribute(Qt::WA_UnderMouse, false);
        // Child widgets can carry the attribute as well, so it is cleared on the whole subtree.
        for (QWidget* child : guard->findChildren<QWidget*>())
            child->setAttribute(Qt::WA_UnderMouse, false);
    });
}

} // namespace

// Only stores the two pointers; nothing is built until fillToolbarWithData is called.
QtitanRibbonDataParser::QtitanRibbonDataParser(QtitanRibbonViewController* viewController,
                                               CRibbonControlHelper* controlHelper)
    : m_ribbonControlHelper(controlHelper)
    , m_viewController(viewController)
{
}

QtitanRibbonDataParser::~QtitanRibbonDataParser() = default;

QtitanRibbonViewController* QtitanRibbonDataParser::viewController() const
{
    return m_viewController;
}

// Only pages, groups and menus built after this call use the new controller; widgets already built
// keep their parents.
void QtitanRibbonDataParser::setViewController(QtitanRibbonViewController* viewController)
{
    m_viewController = viewController;
}

bool QtitanRibbonDataParser::ignoreGroup(const QString& identifier) const
{
    return identifier == kGroupLayout;
}

// Items with these identifiers get no control at all. getMenuWithData and addActionToWidget also
// return null for them.
bool QtitanRibbonDataParser::ignoreGroupItem(const QString& identifier) const
{
    return identifier == ID_RIBBON_BUTTON_ALERT_VALUE || identifier == ID_RIBBON_BUTTON_DATE_TIME_VALUE
        || identifier == ID_RIBBON_BUTTON_INSERT_MAP_VALUE || identifier == ID_RIBBON_BUTTON_FORMULAS_VALUE
        || identifier == ID_RIBBON_BUTTON_SELECT_VALUE;
}

// The item's button is still built, but getMenuWithData gives it no menu, and a menu entry with
// this identifier that holds a submenu is dropped.
bool QtitanRibbonDataParser::ignoreGroupItemMenu(const QString& identifier) const
{
    return identifier == ID_RIBBON_SHOW_TALMORE_VALUE;
}

// Checked only for menu entries that have no submenu; such entries are dropped.
bool QtitanRibbonDataParser::ignoreMenuItem(const QString& identifier) const
{
    return identifier == ID_VIEW_MAP_OVERVIEW_VALUE || identifier == ID_VIEW_SHOW_TOPIC_QUENTRIL_ICONS_VALUE
        || identifier == ID_RELATIONSHIP_SHOW_PARTIALS_VALUE;
}

void QtitanRibbonDataParser::fillToolbarWithData()
{
    const QVariantMap root = OvqDataParserUtilities::loadPlistData(QStringLiteral("QtitanRibbonToolbarConfig"));
    // Kept in the static member so that it applies to every menu, not to one parser.
    s_menuItemHeight = root.value(menuItemHeightKey).toInt();
    // Only the first page that loads is passed true for customize. An empty page does not use it
    // up, so with pages [A (missing), B, C], B gets true.
    bool first = true;
    for (const QVariant& name : root.value(pagesKey).toList()) {
        const QVariantMap page = OvqDataParserUtilities::loadPlistData(name.toString());
        if (page.isEmpty())
            continue; // missing or unreadable: reported by the loader, no page
        fillPageWithData(page, first);
        first = false;
    }
}

void QtitanRibbonDataParser::fillPageWithData(const QVariantMap& page, bool customize)
{
    Qtitan::RibbonPage* ribbonPage = createPageWithData(page);
    if (!ribbonPage)
        return;
    // When the controller gives no page, for example because it is null, every group of the page
    // is skipped.
    for (const QVariant& group : page.value(groupsKey).toList())
        fillGroupWithData(group.toMap(), ribbonPage, customize);
}

Qtitan::RibbonPage* QtitanRibbonDataParser::createPageWithData(const QVariantMap& page)
{
    // The parser passes itself so that the controller can call back into it while creating the
    // page.
    return m_viewController ? m_viewController->createPageWithData(page, this) : nullptr;
}

void QtitanRibbonDataParser::fillGroupWithData(const QVariantMap& group, Qtitan::RibbonPage* page, bool customize)
{
    const QString identifier = group.value(identifierKey).toString();
    // A null page also ends here, so no group is created.
    if (ignoreGroup(identifier) || !page)
        return;
    // Groups get no icon; only the localized title.
    Qtitan::RibbonGroup* ribbonGroup = page->addGroup(QIcon(), localized(group, titleKey));
    // The helper is looked up by the group identifier and may be null. Controls entries then only
    // show their caption (see addControlsToGroup).
    Quillmap::CContextualIndexViewPageHelper* helper =
        m_viewController ? m_viewController->contextualIndexViewPageHelper(identifier) : nullptr;
    for (const QVariant& item : group.value(groupItemsKey).toList())
        fillGroup(ribbonGroup, item.toMap(), helper, customize);
    if (identifier == kGroupMapLayout)
        ribbonGroup->setControlsAlignment(Qt::AlignLeft);
}

void QtitanRibbonDataParser::fillGroup(Qtitan::RibbonGroup* group, const QVariantMap& item,
                                       Quillmap::CContextualIndexViewPageHelper* helper, bool /*customize*/)
{
    const QString type = item.value(typeKey).toString();
    // The type is tested before controlsKey, so an item with a known type is built by type even
    // when it also holds controls. Anything left over becomes a plain action.
    if (type == GALLERY_VALUE) {
        fillGalleryWithData(item, group);
    } else if (type == CONTROL_VALUE) {
        addControlWithData(item, group);
    } else if (type == SEPARATOR_1_VALUE) {
        // A column break control; the padding flag defaults to false when the key is missing.
        group->addControl(new Quillmap::CvqRibbonColumnBreakControl(item.value(kPadding).toBool(), nullptr));
    } else if (item.contains(controlsKey)) {
        addControlsToGroup(group, item, helper);
    } else {
        addActionsToGroup(group, item);
    }
}

void QtitanRibbonDataParser::addActionsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& item)
{
    if (ignoreGroupItem(item.value(identifierKey).toString()))
        return;
    // The menu is built first so that the button is created with it, and the popup mode depends on
    // it.
    QMenu* menu = getMenuWithData(item);
    QAction* action = addActionToWidget(group, item, menu);
    if (!action)
        return;
    // May be null; checkable handling and sizing then skip the control-dependent steps.
    Qtitan::RibbonControl* control = group->controlByAction(action);
    if (item.contains(checkableKey)) {
        const bool checkable = item.value(checkableKey).toBool();
        action->setCheckable(checkable);
        // Width is measured twice: first with the current title, then after the text is switched
        // to the unchecked title. Both widgets get the larger width, so with 80 and 95 pixels the
        // button stays 95 wide in both states. The action ends up showing the unchecked title.
        if (checkable && item.contains(titleUncheckedKey) && control) {
            const int checkedWidth = control->sizeHint().width();
            const QString unchecked = localized(item, titleUncheckedKey);
            action->setProperty(CRibbonControlHelper::propertyKeyActionTitleUnchecked, unchecked);
            action->setText(unchecked);
            const int uncheckedWidth = control->sizeHint().width();
            // The button keeps one width while its text switches between the titles.
            for (QObject* object : action->associatedObjects()) {
                auto* widget = qobject_cast<QWidget*>(object);
                // The group that holds the action is among its associated objects; giving it the
                // minimum width would widen the whole group.
                if (widget && !qobject_cast<Qtitan::RibbonGroup*>(widget))
                    widget->setMinimumWidth(std::max(checkedWidth, uncheckedWidth));
            }
        }
    }
    if (control) {
        // Keeps a larger minimum already set above and raises smaller ones to 34.
        control->setMinimumWidth(std::max(control->minimumWidth(), kMinimumButtonWidth));
        setImageSizes(control);
    }
    if (menu) {
        CvqRibbonControlUtilities::recalcMenuWidthWhenFirstShown(menu, CvqRibbonControlUtilities::kMenuExtraWidth);
        // Ties the hover cleanup to the menu of this button.
        clearHoverWhenHidden(menu, control);
    }
}

QMenu* QtitanRibbonDataParser::getMenuWithData(const QVariantMap& item)
{
    const QString identifier = item.value(identifierKey).toString();
    // Returns null for ignored items and for items with no menu list.
    if (ignoreGroupItem(identifier) || ignoreGroupItemMenu(identifier) || !item.contains(menuKey))
        return nullptr;
    const QString type = item.value(typeKey).toString();
    QWidget* parent = m_viewController ? m_viewController->mainParentWidget() : nullptr;
    QMenu* menu = nullptr;
    // Dynamic menus are plain QMenus. Every other menu is an OfficePopupMenu with a
    // CPopupMenuFilter parented to the menu, so the filter is deleted with it.
    if (type == kDynamicQMenu) {
        menu = new QMenu(parent);
    } else {
        menu = Qtitan::OfficePopupMenu::createPopupMenu(parent);
        menu->installEventFilter(new Quillmap::CPopupMenuFilter(menu));
    }
    CvqRibbonControlUtilities::recalcMenuWidthWhenFirstShown(menu, CvqRibbonControlUtilities::kMenuExtraWidth);
    if (item.contains(menuWidthKey))
        menu->setMinimumWidth(item.value(menuWidthKey).toInt());
    if (item.contains(menuHeightKey))
        menu->setMinimumHeight(item.value(menuHeightKey).toInt());
    // Sets the menu's state icon from the item's data.
    OvqDataParserUtilities::setStateIcon(item, menu);

    for (const QVariant& value : item.value(menuKey).toList()) {
        const QVariantMap entry = value.toMap();
        const QString entryType = entry.value(typeKey).toString();
        // addGalleryPopupToMenu needs an OfficePopupMenu, so gallery entries are skipped in plain
        // QMenus.
        if (entryType == GALLERY_POPUP_VALUE) {
            if (type != kDynamicQMenu)
                addGalleryPopupToMenu(qobject_cast<Qtitan::OfficePopupMenu*>(menu), entry);
        } else if (entryType == kSeparatorType) {
            if (entry.contains(titleKey)) {
                QWidgetAction* separator = CvqRibbonControlUtilities::addTextSeparator(localized(entry, titleKey), menu);
                // Titled separators carry the SEPARATOR_1 identifier, which marks them among the
                // menu's actions.
                separator->setProperty(CRibbonControlHelper::propertyKeyIdentifier, SEPARATOR_1_VALUE);
            } else {
                menu->addSeparator();
            }
        } else {
            addActionToWidget(menu, entry, nullptr);
        }
    }

    if (type == DYNAMIC_MENU_VALUE || type == kDynamicQMenu) {
        // Refilled before it is validated: this connection comes first.
        QObject::connect(menu, &QMenu::aboutToShow, m_ribbonControlHelper, &CRibbonControlHelper::fillMenu);
        // Stores the menu's command and identifier on the menu so that the refill can find the
        // right content.
        menu->setProperty(CRibbonControlHelper::propertyKeyMenuAction, item.value(menuActionKey).toString());
        menu->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    }
    // Connected for every menu, after fillMenu for dynamic ones.
    QObject::connect(menu, &QMenu::aboutToShow, m_ribbonControlHelper, &CRibbonControlHelper::validateMenuItem);
    return menu;
}

// Builds a ribbon button when widget is a RibbonGroup, otherwise a menu item or submenu. Returns
// null for ignored entries, submenus and failures, and returns a bare separator action for
// separator titles. Only the actions that reach the shared steps below get properties and a
// performAction connection.
QAction* QtitanRibbonDataParser::addActionToWidget(QWidget* widget, const QVariantMap& entry, QMenu* menu)
{
    const QString identifier = entry.value(identifierKey).toString();
    if (ignoreGroupItem(identifier))
        return nullptr;
    const QString title = localized(entry, titleKey);
    const QIcon icon = OvqDataParserUtilities::iconWithData(entry);
    const QString command = entry.value(actionKey).toString();
    const int tag = entry.value(tagKey).toInt();

    QAction* action = nullptr;
    if (auto* group = qobject_cast<Qtitan::RibbonGroup*>(widget)) {
        // With no command the whole button opens the menu (InstantPopup). With a command it
        // becomes a split button (MenuButtonPopup).
        action = group->addAction(icon, title, Qt::ToolButtonTextUnderIcon, menu,
                                  command.isEmpty() ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
        action->setPriority(QAction::LowPriority);
    } else {
        auto* parentMenu = qobject_cast<QMenu*>(widget);
        // Debug builds stop here. Release builds return null for a widget that is neither a group
        // nor a menu.
        Q_ASSERT_X(parentMenu, "addActionToWidget", "false");
        if (!parentMenu)
            return nullptr;
        CvqRibbonControlUtilities::setMenuFont(parentMenu);
        // A separator returns before any properties or connections are set.
        if (title == SEPARATOR_2_VALUE)
            return parentMenu->addSeparator();
        // A submenu entry returns null, so its own action gets no properties. Each direct child
        // that returns an action gets this entry's tag as parentTag; nested submenus return null
        // and get none.
        if (entry.contains(menuKey)) {
            if (ignoreGroupItemMenu(identifier))
                return nullptr;
            QMenu* submenu = parentMenu->addMenu(icon, title);
            CvqRibbonControlUtilities::recalcMenuWidthWhenFirstShown(submenu, CvqRibbonControlUtilities::kMenuExtraWidth);
            OvqDataParserUtilities::setStateIcon(entry, submenu);
            OvqDataParserUtilities::checkAppearenceModeLightData(entry, submenu);
            if (entry.contains(menuWidthKey))
                submenu->setMinimumWidth(entry.value(menuWidthKey).toInt());
            for (const QVariant& nested : entry.value(menuKey).toList()) {
                if (QAction* child = addActionToWidget(submenu, nested.toMap(), nullptr))
                    child->setProperty(CRibbonControlHelper::propertyKeyParentTag, tag);
            }
            // Each submenu is validated on its own when it is shown.
            QObject::connect(submenu, &QMenu::aboutToShow, m_ribbonControlHelper,
                             &CRibbonControlHelper::validateMenuItem);
            return nullptr;
        }
        if (ignoreMenuItem(identifier))
            return nullptr;
        if (isLineEndIdentifier(identifier)) {
            action = new Quillmap::CvqImageAction(icon, parentMenu);
            action->setPriority(QAction::LowPriority);
            parentMenu->addAction(action);
        } else {
            action = addActionToMenuItem(identifier, icon, title, parentMenu);
        }
        if (!action)
            return nullptr;
    }

    action->setToolTip(localized(entry, toolTipKey));
    // Any present value makes the action checkable, but only 1 checks it; a value of 2 gives an
    // unchecked, checkable action.
    if (entry.contains(stateMenuItemKey)) {
        action->setCheckable(true);
        action->setChecked(entry.value(stateMenuItemKey).toInt() == 1);
    }
    if (entry.value(checkableKey).toBool())
        action->setCheckable(true);
    if (entry.contains(representedObjectKey))
        action->setProperty(CRibbonControlHelper::propertyKeyRepresentedObject,
                            RepresentedObjectHelper::convertRepresentedObjectToVariant(entry.value(representedObjectKey)));

    // Every action that reaches this point stores its command, title, tag and identifier as
    // properties.
    action->setProperty(CRibbonControlHelper::propertyKeyAction, command);
    action->setProperty(CRibbonControlHelper::propertyKeyActionTitle, title);
    action->setProperty(CRibbonControlHelper::propertyKeyActionTag, tag);
    action->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    if (entry.contains(enabledKey))
        action->setEnabled(entry.value(enabledKey).toBool());
    if (entry.contains(hiddenKey))
        action->setVisible(!entry.value(hiddenKey).toBool());
    OvqDataParserUtilities::checkAppearenceModeLightData(entry, action);
    // qOverload picks the overload with no arguments, because performAction also has a
    // RibbonGalleryItem overload.
    QObject::connect(action, &QAction::triggered, m_ribbonControlHelper,
                     qOverload<>(&CRibbonControlHelper::performAction));

    // Paste is enabled only if the clipboard holds text when the action is built; later clipboard
    // changes are not tracked here.
    if (identifier == ID_RIBBON_BUTTON_PASTE_VALUE) {
        action->setPriority(QAction::LowPriority);
        action->setShortcut(QKeySequence::Paste);
        const QClipboard* clipboard = QApplication::clipboard();
        action->setEnabled(clipboard && !clipboard->text().isEmpty());
    } else if (identifier == ID_RIBBON_BUTTON_CUT_VALUE) {
        action->setShortcut(QKeySequence::Cut);
    } else if (identifier == ID_RIBBON_BUTTON_COPY_VALUE) {
        action->setShortcut(QKeySequence::Copy);
    }

    // Only the dynamic menu types get the type property.
    const QString type = entry.value(typeKey).toString();
    if (isDynamicMenuType(type))
        action->setProperty(CRibbonControlHelper::propertyKeyType, type);
    return action;
}

// Resource list and resource gallery entries come from the resources adapter; any other entry is a
// plain menu action.
QAction* QtitanRibbonDataParser::addActionToMenuItem(const QString& identifier, const QIcon& icon, const QString& title,
                                                     QMenu* menu)
{
    if (identifier == ID_RESOURCES_LIST_VALUE) {
        QAction* action = m_ribbonControlHelper->getResourcesAdapter()->getResourcesListAction(menu);
        // The width is recalculated right away, not on first show, once the adapter's action is in
        // the menu.
        CvqRibbonControlUtilities::recalcMenuWidth(menu, CvqRibbonControlUtilities::kMenuExtraWidth);
        // The resources data is reset each time the menu is shown.
        QObject::connect(menu, &QMenu::aboutToShow, m_ribbonControlHelper, &CRibbonControlHelper::resetResourcesData);
        return action;
    }
    // The two resource gallery identifiers get radio button actions from the adapter.
    if (identifier == ID_RESOURCE_GALLERY_MAP_VALUE || identifier == ID_RESOURCE_GALLERY_PELLORY_VALUE)
        return m_ribbonControlHelper->getResourcesAdapter()->getRadioButtonAction(identifier, title, menu);
    QAction* action = menu->addAction(icon, title);
    action->setPriority(QAction::LowPriority);
    return action;
}

// Builds a button whose popup holds a CRibbonFontControl, built from the item's controls data.
// Only the font item identifier is expected here.
void QtitanRibbonDataParser::addControlWithData(const QVariantMap& item, Qtitan::RibbonGroup* group)
{
    if (!group)
        return;
    QWidget* parent = m_viewController ? m_viewController->mainParentWidget() : nullptr;
    Qtitan::OfficePopupMenu* popup = Qtitan::OfficePopupMenu::createPopupMenu(parent);
    popup->installEventFilter(new Quillmap::CPopupMenuFilter(popup));
    const QString identifier = item.value(identifierKey).toString();
    Q_ASSERT_X(identifier == ID_RIBBON_FONT_ITEM_VALUE, "addControlWithData", "false");

    auto* font = new Quillmap::CRibbonFontControl(m_ribbonControlHelper, group);
    font->createFontControl(item.value(controlsKey));
    font->setObjectName(identifier);
    // The font control is told when its popup hides.
    QObject::connect(popup, &QMenu::aboutToHide, font, &Quillmap::CRibbonFontControl::menuHidden);
    popup->addWidget(font);
    popup->setObjectName(identifier);
    popup->setToolTipsVisible(true);
    // Controls in the popup are validated each time it is shown.
    QObject::connect(popup, &QMenu::aboutToShow, m_ribbonControlHelper, &CRibbonControlHelper::validateControls);

    // InstantPopup: the whole button opens the font popup.
    QAction* action = group->addAction(OvqDataParserUtilities::iconWithData(item), localized(item, titleKey),
                                       Qt::ToolButtonTextUnderIcon, popup, QToolButton::InstantPopup);
    action->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    OvqDataParserUtilities::checkAppearenceModeLightData(item, action);
    Qtitan::RibbonControl* control = group->controlByAction(action);
    setImageSizes(control);
    clearHoverWhenHidden(popup, control);
}

void QtitanRibbonDataParser::addControlsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& item,
                                                Quillmap::CContextualIndexViewPageHelper* helper)
{
    // The caption label uses the small image size when the group is shown in its popup size.
    if (item.contains(captionKey)) {
        QAction* labelAction = group->addWidget(new QLabel(localized(item, captionKey)));
        if (Qtitan::RibbonControl* control = group->controlByAction(labelAction))
            control->sizeDefinition(RibbonControlSizeDefinition::GroupPopup)
                ->setImageSize(RibbonControlSizeDefinition::ImageSmall);
    }
    // Without a contextual helper only the caption is added.
    if (!helper)
        return;
    for (const QVariant& value : item.value(controlsKey).toList()) {
        const QVariantMap control = value.toMap();
        QAction* action = helper->addControlsToGroup(group, control);
        // Only small buttons are connected to performAction here, and only when the helper
        // returned an action.
        if (action && control.value(typeKey).toString() == SMALL_BUTTON_VALUE) {
            OvqDataParserUtilities::checkAppearenceModeLightData(control, action);
            QObject::connect(action, &QAction::triggered, m_ribbonControlHelper,
                             qOverload<>(&CRibbonControlHelper::performAction));
        }
    }
}

// Adds a gallery to an OfficePopupMenu; null, including a failed cast from a plain QMenu, adds
// nothing.
void QtitanRibbonDataParser::addGalleryPopupToMenu(Qtitan::OfficePopupMenu* menu, const QVariantMap& entry)
{
    if (!menu)
        return;
    const bool expanding = entry.value(kExpanding).toBool();
    const bool hideScrollBar = entry.value(hideScrollBarKey).toBool();
    const bool checkable = entry.value(checkableKey).toBool();
    const QString identifier = entry.value(identifierKey).toString();

    auto* group = new Qtitan::RibbonGalleryGroup;
    auto* gallery = new Quillmap::CvqRibbonGalleryEx;
    gallery->setCheckable(checkable);
    gallery->setGalleryGroup(group);
    gallery->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    if (hideScrollBar)
        gallery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Each dimension falls back on its own: an entry with only a width of 200 gives 200 by 170.
    QSize size(kPopupGalleryWidth, kPopupGalleryHeight);
    if (entry.contains(galleryWidthKey))
        size.setWidth(entry.value(galleryWidthKey).toInt());
    if (entry.contains(galleryHeightKey))
        size.setHeight(entry.value(galleryHeightKey).toInt());
    // The item size is set only when both item dimensions are given.
    if (entry.contains(galleryItemWidthKey) && entry.contains(galleryItemHeightKey))
        gallery->setItemSize(QSize(entry.value(galleryItemWidthKey).toInt(), entry.value(galleryItemHeightKey).toInt()));
    gallery->resize(size);
    if (expanding)
        gallery->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    QObject::connect(gallery, &Qtitan::RibbonGallery::itemClicked, m_ribbonControlHelper,
                     qOverload<Qtitan::RibbonGalleryItem*>(&CRibbonControlHelper::performAction));
    menu->addWidget(gallery);
    // The gallery's headings in the size of every menu's text, also in a
    // menu that holds nothing else.
    CvqRibbonControlUtilities::setMenuFont(menu);
    // Each gallery group entry adds its items, in order, to the one shared group.
    for (const QVariant& groupEntry : entry.value(galleryPopupKey).toList())
        addActionToGallery(group, groupEntry.toMap());

    // The sticky note gallery becomes 3 by 3, and the menu is fixed to the gallery's current size.
    if (identifier == QLatin1String(ID_STICKY_NOTE_COLOR_GALLERY)) {
        gallery->setRowCount(kStickyNoteRowsAndColumns);
        gallery->setColumnCount(kStickyNoteRowsAndColumns);
        menu->setFixedSize(gallery->size());
    }
}

void QtitanRibbonDataParser::addActionToGallery(Qtitan::RibbonGalleryGroup* group, const QVariantMap& groupEntry)
{
    // count caps the number of items, and a missing or non-positive count adds none. With count 12
    // and 10 entries, 10 items are built.
    const int count = groupEntry.value(countKey).toInt();
    if (count <= 0 || !group)
        return;
    Q_ASSERT_X(groupEntry.contains(menuKey), "addActionToGallery", "menu != nil");
    if (!groupEntry.contains(menuKey))
        return;
    const QVariantList entries = groupEntry.value(menuKey).toList();
    const int n = std::min(count, int(entries.size()));
    const QString imageType = groupEntry.value(imageTypeKey).toString();
    const QString type = groupEntry.value(typeKey).toString();
    const QString caption = groupEntry.value(captionKey).toString();
    const int groupTag = groupEntry.value(tagKey).toInt();
    const QSize imageSize(groupEntry.value(widthKey).toInt(), groupEntry.value(heightKey).toInt());
    // Sprite groups cut each cell from one image; plain groups load one image per item. Any other
    // type adds nothing.
    const bool sprite = type == GALLERY_GROUP_MAP_VALUE;
    Q_ASSERT_X(sprite || type == GALLERY_GROUP_VALUE, "addActionToGallery", "false");
    if (!sprite && type != GALLERY_GROUP_VALUE)
        return;

    if (!caption.isEmpty())
        group->addSeparator(OvqRibbonControlUtilities::localizedStringWithId(caption));
    // Gallery images are decoded when first drawn: most galleries sit in
    // menus that a run never opens. The cells of a sprite share one decoding.
    const QString mapPath = sprite ? CvqImageUtilities::imageResourcePath(groupEntry.value(imageKey).toString())
                                   : QString();
    // Shared by every cell's maker: the first cell drawn decodes the sprite into it, and later
    // cells reuse that pixmap.
    auto map = std::make_shared<std::optional<QPixmap>>();
    for (int i = 0; i < n; ++i) {
        const QVariantMap e = entries.at(i).toMap();
        Qtitan::RibbonGalleryItem* item = nullptr;
        if (sprite) {
            item = group->addItem(QString());
            item->setIcon(Quillmap::lazyIconFromMaker(
                mapPath,
                [map, mapPath, i, imageSize] {
                    if (!*map)
                        *map = CvqImageUtilities::pixmapFromFile(mapPath);
                    // Cell i of the sprite, at imageSize.
                    return Qtitan::RibbonGalleryGroup::cellFromMap(**map, i, imageSize);
                },
                [imageSize] { return imageSize; }));
        } else if (imageType != ICO_VALUE) {
            item = group->addItem(QString());
            item->setIcon(CvqImageUtilities::qtnLazyScaledIcon(e.value(imageKey).toString(), imageSize));
        } else if (e.contains(imageKey)) {
            item = group->addItem(QString());
            item->setIcon(CvqImageUtilities::qtnLazyIcoIcon(e.value(imageKey).toString(), imageSize));
        } else if (e.contains(imagePathKey)) {
            item = new Qtitan::RibbonGalleryItem;
            item->setIcon(CvqImageUtilities::qIconFromPath(e.value(imagePathKey).toString(), imageSize.width(),
                                                           imageSize.height()));
            group->appendItem(item);
        } else {
            item = group->addItem(QString()); // no image at all: an empty cell keeps the order
        }
        if (e.contains(titleKey))
            item->setData(galleryItemRoleTitle, localized(e, titleKey));
        if (e.contains(toolTipKey))
            item->setToolTip(localized(e, toolTipKey));
        // Every item stores its command, its tag and the group's tag as item data.
        item->setData(galleryItemRoleAction, e.value(actionKey).toString());
        item->setData(galleryItemRoleTag, e.value(tagKey).toInt());
        item->setData(galleryItemRoleGroupTag, groupTag);
    }
}

// Puts a one-row gallery in the group with a drop-down GalleryPopupMenu. Map entries fill the
// shared group, which both galleries show. Group entries are filled by the gallery manager into
// the shared group and a separate popup group. Other entries become separators or popup actions.
void QtitanRibbonDataParser::fillGalleryWithData(const QVariantMap& item, Qtitan::RibbonGroup* group)
{
    if (!group)
        return;
    auto* gallery = new Quillmap::CvqRibbonGalleryEx;
    auto* control = new Qtitan::RibbonGalleryControl;
    // Both the large and the popup group sizes show exactly 5 items.
    for (auto size : {RibbonControlSizeDefinition::GroupLarge, RibbonControlSizeDefinition::GroupPopup}) {
        control->sizeDefinition(size)->setMaximumItemCount(kGalleryColumns);
        control->sizeDefinition(size)->setMinimumItemCount(kGalleryColumns);
    }
    control->setContentsMargins(0, 0, 0, 0);
    group->addControl(control);
    group->setProperty(CRibbonControlHelper::propertyKeyType, GALLERY_VALUE);

    const QSize imageSize(item.value(widthKey).toInt(), item.value(heightKey).toInt());
    const int itemWidth = item.value(galleryItemWidthKey).toInt();
    const int itemHeight = item.value(galleryItemHeightKey).toInt();
    const bool checkable = item.value(checkableKey).toBool();

    auto* shared = new Qtitan::RibbonGalleryGroup;
    gallery->setParent(control);
    gallery->setBorderVisible(true);
    gallery->setLabelsVisible(false);
    gallery->setRowCount(1);
    gallery->setGalleryGroup(shared);
    gallery->setScrollAnimationEnabled(false);
    gallery->setCheckable(checkable);

    QWidget* parent = m_viewController ? m_viewController->mainParentWidget() : nullptr;
    // When the controller gives no main widget, the popup is parented to the gallery control.
    auto* popup = new GalleryPopupMenu(parent ? parent : control);
    gallery->setPopupMenu(popup);
    auto* dropDown = new Quillmap::CvqRibbonGalleryEx;
    dropDown->setObjectName(kGalleryPopupName);
    dropDown->setCheckable(checkable);
    popup->addWidget(dropDown);
    popup->setToolTipsVisible(true);
    popup->setObjectName(kGalleryPopupName);

    for (const QVariant& value : item.value(galleryItemsKey).toList()) {
        const QVariantMap entry = value.toMap();
        const QString type = entry.value(typeKey).toString();
        if (type == GALLERY_GROUP_MAP_VALUE) {
            const QVariantList entries = entry.value(menuKey).toList();
            const int n = std::min(entry.value(countKey).toInt(), int(entries.size()));
            // Rows round up: n = 12 gives ceil(2.4) = 3 rows.
            const int rows = int(std::ceil(float(n) / float(kGalleryColumns)));
            const QSize cell(itemWidth + kItemExtraWidth, itemHeight + kItemExtraHeight);
            popup->setMinimumWidth(kGalleryColumns * cell.width() + kItemExtraWidth);
            dropDown->setGalleryGroup(shared);
            dropDown->setItemSize(cell);
            dropDown->setItemMargins(kSpriteItemMargins);
            dropDown->setRowCount(rows);
            dropDown->setColumnCount(kGalleryColumns);
            dropDown->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            gallery->setItemSize(cell);
            gallery->setItemMargins(kSpriteItemMargins);
            gallery->setRowCount(rows);
            gallery->setColumnCount(kGalleryColumns);

            // Decoded at once here, unlike the lazy sprite icons in addActionToGallery.
            const QPixmap map = CvqImageUtilities::qtnPixmap(entry.value(imageKey).toString());
            // All cells share the group's command; only the tag differs per item.
            const QString command = entry.value(actionKey).toString();
            for (int i = 0; i < n; ++i) {
                const QVariantMap e = entries.at(i).toMap();
                Qtitan::RibbonGalleryItem* it = shared->addItemFromMap(QString(), i, map, imageSize, QColor());
                it->setToolTip(localized(e, toolTipKey));
                it->setData(galleryItemRoleAction, command);
                it->setData(galleryItemRoleTag, e.value(tagKey).toInt());
            }
            gallery->setProperty(CRibbonControlHelper::propertyKeyType, GALLERY_GROUP_MAP_VALUE);
            // Range covers all rows: 3 rows of 51 pixels give 0 to 153.
            gallery->verticalScrollBar()->setRange(0, rows * cell.height());
        } else if (type == GALLERY_GROUP_VALUE) {
            auto* popupGroup = new Qtitan::RibbonGalleryGroup;
            OvqRibbonGalleryManager* manager = nullptr;
            if (m_viewController) {
                // Style and theme are refreshed before the manager fills the groups.
                m_viewController->updateStyleInfo();
                m_viewController->updateCustomTheme();
                manager = m_viewController->galleryManager();
            }
            if (manager) {
                const QString command = entry.value(actionKey).toString();
                const QSizeF itemSize(itemWidth, itemHeight);
                // Both groups get the same command and sizes; the size returned for the shared
                // group sets the popup's gallery group size.
                const QSizeF size = manager->fillGalleryGroup(shared, command, imageSize, itemSize);
                manager->fillGalleryGroup(popupGroup, command, imageSize, itemSize);
                // The kit draws the items at the model's size from the start.
                gallery->setItemSize(manager->galleryItemSize());
                gallery->setItemMargins(OvqRibbonGalleryManager::galleryItemMargins());
                popup->setGalleryGroupSize(QSize(int(size.width()), int(size.height())));
                popup->setGalleryGroup(popupGroup);
                popup->setItemSize(manager->galleryItemSize(), OvqRibbonGalleryManager::galleryItemMargins());
            } else {
                // Without a manager the popup gets an empty group.
                popup->setGalleryGroup(popupGroup);
            }
            OvqRibbonGalleryManager::hideSeparators(true, gallery);
            gallery->setProperty(CRibbonControlHelper::propertyKeyType, GALLERY_GROUP_VALUE);
            popup->setProperty(CRibbonControlHelper::propertyKeyIdentifier, item.value(identifierKey).toString());
        } else if (type == kSeparatorType) {
            popup->addSeparator();
        } else {
            addActionToWidget(popup, entry, nullptr);
        }
    }

    // Sized once all entries have been added.
    popup->updateSize();
    // Clicks in the inline gallery and in the drop-down both go to the gallery-item overload of
    // performAction.
    for (Qtitan::RibbonGallery* g : {static_cast<Qtitan::RibbonGallery*>(gallery), static_cast<Qtitan::RibbonGallery*>(dropDown)})
        QObject::connect(g, &Qtitan::RibbonGallery::itemClicked, m_ribbonControlHelper,
                         qOverload<Qtitan::RibbonGalleryItem*>(&CRibbonControlHelper::performAction));
    QObject::connect(popup, &QMenu::aboutToShow, m_ribbonControlHelper, &CRibbonControlHelper::validateMenuItem);
}
