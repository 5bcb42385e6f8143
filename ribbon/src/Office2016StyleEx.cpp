/*
 * Each override handles a few cases, chosen by element, option type and widget, and hands
 * everything else to the kit's CommonStyle (sizes go to OfficeStyle). Push-button drawing,
 * rectangles and sizes go to m_baseStyle while that style still exists. Changed drawing works on a
 * copy of the option, so the caller's option is untouched. Labels, combo boxes and scroll bars
 * instead get their palettes set on the widget during painting, through setPaletteIfChanged.
 */
#include "Office2016StyleEx.h"

#include "CMenuComboBox.h"
#include "ribbondeck/CRibbonControlHelper.h"

#include <qtitan/RibbonButton.h>
#include <qtitan/StyleOptionGalleryItem.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace Quillmap {

namespace {

// The identifier property value by which drawComplexControl recognises the account button.
const QLatin1String kAccountButton("ID_RIBBON_BUTTON_ACCOUNT");

// The two overloads decide which control and sub-element requests subElementRect and drawControl
// send to the native style.
bool isPushButtonElement(QStyle::ControlElement element)
{
    return element == QStyle::CE_PushButton || element == QStyle::CE_PushButtonBevel
        || element == QStyle::CE_PushButtonLabel;
}

bool isPushButtonElement(QStyle::SubElement element)
{
    return element == QStyle::SE_PushButtonContents || element == QStyle::SE_PushButtonFocusRect
        || element == QStyle::SE_PushButtonLayoutItem;
}

// Widgets get palettes from here while they paint: only a real change is
// applied, so painting does not schedule itself again.
void setPaletteIfChanged(const QWidget* widget, const QPalette& palette)
{
    if (widget && widget->palette() != palette)
        const_cast<QWidget*>(widget)->setPalette(palette);
}

QPalette standardPaletteOfApplication()
{
    // The current style's standard palette, not the application palette; it is the base for
    // labels, combo boxes and scroll bars.
    return QApplication::style()->standardPalette();
}

// The icon as one pixmap of the largest available size lower than height;
// empty when none is.
QIcon iconFittingHeight(const QIcon& icon, int height)
{
    // best starts invalid. Width and height are maxima taken separately, so they can come from
    // different sizes. Example: 16×16, 24×24 and 32×32 with height 32 gives 24×24.
    QSize best;
    for (const QSize& size : icon.availableSizes(QIcon::Normal, QIcon::Off)) {
        if (size.height() >= height)
            continue;
        best.setWidth(std::max(best.width(), size.width()));
        best.setHeight(std::max(best.height(), size.height()));
    }
    // best stays invalid when the icon lists no sizes or every size reaches height.
    if (!best.isValid())
        return QIcon();
    return QIcon(icon.pixmap(best, QIcon::Normal, QIcon::Off));
}

} // namespace

Office2016StyleEx::Office2016StyleEx(QStyle* baseStyle)
    : m_baseStyle(baseStyle)
{
    // Ownership is taken only when the base style has no parent; a parented style stays with its
    // parent. The QPointer becomes null if it is deleted elsewhere.
    if (baseStyle && !baseStyle->parent())
        baseStyle->setParent(this);
}

Office2016StyleEx::~Office2016StyleEx() = default;

QStyle* Office2016StyleEx::nativeStyle() const
{
    return m_baseStyle;
}

void Office2016StyleEx::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    // Only tool-bar separators with both an option and a painter are drawn here.
    if (element != PE_IndicatorToolBarSeparator || !option || !painter) {
        Qtitan::CommonStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPen pen = painter->pen();
    // darker(114) divides the window colour's brightness by 1.14; the previous pen is restored
    // after drawing.
    painter->setPen(option->palette.brush(QPalette::Current, QPalette::Window).color().darker(114));
    const QRect r = option->rect;
    if (option->state & State_Horizontal) {
        const int x = (r.left() + r.right()) / 2;
        // A horizontal tool bar gets a vertical line through the middle, inset 3 px at each end.
        // Example: top 0 and bottom 23 give a line from 3 to 20.
        painter->drawLine(x, r.top() + 3, x, r.bottom() - 3);
    } else {
        const int y = (r.top() + r.bottom()) / 2;
        painter->drawLine(r.left() + 3, y, r.right() - 3, y);
    }
    painter->setPen(pen);
}

