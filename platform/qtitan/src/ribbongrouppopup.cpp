/*
 * Provides the large button that stands for a group reduced to its popup size, and the frameless
 * popup that shows that group's controls. The popup sizes itself from the group's GroupPopup
 * layout and its caption. It places those controls that are its children and shown, and opens
 * under the group without passing the screen's right edge. It paints its own fill, border and
 * caption.
 */
#include "ribbongrouppopup.h"

#include "qtitan/RibbonControl.h"
#include "qtitan/RibbonGroup.h"
#include "ribboncolors.h"
#include "ribbonmeasure.h"
#include "ribbonmetrics.h"
#include "ribbonpainter.h"

#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>

namespace Qtitan::detail {

using M = RibbonMetrics;
using Def = RibbonControlSizeDefinition;

RibbonGroupButton::RibbonGroupButton(QWidget* parent) : RibbonButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QSize RibbonGroupButton::sizeHint() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Measured with the shared ribbon button arithmetic, so its size follows the large-button
    // rules.
    return ribbonButtonSize(option, fontMetrics());
}

void RibbonGroupButton::initStyleOption(QStyleOptionToolButton* option) const
{
    RibbonButton::initStyleOption(option);
    option->toolButtonStyle = toolButtonStyle();
    option->features |= QStyleOptionToolButton::HasMenu; // it opens the group
}

RibbonGroupPopup::RibbonGroupPopup(RibbonGroup* group)
    : QWidget(group, Qt::Popup | Qt::FramelessWindowHint), m_group(group)
{
}

QSize RibbonGroupPopup::sizeHint() const
{
    const int content = groupControlsLayout(m_group, Def::GroupPopup).width;
    const int caption = QFontMetrics(m_group->titleFont()).horizontalAdvance(m_group->title());
    // The 2 is one border pixel on each side. Example: content 80, caption 60: 80 + 8 + 2 = 90
    // wide.
    return QSize(std::max(content, caption) + 2 * M::groupMarginSide + 2, M::groupHeight + 2);
}

void RibbonGroupPopup::popup()
{
    resize(sizeHint());
    const ControlsLayout layout = groupControlsLayout(m_group, Def::GroupPopup);
    // Centres the controls when the caption makes the popup wider than they are. Example: width
    // 100, layout 60: (100 - 2 - 60) / 2 - 4 = 15.
    const int offset = std::max(0, (width() - 2 - layout.width) / 2 - M::groupMarginSide);
    for (int i = 0; i < m_group->controlCount(); ++i) {
        RibbonControl* control = m_group->controlByIndex(i);
        // Only controls already moved into this popup are placed; the layout's rects share the
        // group's control indexes.
        if (control && control->parentWidget() == this && !control->isHidden())
            control->setGeometry(layout.rects[i].translated(1 + M::groupMarginSide + offset, 1 + M::groupMarginTop));
    }
    QPoint at = m_group->mapToGlobal(QPoint(0, m_group->height()));
    if (const QScreen* screen = m_group->screen()) {
        const QRect area = screen->availableGeometry();
        // Only the right edge is pulled back on screen; the left edge is not clamped.
        at.setX(std::min(at.x(), area.right() - width()));
    }
    move(at);
    show();
}

void RibbonGroupPopup::paintEvent(QPaintEvent*)
{
    const RibbonColors& c = colorsFor(this);
    QPainter p(this);
    p.fillRect(rect(), c.page);
    p.setPen(c.popupBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect caption(1, height() - 1 - M::groupCaptionHeight - 1, width() - 2, M::groupCaptionHeight);
    p.setFont(m_group->titleFont());
    p.setPen(c.captionText);
    p.drawText(caption, Qt::AlignCenter, m_group->title());
}

} // namespace Qtitan::detail
