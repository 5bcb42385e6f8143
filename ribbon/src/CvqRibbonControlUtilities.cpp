/*
 * Helpers shared by the ribbon's menus. The first enumerateMenu walks a menu tree depth first and
 * asks the host controller, through handleAction and handleGalleryItem, to validate every action
 * or gallery item that carries a command. It applies the host's enabled, hidden, checked and title
 * answers, and guards its pointers because the host may delete the window in the middle of the
 * walk. The other helpers visit menus without the host, add unclickable label rows, give an icon a
 * lazily rendered checked image, set the menu font, and widen menus or widgets, some only once.
 */
#include "CvqRibbonControlUtilities.h"

#include "CMouseClickEater.h"
#include "CvqLazyIcon.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGallery.h>
#include <qtitan/RibbonGalleryItem.h>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>

namespace Quillmap {

namespace {

// Commands whose visibility follows the host's enabled answer instead of its hidden answer.
const QString kPublishSignIn = QStringLiteral("publishSignIn:");
const QString kPublishSignOut = QStringLiteral("publishSignOut:");

// A widget action holding a kit gallery: its items are asked in order until
// one ends the walk. False when the action holds no gallery.
bool walkGallery(QtitanRibbonViewController* controller, QWidgetAction* action)
{
    auto* gallery = qobject_cast<Qtitan::RibbonGallery*>(action->defaultWidget());
    if (!gallery)
        return false;
    // Each walk starts from the enabled state: an item the host once reported
    // disabled must not keep the gallery disabled after the host enables it.
    gallery->setEnabled(true);
    for (int index = 0; index < gallery->itemCount(); ++index) {
        // A true result ends the walk: a disabled item, a checked item, the current-theme title,
        // or a gallery the host deleted.
        if (CvqRibbonControlUtilities::handleGalleryItem(controller, gallery, index))
            break;
    }
    // True even when no item matched, so the caller does not also pass the widget action to
    // handleAction.
    return true;
}

} // namespace

void CvqRibbonControlUtilities::enumerateMenu(QtitanRibbonViewController* controller, QMenu* menu)
{
    if (!menu)
        return;
    // The host may close the window, deleting controller and menu, from inside its block.
    QPointer<QtitanRibbonViewController> alive(controller);
    QPointer<QMenu> guard(menu);
    // Actions are copied into QPointers first, so an action deleted during the walk leaves a null
    // entry rather than a dangling pointer.
    QList<QPointer<QAction>> actions;
    for (QAction* action : menu->actions())
        actions << action;
    for (const QPointer<QAction>& action : actions) {
        // Checked before each action, because the previous host call may have destroyed the
        // controller or the menu.
        if (!alive || !guard)
            return;
        if (!action || action->isSeparator())
            continue;
        if (QMenu* submenu = action->menu()) {
            // A submenu is walked in place of validating its own action.
            enumerateMenu(controller, submenu);
            continue;
        }
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
            if (walkGallery(controller, widgetAction))
                continue;
        }
        // A widget action without a gallery, such as a text separator label, still comes here, and
        // handleAction returns on its empty command.
        handleAction(controller, action);
    }
}

void CvqRibbonControlUtilities::handleAction(QtitanRibbonViewController* controller, QAction* action)
{
    if (!controller || !action)
        return;
    const QString command = action->property(CRibbonControlHelper::propertyKeyAction).toString();
    if (command.isEmpty())
        return; // separators, text separators and labels carry no command
    const QString identifier = action->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
    const QString title = action->property(CRibbonControlHelper::propertyKeyActionTitle).toString();
    const int tag = action->property(CRibbonControlHelper::propertyKeyActionTag).toInt();
    QVariant info; // nil: the walk does not read what the host puts here
    QPointer<QAction> guard(action);
    const QVariantMap reply = controller->callValidateMenuItem(command, identifier, title, tag, &info);
    if (!guard)
        return; // the host closed the window from inside its block

    // Keys absent from the reply read as false, so an empty reply disables an ordinary action but
    // leaves it shown, while it hides the sign-in and sign-out commands.
    const bool enabled = reply.value(QtitanRibbonMenuItemEnabledKey).toBool();
    const bool hidden = reply.value(QtitanRibbonMenuItemHiddenKey).toBool();
    if (command == kPublishSignIn || command == kPublishSignOut) {
        // These two commands are shown or hidden, never greyed: their enabled answer serves as
        // visibility.
        action->setVisible(enabled);
    } else {
        action->setEnabled(enabled);
        action->setVisible(!hidden);
    }
    const auto checked = reply.constFind(QtitanRibbonMenuItemCheckedKey);
    // The checked state and the title change only when the reply carries them.
    if (checked != reply.constEnd())
        action->setChecked(checked->toBool());
    const auto title2 = reply.constFind(QtitanRibbonMenuItemTitleKey);
    if (title2 != reply.constEnd())
        action->setText(title2->toString());
}

