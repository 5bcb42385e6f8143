/*
 * Connects the ribbon's controls to a host view controller. When a control fires, the bridge reads
 * the dynamic properties that were set on the sender and forwards them through the controller's
 * call methods. When a menu is about to open, the bridge asks the host for entries and rebuilds
 * the menu with the parser, using a rule chosen from the menu's identifier. When the font panel is
 * validated, the bridge asks the host about each control and applies the enabled, checked and
 * title answers. Any host call may destroy the controller or this object, so QPointer guards are
 * checked again after every call. The resource adapter's updateData signal makes the bridge fetch
 * the resource names again.
 */
#include "ribbondeck/CRibbonControlHelper.h"

#include "CQuillmapDataConverter.h"
#include "CvqDescriptionCheck.h"
#include "CRibbonFontControl.h"
#include "CvqRibbonControlUtilities.h"
#include "RepresentedObjectHelper.h"
#include "TaskResources/CTaskResourcesAdapter.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonDataParser.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/OfficePopupMenu.h>
#include <qtitan/RibbonGallery.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QPointer>
#include <QMenu>
#include <QWidget>
#include <QWidgetAction>

// Names of the dynamic properties that controls carry. They are set with QObject::setProperty
// where a control is built and read back here, so both sides must use these same strings.
const char* CRibbonControlHelper::propertyKeyAction = "Action";
const char* CRibbonControlHelper::propertyKeyActionTag = "ActionTag";
const char* CRibbonControlHelper::propertyKeyActionTitle = "ActionTitle";
const char* CRibbonControlHelper::propertyKeyActionTitleUnchecked = "ActionTitleUnchecked";
const char* CRibbonControlHelper::propertyKeyMenuAction = "MenuAction";
const char* CRibbonControlHelper::propertyKeyIdentifier = "Identifier";
const char* CRibbonControlHelper::propertyKeyParentTag = "ParentTag";
const char* CRibbonControlHelper::propertyKeyIconForAppearance = "IconForAppearance";
const char* CRibbonControlHelper::propertyKeyString = "String";
const char* CRibbonControlHelper::propertyKeyUserData = "UserData";
const char* CRibbonControlHelper::propertyKeyType = "Type";
const char* CRibbonControlHelper::propertyKeyRepresentedObject = "RepresentedObject";
const char* CRibbonControlHelper::propertyKeyModeData = "ModeData";
const char* CRibbonControlHelper::propertyKeyControlGallery = "ControlGallery";

using Quillmap::CQuillmapDataConverter;
using Quillmap::CvqRibbonControlUtilities;

