/*
 * Provides localised strings from the ribbon bundle and switches ribbon controls between light and
 * dark icons. Each control carries two dynamic properties: the icon for the other appearance, and
 * the mode it shows (0 not yet switched, 1 light, 2 dark). checkAppearenceModeLightData sets both
 * at build time. changeIconAppearenceForObject exchanges the shown icon with the stored one
 * whenever the mode differs, so the property keeps the icon not shown. changeStyleOfSeparator
 * restyles heading separators from the style's own mode, apart from that property.
 */
#include "OvqRibbonControlUtilities.h"

#include "CvqImageAction.h"
#include "CvqRibbonControlUtilities.h"
#include "QtitanRibbonStyleEx.h"
#include "RibbonBundle.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/appearance.h>
#include <cocoa/bundle.h>

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QWidgetAction>

namespace {

// The two styles differ only in background and text colour.
const QString kLightSeparatorStyle = QStringLiteral(
    "padding-left: 7px; margin-right: 1px; padding-top: 3px; padding-bottom: 5px; font-weight: bold; "
    "background: #FFDDDDDD; color: black;");
const QString kDarkSeparatorStyle = QStringLiteral(
    "padding-left: 7px; margin-right: 1px; padding-top: 3px; padding-bottom: 5px; font-weight: bold; "
    "background: #FF404040; color: white;");

// Checkable entries whose icons get a checked-state image when switched.
bool getsCheckedStateImage(const QString& identifier)
{
    // The list is built on the first call and looked up by exact string match.
    static const QStringList identifiers = {
        QStringLiteral("ID_RELATIONSHIP_LINE_BEZIER"), QStringLiteral("ID_RELATIONSHIP_LINE_STRAIGHT"),
        QStringLiteral("ID_RELATIONSHIP_LINE_CURVED"), QStringLiteral("ID_RELATIONSHIP_LINE_ANGLED"),
        QStringLiteral("ID_RELATIONSHIP_LINE_RIGHT_ANGLE"), QString::fromLatin1(ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT),
        QString::fromLatin1(ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER),
        QString::fromLatin1(ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT),
    };
    return identifiers.contains(identifier);
}

QIcon storedIcon(const QObject* object)
{
    const QVariant stored = object->property(CRibbonControlHelper::propertyKeyIconForAppearance);
    // The stored value is either a QPixmap (from imageKey) or a QIcon. A pixmap is wrapped, so
    // callers always get a QIcon, and a missing property gives a null icon.
    if (stored.metaType().id() == QMetaType::QPixmap)
        return QIcon(stored.value<QPixmap>());
    return stored.value<QIcon>();
}

} // namespace

QString OvqRibbonControlUtilities::localizedNSStringWithId(const QString& identifier)
{
    // Null and empty differ here: a null identifier gives "", while an empty one still goes to the
    // bundle.
    if (identifier.isNull())
        return QStringLiteral("");
    cocoa::Bundle* bundle = Quillmap::ribbonBundle();
    // Without a bundle the identifier itself is returned.
    return bundle ? bundle->localizedString(identifier, QStringLiteral("")) : identifier;
}

QString OvqRibbonControlUtilities::localizedStringWithId(const QString& identifier)
{
    return localizedNSStringWithId(identifier);
}

int OvqRibbonControlUtilities::appearanceMode()
{
    // Any appearance other than dark counts as light (1).
    return cocoa::effectiveAppearance() == cocoa::AppearanceDark ? 2 : 1;
}

bool OvqRibbonControlUtilities::isAppearanceModeDark()
{
    return appearanceMode() == 2;
}

void OvqRibbonControlUtilities::changeIconAppearenceForObject(QObject* object)
{
    if (!object)
        return;
    const QVariant mode = object->property(CRibbonControlHelper::propertyKeyModeData);
    // Objects that never got a mode property are left alone.
    if (!mode.isValid())
        return;
    const int old = mode.toInt();
    const int now = appearanceMode();
    // Calling again with no appearance change does nothing, so each change swaps once.
    if (old == now)
        return;
    const QIcon stored = storedIcon(object);
    // Controls are built with their dark icon: a first switch into the dark
    // appearance has nothing to exchange.
    const bool swap = !(old == 0 && now == 2);

    if (auto* imageAction = qobject_cast<Quillmap::CvqImageAction*>(object)) {
        // An image action swaps even when the stored icon is null. Menus and actions skip a null
        // stored icon, but still record the new mode below.
        if (swap) {
            const QIcon former = imageAction->image();
            imageAction->setImage(stored);
            imageAction->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, former);
        }
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        if (!stored.isNull()) {
            const QIcon current = menu->icon();
            menu->setIcon(swap ? stored : current);
            menu->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, swap ? current : stored);
        }
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        if (!stored.isNull()) {
            const QIcon current = action->icon();
            QIcon next = swap ? stored : current;
            action->setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, swap ? current : stored);
            // The checked-state image goes onto the icon being shown, so each switch adds it to
            // the newly shown icon.
            if (action->isCheckable()
                && getsCheckedStateImage(action->property(CRibbonControlHelper::propertyKeyIdentifier).toString()))
                Quillmap::CvqRibbonControlUtilities::setCheckableStateForIcon(next);
            action->setIcon(next);
        }
    }
    // The mode is recorded for every object, including ones none of the casts above match.
    object->setProperty(CRibbonControlHelper::propertyKeyModeData, now);
}

void OvqRibbonControlUtilities::changeStyleOfSeparator(QObject* object)
{
    auto* action = qobject_cast<QWidgetAction*>(object);
    // Only widget actions tagged with SEPARATOR_1_VALUE are treated as headings with a label.
    if (!action || action->property(CRibbonControlHelper::propertyKeyIdentifier).toString() != SEPARATOR_1_VALUE)
        return;
    auto* label = qobject_cast<QLabel*>(action->defaultWidget());
    if (!label)
        return;
    // This reads the style's mode rather than appearanceMode(); without a style the light look is
    // used.
    const bool dark = qtRibbonStyle && qtRibbonStyle->getAppearanceMode() == Quillmap::QtitanRibbonStyleEx::Dark;
    label->setStyleSheet(dark ? kDarkSeparatorStyle : kLightSeparatorStyle);
    // A style sheet set again on a polished label resolves its font against
    // the application's instead of the menu's: the heading would shrink from
    // the menu's size to the default at the second switch. It keeps its menu's.
    if (auto* menu = qobject_cast<QMenu*>(label->parentWidget() ? label->parentWidget() : action->parent()))
        label->setFont(menu->font());
}
