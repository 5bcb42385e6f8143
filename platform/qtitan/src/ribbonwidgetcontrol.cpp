#include "ribbonwidgetcontrol.h"

#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonGroup.h"
#include "ribbonmetrics.h"

#include <QEvent>

namespace Qtitan::detail {

RibbonWidgetControl::RibbonWidgetControl(RibbonGroup* group, QWidget* content)
    : RibbonControl(group), m_content(content)
{
    content->setParent(this);
    content->show();
    using Def = RibbonControlSizeDefinition;
    if (auto* button = qobject_cast<RibbonButton*>(content)) {
        // A button asked for large shows large while its group has room and
        // small once the group is reduced; other buttons stay small.
        const bool large = button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
        m_switchesStyle = large || button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        sizeDefinition(Def::GroupLarge)->setImageSize(large ? Def::ImageLarge : Def::ImageSmall);
        sizeDefinition(Def::GroupMedium)->setImageSize(large ? Def::ImageLarge : Def::ImageSmall);
        sizeDefinition(Def::GroupSmall)->setImageSize(Def::ImageSmall);
        // The popup of a group reduced to one button shows it as it was.
        sizeDefinition(Def::GroupPopup)->setImageSize(large ? Def::ImageLarge : Def::ImageSmall);
    }
    sizeChanged(Def::GroupLarge);
    takeHintChange(); // the group measures what it has from here on
}

RibbonWidgetControl::~RibbonWidgetControl() = default;

QWidget* RibbonWidgetControl::contentWidget() const
{
    return m_content;
}

QSize RibbonWidgetControl::sizeHint() const
{
    if (!m_content)
        return QSize(0, 0);
    QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
    if (!qobject_cast<RibbonButton*>(m_content) && hint.height() <= RibbonMetrics::rowHeight)
        hint.setHeight(RibbonMetrics::rowHeight);
    return hint;
}

QSize RibbonWidgetControl::minimumSizeHint() const
{
    return sizeHint();
}

bool RibbonWidgetControl::isTall() const
{
    return sizeHint().height() > RibbonMetrics::rowHeight;
}

void RibbonWidgetControl::applyImageSize(RibbonControlSizeDefinition::ControlImageSize size)
{
    auto* button = qobject_cast<RibbonButton*>(m_content);
    // Only buttons made large switch; icon-only or text-only ones keep their style.
    if (!button || size == RibbonControlSizeDefinition::ImageNone || !m_switchesStyle)
        return;
    const Qt::ToolButtonStyle style =
        size == RibbonControlSizeDefinition::ImageLarge ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
    if (button->toolButtonStyle() != style) {
        button->setToolButtonStyle(style);
        updateGeometry();
    }
}

void RibbonWidgetControl::resizeEvent(QResizeEvent*)
{
    if (!m_content)
        return;
    // Widgets that do not want a full row keep their height, centred.
    QSize s = size();
    const QSize hint = m_content->sizeHint();
    if (!qobject_cast<RibbonButton*>(m_content) && hint.height() < s.height())
        s.setHeight(std::max(hint.height(), m_content->minimumHeight()));
    m_content->setGeometry(0, (height() - s.height()) / 2, s.width(), s.height());
}

bool RibbonWidgetControl::takeHintChange()
{
    // A button tells from what its size depends on, without measuring text.
    if (auto* button = qobject_cast<RibbonButton*>(m_content))
        return button->takeSizeInputsChange();
    const QSize hint = sizeHint();
    if (hint == m_seenHint)
        return false;
    m_seenHint = hint;
    return true;
}

bool RibbonWidgetControl::event(QEvent* event)
{
    // The content may want another size (text, icon, minimum size). Widgets
    // ask again for every text or icon they are given, changed or not: only
    // a real change of size lays the group out again.
    if (event->type() == QEvent::LayoutRequest) {
        if (takeHintChange()) {
            updateGeometry();
            if (RibbonGroup* group = parentGroup(); group && parentWidget() == group)
                group->updateLayout();
        }
        return true;
    }
    return RibbonControl::event(event);
}

} // namespace Qtitan::detail
