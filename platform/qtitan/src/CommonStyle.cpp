/*
 * A proxy style, over Fusion or a given base style, that draws the kit's own elements. The gallery
 * item element and the tool buttons of RibbonButton widgets go to the shared ribbon painter
 * routines. Every other request passes to the base style unchanged.
 */
#include "qtitan/CommonStyle.h"

#include "qtitan/RibbonButton.h"
#include "qtitan/StyleOptionGalleryItem.h"
#include "ribbonpainter.h"

#include <QStyleFactory>
#include <QStyleOptionToolButton>

namespace Qtitan {

CommonStyle::CommonStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

CommonStyle::CommonStyle(QStyle* baseStyle) : QProxyStyle(baseStyle)
{
}

CommonStyle::~CommonStyle() = default;

void CommonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CommonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    // CE_RibbonGalleryItem is a kit value outside Qt's enum, hence the cast. An option of another
    // type draws nothing and does not fall through to the base style.
    if (element == ControlElement(CE_RibbonGalleryItem)) {
        if (const auto* item = qstyleoption_cast<const StyleOptionGalleryItem*>(option))
            detail::paintGalleryItem(painter, *item, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CommonStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    // Only RibbonButton widgets get ribbon painting; an option that is not a tool button option
    // falls through to the base style.
    if (control == CC_ToolButton && qobject_cast<const RibbonButton*>(widget)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            detail::paintRibbonButton(painter, *button, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect CommonStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return QProxyStyle::subElementRect(element, option, widget);
}

} // namespace Qtitan