namespace {

// Added to the cell width and height that the host reports for icon markers before they become the
// gallery's item size.
const int kIconMarkerCellExtra = 8;

// How fillMenu rebuilds a menu. IconMarkerGallery refills the gallery inside the menu.
// LeadingBlock replaces the entries before the first separator. WholeMenu replaces every entry.
// MarkedSection replaces the entries between the start and end marker actions. None only
// recalculates the width.
enum class RebuildRule { IconMarkerGallery, LeadingBlock, WholeMenu, MarkedSection, None };

// Any identifier not listed here gets None.
RebuildRule ruleFor(const QString& identifier)
{
    const auto is = [&identifier](const char* text) { return identifier == QLatin1String(text); };
    if (is(ID_RIBBON_BUTTON_ICON_MARKERS_CVALUE))
        return RebuildRule::IconMarkerGallery;
    if (is(ID_RIBBON_BUTTON_TEXT_MARKERS_CVALUE) || is(ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE)
        || is(ID_RIBBON_GROUP_ITEM_PROGRESS_CVALUE))
        return RebuildRule::LeadingBlock;
    if (is(ID_RIBBON_TAG_VIEW_CMB_TAGS_CVALUE) || is(ID_RIBBON_ICON_VIEW_CMB_ICONS_CVALUE)
        || is(ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO_CVALUE))
        return RebuildRule::WholeMenu;
    if (is(ID_RIBBON_GROUP_ITEM_FILTER_CVALUE) || is(ID_RIBBON_SHARE_MENU_CVALUE) || is(ID_RIBBON_BUTTON_ICON_VIEW_CVALUE)
        || is(ID_RIBBON_BUTTON_TAG_VIEW_CVALUE))
        return RebuildRule::MarkedSection;
    return RebuildRule::None;
}

// Detaches actions from menu. Those the menu owns (the entries of earlier
// rebuilds) are deleted once control returns to the event loop, so repeated
// openings do not pile them up; others stay with their owners.
void removeActions(QMenu* menu, const QList<QAction*>& actions)
{
    // A submenu entry goes by deleting its submenu, and the submenu's menu action goes with it. A
    // plain entry is deleted only when menu is its parent.
    for (QAction* action : actions) {
        menu->removeAction(action);
        if (QMenu* submenu = action->menu()) {
            if (submenu->parent() == menu)
                submenu->deleteLater();
        } else if (action->parent() == menu) {
            action->deleteLater();
        }
    }
}

// The icon-marker gallery of the menu's first widget action, refilled from
// the host's marker groups. A menu without a gallery stays unchanged.
void fillIconMarkerGallery(QtitanRibbonDataParser* parser, QMenu* menu, const QVariantList& array)
{
    // Each step may find nothing: no widget action, a widget that is not a gallery, or a gallery
    // without a group. Any of these leaves the menu as it was.
    QWidgetAction* action = CvqRibbonControlUtilities::firstWidgetAction(menu);
    auto* gallery = action ? qobject_cast<Qtitan::RibbonGallery*>(action->defaultWidget()) : nullptr;
    Qtitan::RibbonGalleryGroup* group = gallery ? gallery->galleryGroup() : nullptr;
    if (!group)
        return;
    gallery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The old markers are removed so that each opening shows only the host's current groups.
    group->clear();
    int width = -1;
    int height = -1;
    // An entry holding the width key sets the width, and one holding the height key sets the
    // height. Any other non-empty entry is a marker group and becomes one gallery group. For
    // example, a reported width of 16 gives a cell width of 24.
    for (const QVariant& value : array) {
        const QVariantMap entry = value.toMap();
        if (entry.isEmpty())
            continue;
        if (entry.contains(galleryItemWidthKey))
            width = entry.value(galleryItemWidthKey).toInt() + kIconMarkerCellExtra;
        else if (entry.contains(galleryItemHeightKey))
            height = entry.value(galleryItemHeightKey).toInt() + kIconMarkerCellExtra;
        else
            parser->addActionToGallery(group, CQuillmapDataConverter::menuItemsForIconRibbonButton(entry));
    }
    // The item size changes only when both width and height were reported. If only one was sent,
    // the gallery keeps its previous size.
    if (width > 0 && height > 0) {
        gallery->setItemSize(QSize(width, height));
        gallery->setItemMargins(QMargins(4, 4, 4, 4));
    }
}

// The action string of the font size list, and the keys of the info map sent with its validation
// request.
const QString kSetFontSize = QStringLiteral("setFontSize:");
const QString kAutoFontSizeExists = QStringLiteral("AutoFontSizeExists");
const QString kAutoFontSize = QStringLiteral("AutoFontSize");
const QString kFontSize = QStringLiteral("FontSize");

// The family of the installed font the host names; empty when none has that name.
QString familyOfFontNamed(const QString& name)
{
    // The comparison ignores case and returns the database's own spelling, so a host name of
    // "arial" yields the installed "Arial".
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return QString();
}

} // namespace

