/*
 * Measures ribbon controls and groups at any group size without changing the widgets. It asks each
 * control for its hint at that size, lays the shown controls out with layoutControls, and maps the
 * rects back to the group's control indexes. groupWidthAt adds margins, caption and separator, or
 * measures the single large button at the popup size. pageCanBeSeen tells whether a page is shown
 * and current on its bar.
 */
#include "ribbonmeasure.h"

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonColumnBreakControl.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "ribbonmetrics.h"
#include "ribbonpainter.h"
#include "ribbonwidgetcontrol.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

namespace Qtitan::detail {

using Def = RibbonControlSizeDefinition;
using M = RibbonMetrics;

// Copies the button's state but takes the given style, so a button can be measured as a style it
// does not have; features and subControls are reset before the menu flags are added.
QStyleOptionToolButton toolButtonOption(const QToolButton* button, Qt::ToolButtonStyle style)
{
    QStyleOptionToolButton o;
    o.initFrom(button);
    o.text = button->text();
    o.icon = button->icon();
    o.iconSize = button->iconSize();
    o.toolButtonStyle = style;
    o.subControls = QStyle::SC_ToolButton;
    o.features = QStyleOptionToolButton::None;
    o.font = button->font();
    if (button->popupMode() == QToolButton::MenuButtonPopup) {
        o.subControls |= QStyle::SC_ToolButtonMenu;
        o.features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    // A menu set on the button and a menu carried by its default action both count.
    if (button->menu() || (button->defaultAction() && button->defaultAction()->menu()))
        o.features |= QStyleOptionToolButton::HasMenu;
    if (button->isDown())
        o.state |= QStyle::State_Sunken;
    if (button->isChecked())
        o.state |= QStyle::State_On;
    if (button->autoRaise())
        o.state |= QStyle::State_AutoRaise;
    return o;
}

QSize controlHintAt(const RibbonControl* control, Def::GroupSize size)
{
    // Only a wrapped RibbonButton that shows text with its icon is remeasured. A large image gives
    // text under the icon, any other image text beside it. Other controls, icon-only or text-only
    // buttons and sizes without an image use the control's own sizeHintAt.
    if (auto* wc = qobject_cast<const RibbonWidgetControl*>(control)) {
        auto* button = qobject_cast<const RibbonButton*>(wc->contentWidget());
        const Def::ControlImageSize image = control->sizeDefinition(size)->imageSize();
        const auto current = button ? button->toolButtonStyle() : Qt::ToolButtonIconOnly;
        if (button && image != Def::ImageNone
            && (current == Qt::ToolButtonTextUnderIcon || current == Qt::ToolButtonTextBesideIcon)) {
            const auto style = image == Def::ImageLarge ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
            // A minimum width given to the button (say, to fit either of two
            // texts) holds at every size.
            return button->sizeHintForStyle(style);
        }
    }
    return control->sizeHintAt(size);
}

namespace {

bool isShown(const RibbonControl* control)
{
    return !control->isHidden();
}

} // namespace

ControlsLayout groupControlsLayout(const RibbonGroup* group, Def::GroupSize size)
{
    QList<ControlSlot> items;
    for (int i = 0; i < group->controlCount(); ++i) {
        const RibbonControl* control = group->controlByIndex(i);
        if (!isShown(control)) {
            // Hidden controls keep a zero placeholder, so items stays indexed like the group's
            // controls.
            items.append(ControlSlot{QSize(0, 0), false, false});
            continue;
        }
        ControlSlot item;
        item.hint = controlHintAt(control, size);
        item.columnBreak = qobject_cast<const RibbonColumnBreakControl*>(control) != nullptr;
        // Anything taller than one row takes a column of its own.
        item.tall = !item.columnBreak && item.hint.height() > M::rowHeight;
        items.append(item);
    }
    // Hidden controls take no room: lay out the shown ones only.
    QList<ControlSlot> shown;
    // index[k] is the group index of the k-th shown control.
    QList<int> index;
    for (int i = 0; i < items.size(); ++i) {
        if (isShown(group->controlByIndex(i))) {
            index.append(i);
            shown.append(items[i]);
        }
    }
    const ControlsLayout compact =
        layoutControls(shown, M::groupContentHeight, M::rowHeight, M::rowsPerColumn, group->controlsSpacing());
    ControlsLayout result;
    // Hidden controls are left with empty rects at their indexes.
    result.rects.resize(items.size());
    for (int k = 0; k < index.size(); ++k)
        result.rects[index[k]] = compact.rects[k];
    result.width = compact.width;
    return result;
}

int groupWidthAt(const RibbonGroup* group, Def::GroupSize size)
{
    if (size == Def::GroupPopup) {
        // One large button with the title and an arrow stands for the group.
        QStyleOptionToolButton option;
        option.text = group->title();
        option.icon = group->icon();
        option.toolButtonStyle = Qt::ToolButtonTextUnderIcon;
        option.features = QStyleOptionToolButton::HasMenu;
        // At the popup size the group's title is the button's text, so no separate caption width
        // is measured.
        return ribbonButtonSize(option, QFontMetrics(group->font())).width() + 2 * M::groupMarginSide
               + M::groupSeparatorWidth;
    }
    const int content = groupControlsLayout(group, size).width;
    const QFontMetrics fm(group->titleFont());
    const int caption = fm.horizontalAdvance(group->title()) + 2 * M::groupMarginSide;
    // A long caption can widen the group beyond its controls. Example: content 60, caption text
    // 90: max(68, 98) + 1 = 99.
    return std::max(content + 2 * M::groupMarginSide, caption) + M::groupSeparatorWidth;
}

bool pageCanBeSeen(const RibbonPage* page)
{
    if (!page->isVisible() || page->width() <= 0)
        return false;
    const RibbonBar* bar = page->ribbonBar();
    // A page without a bar counts as seen; otherwise only the bar's current page is.
    return !bar || bar->currentPage() == page;
}

} // namespace Qtitan::detail
