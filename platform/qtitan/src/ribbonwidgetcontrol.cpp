#include "ribbonwidgetcontrol.h"

#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonGroup.h"
#include "ribbonmetrics.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>

namespace Qtitan::detail {

using Def = RibbonControlSizeDefinition;

RibbonWidgetControl::RibbonWidgetControl(RibbonGroup* group, QWidget* content) : RibbonControl(group)
{
    if (auto* button = qobject_cast<RibbonButton*>(content))
        setImageSizes(button->toolButtonStyle());
    adopt(content);
}

RibbonWidgetControl::RibbonWidgetControl(RibbonGroup* group, Qt::ToolButtonStyle style,
                                         QToolButton::ToolButtonPopupMode mode)
    : RibbonControl(group), m_pending(true), m_spec{style, mode}
{
    setImageSizes(style);
    sizeChanged(Def::GroupLarge);
}

RibbonWidgetControl::~RibbonWidgetControl() = default;

void RibbonWidgetControl::setImageSizes(Qt::ToolButtonStyle style)
{
    // A button asked for large shows large while its group has room and
    // small once the group is reduced; other buttons stay small.
    const bool large = style == Qt::ToolButtonTextUnderIcon;
    m_switchesStyle = large || style == Qt::ToolButtonTextBesideIcon;
    sizeDefinition(Def::GroupLarge)->setImageSize(large ? Def::ImageLarge : Def::ImageSmall);
    sizeDefinition(Def::GroupMedium)->setImageSize(large ? Def::ImageLarge : Def::ImageSmall);
    sizeDefinition(Def::GroupSmall)->setImageSize(Def::ImageSmall);
    // The popup of a group reduced to one button shows it as it was.
    sizeDefinition(Def::GroupPopup)->setImageSize(large ? Def::ImageLarge : Def::ImageSmall);
}

void RibbonWidgetControl::adopt(QWidget* content)
{
    m_content = content;
    content->setParent(this);
    content->show();
    sizeChanged(currentSize());
    takeHintChange(); // the group measures what it has from here on
}

QWidget* RibbonWidgetControl::contentWidget() const
{
    if (m_pending) {
        auto* self = const_cast<RibbonWidgetControl*>(this);
        self->m_pending = false;
        self->m_madeLate = true;
        auto* button = new RibbonButton;
        button->setToolButtonStyle(m_spec.style);
        if (QAction* action = defaultAction())
            button->setDefaultAction(action);
        // The mode given when the action was added, as a button made then
        // would have kept it.
        button->setPopupMode(m_spec.mode);
        self->adopt(button);
        self->fitContent();
    }
    return m_content;
}

QWidget* RibbonWidgetControl::existingContent() const
{
    return m_content;
}

QSize RibbonWidgetControl::sizeHint() const
{
    QWidget* content = contentWidget();
    if (!content)
        return QSize(0, 0);
    QSize hint = content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
    if (!qobject_cast<RibbonButton*>(content) && hint.height() <= RibbonMetrics::rowHeight)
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

void RibbonWidgetControl::applyImageSize(Def::ControlImageSize size)
{
    auto* button = qobject_cast<RibbonButton*>(m_content);
    // Only buttons made large switch; icon-only or text-only ones keep their style.
    if (!button || size == Def::ImageNone || !m_switchesStyle)
        return;
    const Qt::ToolButtonStyle style =
        size == Def::ImageLarge ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
    if (button->toolButtonStyle() != style) {
        button->setToolButtonStyle(style);
        updateGeometry();
    }
}

void RibbonWidgetControl::resizeEvent(QResizeEvent*)
{
    fitContent();
}

void RibbonWidgetControl::fitContent()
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
    // A button still to come has not been measured: nothing changed for the group.
    if (!m_content)
        return false;
    // A button tells from what its size depends on, without measuring text.
    if (auto* button = qobject_cast<RibbonButton*>(m_content))
        return button->takeSizeInputsChange();
    const QSize hint = sizeHint();
    if (hint == m_seenHint)
        return false;
    m_seenHint = hint;
    return true;
}

void RibbonWidgetControl::forwardActionChange(QActionEvent* event)
{
    if (m_madeLate && m_content && event->action() == defaultAction())
        QCoreApplication::sendEvent(m_content, event);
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