// The adapter receives the host's three resource callbacks before setupAdapter runs. Its
// updateData signal then triggers a refetch. The parser is made last, with the controller and this
// bridge.
CRibbonControlHelper::CRibbonControlHelper(QtitanRibbonViewController* viewController,
                                           const std::function<bool(const QString&, const QString&)>& hasResource,
                                           const std::function<bool(int)>& onResourceClicked,
                                           const std::function<int()>& resourceCount)
    : QObject(nullptr)
    , m_viewController(viewController)
{
    m_resourcesAdapter = QSharedPointer<CTaskResourcesAdapter>::create(false, nullptr);
    m_resourcesAdapter->setHasResource(hasResource);
    m_resourcesAdapter->setResourceClicked(onResourceClicked);
    m_resourcesAdapter->setResourceCount(resourceCount);
    m_resourcesAdapter->setupAdapter();
    connect(m_resourcesAdapter.data(), &CTaskResourcesAdapter::updateData, this, &CRibbonControlHelper::resetResourcesData);
    m_parser = std::make_unique<QtitanRibbonDataParser>(viewController, this);
}

// clearData drops the controller and the parser before the adapter is released.
CRibbonControlHelper::~CRibbonControlHelper()
{
    clearData();
    m_resourcesAdapter.reset();
}

// After this call, every method that checks m_viewController or m_parser returns without doing
// anything.
void CRibbonControlHelper::clearData()
{
    m_viewController.clear();
    m_parser.reset();
}

void CRibbonControlHelper::fillToolbarWithData()
{
    if (m_parser)
        m_parser->fillToolbarWithData();
}

QSharedPointer<CTaskResourcesAdapter> CRibbonControlHelper::getResourcesAdapter()
{
    return m_resourcesAdapter;
}

QtitanRibbonDataParser* CRibbonControlHelper::parser() const
{
    return m_parser.get();
}

QtitanRibbonViewController* CRibbonControlHelper::viewController() const
{
    return m_viewController;
}

// Gives focus back to the document view, but only when the focused widget is one of the ribbon's
// controls. Otherwise focus stays where it is.
void CRibbonControlHelper::parentWindowBecomeFirstResponder()
{
    if (!m_viewController)
        return;
    QPointer<CRibbonControlHelper> alive(this);
    // callCurrentView runs host code, so the bridge, the controller and the view are all checked
    // again afterwards.
    QWidget* view = m_viewController->callCurrentView();
    if (!alive || !m_viewController || !view)
        return;
    QWidget* window = view->window();
    if (m_viewController->isRibbonControlsResponder(window->focusWidget())) {
        view->setFocus(Qt::OtherFocusReason);
        window->setMouseTracking(true);
    }
}

bool CRibbonControlHelper::isParentWindowKey()
{
    if (!m_viewController || !m_viewController->view())
        return false;
    return m_viewController->view()->window()->isActiveWindow();
}

bool CRibbonControlHelper::isFullScreenWindow() const
{
    return m_viewController && m_viewController->isFullScreenWindow();
}