bool CvqRibbonControlUtilities::handleGalleryItem(QtitanRibbonViewController* controller,
                                                  Qtitan::RibbonGallery* gallery, int index)
{
    Qtitan::RibbonGalleryItem* item = gallery ? gallery->item(index) : nullptr;
    if (!controller || !item)
        return false;
    const QString command = item->data(galleryItemRoleAction).toString();
    if (command.isEmpty())
        return false;
    const QString title = item->data(galleryItemRoleTitle).toString();
    const int tag = item->data(galleryItemRoleTag).toInt();
    QPointer<Qtitan::RibbonGallery> guard(gallery);
    const QVariantMap reply = controller->callValidateGalleryItem(command, title, tag);
    if (!guard)
        return true; // gone with the window the host closed: the walk ends
    const bool enabled = reply.value(QtitanRibbonMenuItemEnabledKey).toBool();
    const bool checked = reply.value(QtitanRibbonMenuItemCheckedKey).toBool();
    if (!enabled) {
        // One disabled item disables the whole gallery and stops the walk; walkGallery enables it
        // again at the start of the next walk.
        gallery->setEnabled(false);
        return true;
    }
    if (checked)
        return true;
    // Otherwise the walk stops at the item whose title equals the localized current-theme string.
    return title == OvqRibbonControlUtilities::localizedStringWithId(QStringLiteral("IDS_CURRENT_THEME"));
}

void CvqRibbonControlUtilities::enumerateMenu(QMenu* menu, std::function<void(QObject*)> visitor)
{
    // A missing visitor asserts in debug builds and returns quietly in the rest.
    Q_ASSERT_X(bool(visitor), "enumerateMenu", "a visitor is required");
    if (!menu || !visitor)
        return;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* submenu = action->menu()) {
            // Post-order: the submenu's entries are visited before the submenu itself, and the
            // submenu's action never reaches the visitor.
            enumerateMenu(submenu, visitor);
            visitor(submenu);
        } else {
            visitor(action);
        }
    }
}

QWidgetAction* CvqRibbonControlUtilities::addTextSeparator(const QString& text, QMenu* menu)
{
    if (!menu)
        return nullptr;
    // The eater is parented to the menu and filters the label's events; setDefaultWidget gives the
    // action ownership of the label.
    auto* eater = new CMouseClickEater(menu);
    auto* label = new QLabel(text);
    label->installEventFilter(eater);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(label);
    menu->addAction(action);
    return action;
}

void CvqRibbonControlUtilities::setCheckableStateForIcon(QIcon& icon)
{
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // 32 pixels on a 2x display and 16 otherwise; any other ratio, such as 1.5, also gets 16.
    const int n = ratio == 2.0 ? 32 : 16;
    const QColor background = QApplication::palette().midlight().color();
    // Rendering decodes the icon's files; the entries that get a checked
    // image sit in menus that most runs never open, so it waits for first use.
    icon = lazyIconMadeBy(
        [base = icon, n, background]() mutable {
            const QPixmap rendered = base.pixmap(QSize(n, n), 1.0, QIcon::Normal, QIcon::Off);
            QImage square(n, n, QImage::Format_RGB32);
            // The Normal pixmap is drawn over an opaque square of the palette's midlight colour,
            // and the result becomes the icon's On image.
            square.fill(background);
            {
                QPainter painter(&square);
                painter.drawPixmap(0, 0, rendered);
            }
            base.addPixmap(QPixmap::fromImage(square), QIcon::Normal, QIcon::On);
            return base;
        },
        icon.isNull());
}

void CvqRibbonControlUtilities::setMenuFont(QMenu* menu)
{
    if (!menu)
        return;
    QFont font = menu->font();
    font.setPointSizeF(kMenuFontPointSize);
    // Setting it again costs a font resolution each time.
    if (!menu->testAttribute(Qt::WA_SetFont) || menu->font() != font)
        menu->setFont(font);
}

void CvqRibbonControlUtilities::recalcMenuWidth(QMenu* menu, int extra)
{
    if (!menu)
        return;
    menu->adjustSize();
    // Only a menu wider than its minimum is widened, e.g. a width of 200 with extra 10 sets a
    // minimum of 210.
    if (menu->width() > menu->minimumWidth())
        menu->setMinimumWidth(menu->width() + extra);
}

void CvqRibbonControlUtilities::recalcMenuWidthWhenFirstShown(QMenu* menu, int extra)
{
    static const QString pendingName = QStringLiteral("quillmapMenuWidthPending");
    // A named direct child marks a pending recalculation, so repeated calls before the menu is
    // shown add only one connection.
    if (!menu || menu->findChild<QObject*>(pendingName, Qt::FindDirectChildrenOnly))
        return;
    auto* pending = new QObject(menu);
    pending->setObjectName(pendingName);
    QObject::connect(menu, &QMenu::aboutToShow, pending, [menu, pending, extra] {
        // Disconnecting and deleting the marker makes this run on the first show only; a later
        // call can arm it again.
        QObject::disconnect(menu, &QMenu::aboutToShow, pending, nullptr);
        pending->deleteLater();
        recalcMenuWidth(menu, extra);
    });
}

QWidgetAction* CvqRibbonControlUtilities::firstWidgetAction(QMenu* menu)
{
    if (!menu || menu->actions().isEmpty())
        return nullptr;
    // Null when the first action is not a widget action, even if later ones are.
    return qobject_cast<QWidgetAction*>(menu->actions().first());
}

bool CvqRibbonControlUtilities::widenOnce(QWidget* widget, int extra)
{
    static const char* const widenedProperty = "quillmapWidened";
    // A dynamic property records the widening, so each widget grows at most once, and false
    // reports that it already did.
    if (!widget || widget->property(widenedProperty).toBool())
        return false;
    widget->setProperty(widenedProperty, true);
    // E.g. a width of 120 with extra 30 gives a minimum of 150.
    widget->setMinimumWidth(widget->width() + extra);
    return true;
}

} // namespace Quillmap