void Office2016StyleEx::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    // Focus frames are not drawn at all.
    if (element == CE_FocusFrame)
        return;
    if (isPushButtonElement(element) && m_baseStyle) {
        m_baseStyle->drawControl(element, option, painter, widget);
        return;
    }
    // Menu items with an icon are drawn from a copy whose icon is a single pixmap lower than
    // menuRect. When no size qualifies, the copy's icon is null and the item is drawn without one.
    if (option && option->type == QStyleOption::SO_MenuItem && option->version > 0) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); item && !item->icon.isNull()) {
            QStyleOptionMenuItem copy(*item);
            copy.icon = iconFittingHeight(item->icon, item->menuRect.height());
            Qtitan::CommonStyle::drawControl(element, &copy, painter, widget);
            return;
        }
    }
    // For disabled gallery items only the icon is painted, in disabled mode inside the rectangle
    // less its margins; the kit's drawing of the item is skipped.
    if (element == ControlElement(Qtitan::CommonStyle::CE_RibbonGalleryItem) && option
        && !(option->state & State_Enabled)) {
        if (const auto* item = qstyleoption_cast<const Qtitan::StyleOptionGalleryItem*>(option)) {
            const QRect area = item->rect.marginsRemoved(item->margins);
            item->icon.paint(painter, area, Qt::AlignCenter, QIcon::Disabled, QIcon::Off);
        }
        return;
    }
    // A label's foreground role gets the standard ButtonText colour in all three groups, set on
    // the label itself. The kit then draws as usual.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        QPalette palette = standardPaletteOfApplication();
        const QBrush text(palette.color(QPalette::Current, QPalette::ButtonText));
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setBrush(group, label->foregroundRole(), text);
        setPaletteIfChanged(label, palette);
    }
    Qtitan::CommonStyle::drawControl(element, option, painter, widget);
}

QRect Office2016StyleEx::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    if (isPushButtonElement(element) && m_baseStyle)
        return m_baseStyle->subElementRect(element, option, widget);
    return Qtitan::CommonStyle::subElementRect(element, option, widget);
}

void Office2016StyleEx::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                           QPainter* painter, const QWidget* widget) const
{
    // Without an option there is nothing to inspect, so the kit draws.
    if (!option) {
        Qtitan::CommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The account button is a RibbonButton whose identifier property matches kAccountButton. For
    // it, withAccountText makes ButtonText white in all groups; any other palette comes back
    // unchanged.
    const bool account = qobject_cast<const Qtitan::RibbonButton*>(widget)
        && widget->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == kAccountButton;
    const auto withAccountText = [account](QPalette palette) {
        if (account)
            for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                palette.setBrush(group, QPalette::ButtonText, QBrush(Qt::white));
        return palette;
    };

    if (option->version > 0 && widget && option->type == QStyleOption::SO_ToolButton) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton copy(*button);
            copy.palette = withAccountText(copy.palette);
            // Hover is dropped when the cursor is outside the widget at paint time, so a stale
            // MouseOver state draws no hover.
            if (!widget->rect().contains(widget->mapFromGlobal(QCursor::pos())))
                copy.state &= ~State_MouseOver;
            if (!copy.icon.isNull()) {
                // Example: a 20×40 rectangle and a 32×32 icon size give one 20×32 pixmap, so the
                // icon never exceeds either bound.
                const QSize size(std::min(copy.rect.width(), copy.iconSize.width()),
                                 std::min(copy.rect.height(), copy.iconSize.height()));
                copy.icon = QIcon(copy.icon.pixmap(size, QIcon::Normal, QIcon::Off));
            }
            Qtitan::CommonStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
    }
    if (option->version > 0 && widget && option->type == QStyleOption::SO_ComboBox) {
        const QPalette standard = standardPaletteOfApplication();
        // A disabled CMenuComboBox keeps its option palette except the disabled background, which
        // takes the standard colour. Every other combo box gets the whole standard palette. In
        // both cases drawing then continues below.
        if (!(option->state & State_Enabled) && qobject_cast<const CMenuComboBox*>(widget)) {
            QPalette palette = option->palette;
            palette.setBrush(QPalette::Disabled, widget->backgroundRole(),
                             QBrush(standard.color(QPalette::Disabled, widget->backgroundRole())));
            setPaletteIfChanged(widget, palette);
        } else {
            setPaletteIfChanged(widget, standard);
        }
    }
    // Scroll bars get the standard palette and are then drawn by the kit.
    if (control == CC_ScrollBar && widget)
        setPaletteIfChanged(widget, standardPaletteOfApplication());
    if (account) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton copy(*button);
            copy.palette = withAccountText(copy.palette);
            Qtitan::CommonStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
    }
    Qtitan::CommonStyle::drawComplexControl(control, option, painter, widget);
}

QSize Office2016StyleEx::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                          const QWidget* widget) const
{
    // Push-button sizes come from the native style; every other type comes from OfficeStyle rather
    // than CommonStyle.
    if (type == CT_PushButton && m_baseStyle)
        return m_baseStyle->sizeFromContents(type, option, contentsSize, widget);
    return Qtitan::OfficeStyle::sizeFromContents(type, option, contentsSize, widget);
}

} // namespace Quillmap