// Used by the font panel's combo boxes and colour action. A sender without an Action property is
// ignored.
void CRibbonControlHelper::sendDataToHandler(const QString& text, QObject* sender)
{
    Q_UNUSED(text); // the value sent is the sender's own
    if (!m_viewController || !sender)
        return;
    const QString action = sender->property(propertyKeyAction).toString();
    if (action.isEmpty())
        return;
    const QString identifier = sender->property(propertyKeyIdentifier).toString();
    const int tag = sender->property(propertyKeyActionTag).toInt();
    const QVariant value = sender->property(propertyKeyUserData);
    QVariant converted;
    if (value.metaType().id() == QMetaType::QColor) {
        const QColor colour = value.value<QColor>();
        // A CMYK colour keeps its components; every other one goes as RGB.
        converted = colour.spec() == QColor::Cmyk
                        ? QColor::fromCmykF(colour.cyanF(), colour.magentaF(), colour.yellowF(), colour.blackF(),
                                            colour.alphaF())
                        : QColor::fromRgbF(colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
    } else if (value.metaType().id() == QMetaType::QString) {
        converted = value.toString();
    } else {
        // Q_ASSERT_X does nothing in release builds, so there any other value type is dropped
        // silently.
        Q_ASSERT_X(false, "sendDataToHandler", "a font control value is a string or a colour");
        return;
    }
    // The host may delete the controller, and with it this bridge, from inside its block.
    QPointer<CRibbonControlHelper> alive(this);
    m_viewController->callSendDataToHandler(identifier, action, tag, converted);
    // Each follow-up step checks alive again, because parentWindowBecomeFirstResponder itself
    // calls the host.
    if (alive)
        parentWindowBecomeFirstResponder();
    if (alive)
        commandSent();
}

// Slot for QAction triggers. Focus is returned to the view before the host is called, and the
// group tag is always sent as -1.
void CRibbonControlHelper::performAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!m_viewController || !action)
        return;
    const QString command = action->property(propertyKeyAction).toString();
    if (command.isEmpty())
        return;
    parentWindowBecomeFirstResponder();
    // The host may tear the window down from inside the block: read first.
    const QString title = action->property(propertyKeyActionTitle).toString();
    const int tag = action->property(propertyKeyActionTag).toInt();
    const int parentTag = action->property(propertyKeyParentTag).toInt();
    const QVariant stored = action->property(propertyKeyRepresentedObject);
    // A stored represented object is converted and sent. If there is none, the parent tag is sent
    // as a qlonglong.
    const QVariant object = stored.isValid() ? RepresentedObjectHelper::convertVariantToRepresentedObject(&stored)
                                             : QVariant(qlonglong(parentTag));
    QPointer<CRibbonControlHelper> alive(this); // the host may tear this bridge down in its block
    m_viewController->callPerformedAction(command, title, -1, tag, object);
    if (alive)
        commandSent();
}

// Slot for gallery item clicks. Action, title, tag and group tag come from the item's data roles,
// and no represented object is sent.
void CRibbonControlHelper::performAction(Qtitan::RibbonGalleryItem* item)
{
    if (!m_viewController || !item)
        return;
    const QString command = item->data(galleryItemRoleAction).toString();
    if (command.isEmpty())
        return;
    auto* gallery = qobject_cast<Qtitan::RibbonGallery*>(sender());
    if (gallery
        && gallery->property(propertyKeyIdentifier).toString() == QLatin1String(ID_STICKY_NOTE_COLOR_GALLERY))
        gallery->hideSelection(); // a colour is applied, never shown as chosen
    const QString title = item->data(galleryItemRoleTitle).toString();
    const int tag = item->data(galleryItemRoleTag).toInt();
    const int groupTag = item->data(galleryItemRoleGroupTag).toInt();
    QPointer<CRibbonControlHelper> alive(this); // the host may tear this bridge down in its block
    m_viewController->callPerformedAction(command, title, groupTag, tag, QVariant());
    if (alive)
        parentWindowBecomeFirstResponder();
    if (alive)
        commandSent();
}

// Tells the ribbon bar that a command was chosen, when the controller has one.
void CRibbonControlHelper::commandSent()
{
    if (!m_viewController)
        return;
    if (Quillmap::CvqRibbonBar* bar = m_viewController->ribbonBar())
        bar->commandChosen();
}

void CRibbonControlHelper::validateMenuItem()
{
    if (!m_viewController)
        return;
    CvqRibbonControlUtilities::enumerateMenu(m_viewController, qobject_cast<QMenu*>(sender()));
}

// Handles only font-item popups. The font control is found among the popup's children by that same
// object name.
void CRibbonControlHelper::validateControls()
{
    auto* popup = qobject_cast<Qtitan::OfficePopupMenu*>(sender());
    if (!m_viewController || !popup || popup->objectName() != ID_RIBBON_FONT_ITEM_VALUE)
        return;
    auto* font = popup->findChild<Quillmap::CRibbonFontControl*>(ID_RIBBON_FONT_ITEM_VALUE);
    if (!font)
        return;
    // The visitor captures a QPointer to the controller, not this bridge, so it checks the
    // controller itself after each host call.
    QPointer<QtitanRibbonViewController> controller = m_viewController;
    font->validateControls([controller, font](QObject* object) {
        // validateControls passes null for controls that were never built, and they are skipped
        // here.
        if (!object || !controller)
            return;
        auto* combo = qobject_cast<QComboBox*>(object);
        QString title;
        // A combo box sends its current text as the title and keeps that text under the String
        // property.
        if (combo) {
            title = combo->currentText();
            combo->setProperty(propertyKeyString, title);
        } else {
            title = object->property(propertyKeyActionTitle).toString();
        }
        const int tag = object->property(propertyKeyActionTag).toInt();
        const QString action = object->property(propertyKeyAction).toString();
        const QString identifier = object->property(propertyKeyIdentifier).toString();
        // Only the size list sends an info map: whether an Auto entry exists, whether it is
        // selected, and the size. The map is passed by pointer, and its contents are read again
        // after the reply.
        const bool sizeList = action == kSetFontSize;
        QVariant info;
        if (sizeList)
            info = QVariantMap{{kAutoFontSizeExists, font->existsAutoFontSize()},
                               {kAutoFontSize, font->isAutoFontSize()},
                               {kFontSize, double(font->getFontSize())}};
        const QVariantMap reply = controller->callValidateMenuItem(action, identifier, title, tag, &info);
        if (!controller)
            return; // the host closed the window, and this control, from inside its block
        // A reply without the enabled key reads as false, so the control is disabled.
        const bool enabled = reply.value(QtitanRibbonMenuItemEnabledKey).toBool();
        const auto newTitle = reply.constFind(QtitanRibbonMenuItemTitleKey);
        const bool hasTitle = newTitle != reply.constEnd();

        if (auto* qaction = qobject_cast<QAction*>(object)) {
            // The sign-in and sign-out actions are shown or hidden instead of being enabled or
            // disabled.
            if (action == QLatin1String("publishSignIn:") || action == QLatin1String("publishSignOut:"))
                qaction->setVisible(enabled);
            else
                qaction->setEnabled(enabled);
            const auto checked = reply.constFind(QtitanRibbonMenuItemCheckedKey);
            if (checked != reply.constEnd())
                qaction->setChecked(checked->toBool());
            if (hasTitle)
                qaction->setText(newTitle->toString());
            return;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget)
            return;
        widget->setEnabled(enabled);
        if (!hasTitle)
            return;
        QString text = newTitle->toString();
        // The host's family name is mapped to the installed spelling. It becomes empty when no
        // such font is installed.
        if (qobject_cast<QFontComboBox*>(object))
            text = familyOfFontNamed(text);
        object->setProperty(propertyKeyString, text);
        if (!combo)
            return;
        // The size list takes its size and Auto state from the info map as it stands after the
        // host's call. setFontSize ignores a size of 0.
        if (sizeList) {
            const QVariantMap data = info.toMap();
            font->setFontSize(data.value(kFontSize).toFloat());
            font->setAutoFontSize(data.value(kAutoFontSize).toBool(), data.value(kAutoFontSizeExists).toBool());
        } else {
            Quillmap::CRibbonFontControl::setCombobox(combo, text);
        }
    });
}

// Asks the host for the names for the adapter's current resource type and gives them to the
// adapter in reverse order, so [a, b, c] arrives as [c, b, a].
void CRibbonControlHelper::resetResourcesData()
{
    if (!m_viewController || !m_resourcesAdapter)
        return;
    const int source = m_resourcesAdapter->getTaskResourcesType();
    QPointer<CRibbonControlHelper> alive(this);
    const QVariantMap reply = m_viewController->callResourcesData(source, 0);
    if (!alive || !m_resourcesAdapter)
        return; // the host closed the window from inside its block
    const QVariantList names = reply.value(QtitanRibbonMenuItemsKey).toList();
    const QString title = reply.value(QtitanRibbonMenuItemTitleKey).toString();
    QList<QString> reversed;
    for (const QVariant& name : names)
        reversed.prepend(name.toString());
    m_resourcesAdapter->resetData(title, reversed);
}

// Slot for a menu that is about to show. The MenuAction property names the host block, and the
// Identifier property chooses the rebuild rule.
void CRibbonControlHelper::fillMenu()
{
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!m_viewController || !menu)
        return;
    const QString menuAction = menu->property(propertyKeyMenuAction).toString();
    const QString identifier = menu->property(propertyKeyIdentifier).toString();
    QPointer<CRibbonControlHelper> alive(this);
    QPointer<QMenu> guard(menu);
    // The host's answer is outside data: checked before the parser sees it.
    const QVariantList array = Quillmap::CvqDescriptionCheck::checkedEntries(
        m_viewController->callMenu(menuAction), QStringLiteral("menuBlock(%1)").arg(menuAction));
    if (!alive || !guard || !m_viewController || !m_parser)
        return; // the host closed the window from inside its block

    switch (ruleFor(identifier)) {
    case RebuildRule::IconMarkerGallery:
        fillIconMarkerGallery(m_parser.get(), menu, array);
        return; // the gallery keeps the menu's width
    case RebuildRule::LeadingBlock: {
        QList<QAction*> leading;
        // The leading block ends at the first separator. A menu without separators loses every
        // entry.
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                break;
            leading << action;
        }
        removeActions(menu, leading);
        const int before = int(menu->actions().size());
        for (const QVariant& entry : CQuillmapDataConverter::menuItems(identifier, array))
            m_parser->addActionToWidget(menu, entry.toMap(), nullptr);
        // Rotate what was actually added (skipped entries add nothing) to the top.
        const int added = int(menu->actions().size()) - before;
        // Each pass moves the last action to the front. For example, [S, X, A, B] with two added
        // becomes [B, S, X, A] and then [A, B, S, X], so the new entries keep their order at the
        // top. In an empty menu, value(0) is null and the action is appended.
        for (int i = 0; i < added; ++i) {
            const QList<QAction*> actions = menu->actions();
            QAction* last = actions.last();
            menu->removeAction(last);
            menu->insertAction(menu->actions().value(0), last);
        }
        break;
    }
    case RebuildRule::WholeMenu:
        removeActions(menu, menu->actions());
        for (const QVariant& entry : array)
            m_parser->addActionToWidget(menu, entry.toMap(), nullptr);
        break;
    case RebuildRule::MarkedSection: {
        QAction* start = nullptr;
        QAction* end = nullptr;
        QList<QAction*> section;
        // Only actions after the start marker are collected. Separators are skipped, so any inside
        // the section stay in place. Without a start marker nothing is removed, and without an end
        // marker the new entries are appended.
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString type = action->property(propertyKeyType).toString();
            if (type == DYNAMIC_MENU_ITEM_START_VALUE) {
                start = action;
            } else if (type == DYNAMIC_MENU_ITEM_END_VALUE) {
                end = action;
                break;
            } else if (start) {
                section << action;
            }
        }
        removeActions(menu, section);
        // Built in a scratch menu, then moved over; the moved actions become
        // the menu's own and the scratch menu goes at once.
        std::unique_ptr<QMenu> scratch(Qtitan::OfficePopupMenu::createPopupMenu(nullptr));
        for (const QVariant& entry : array)
            m_parser->addActionToWidget(scratch.get(), entry.toMap(), nullptr);
        const QList<QAction*> built = scratch->actions();
        for (QAction* action : built) {
            scratch->removeAction(action);
            if (QMenu* submenu = action->menu(); submenu && submenu->parent() == scratch.get())
                submenu->setParent(menu, submenu->windowFlags());
            else if (action->parent() == scratch.get())
                action->setParent(menu);
            menu->insertAction(end, action);
        }
        // The markers stay in the menu as anchors for the next rebuild but are never shown.
        if (start)
            start->setVisible(false);
        if (end)
            end->setVisible(false);
        break;
    }
    case RebuildRule::None:
        break;
    }
    CvqRibbonControlUtilities::recalcMenuWidth(menu, CvqRibbonControlUtilities::kMenuExtraWidth);
}
