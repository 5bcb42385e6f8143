#include "qtitan/RibbonButton.h"

#include "qtitan/ToolTip.h"
#include "ribbonmeasure.h"
#include "ribbonpainter.h"

#include <QActionEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace Qtitan {

RibbonButton::RibbonButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

RibbonButton::~RibbonButton() = default;

bool RibbonButton::isLarge() const
{
    return toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

QSize RibbonButton::sizeHint() const
{
    return sizeHintForStyle(toolButtonStyle());
}

RibbonButton::SizeInputs RibbonButton::sizeInputs() const
{
    SizeInputs in;
    in.text = text();
    in.font = font();
    in.icon = !icon().isNull();
    in.menu = menu() || (defaultAction() && defaultAction()->menu());
    in.split = popupMode() == QToolButton::MenuButtonPopup;
    in.minimumWidth = minimumWidth();
    return in;
}

QSize RibbonButton::sizeHintForStyle(Qt::ToolButtonStyle style) const
{
    SizeInputs in = sizeInputs();
    const int minimum = in.minimumWidth;
    in.minimumWidth = 0; // applied below, not measured
    Measured& m = m_measured[style == Qt::ToolButtonTextUnderIcon ? 0 : 1];
    if (!m.valid || m.style != style || !(m.inputs == in)) {
        ++m_measureCount;
        m.valid = true;
        m.style = style;
        m.inputs = std::move(in);
        m.size = detail::ribbonButtonSize(detail::toolButtonOption(this, style), fontMetrics());
    }
    return m.size.expandedTo(QSize(minimum, 0));
}

bool RibbonButton::takeSizeInputsChange()
{
    SizeInputs in = sizeInputs();
    if (in == m_seenInputs)
        return false;
    m_seenInputs = std::move(in);
    return true;
}

int RibbonButton::measureCount() const
{
    return m_measureCount;
}

QSize RibbonButton::minimumSizeHint() const
{
    return sizeHint();
}

QRect RibbonButton::menuPartRect() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    return detail::ribbonButtonMenuRect(option);
}

bool RibbonButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString title = detail::stripMnemonic(text());
        QString tip = toolTip();
        if (tip == text() || detail::stripMnemonic(tip) == title)
            tip.clear();
        if (title.isEmpty() && tip.isEmpty())
            return true;
        ToolTip::showToolTip(help->globalPos(), title.isEmpty() ? tip : title, title.isEmpty() ? QString() : tip,
                             icon(), this);
        return true;
    }
    return QToolButton::event(event);
}

void RibbonButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // QToolButton shows a button without an icon as text only; a ribbon
    // button keeps its shape (large or small) with or without one.
    option.toolButtonStyle = toolButtonStyle();
    if (isDown() && popupMode() == QToolButton::MenuButtonPopup && menu() && menu()->isVisible())
        option.activeSubControls |= QStyle::SC_ToolButtonMenu;
    // The kit's styles draw ribbon buttons themselves; any other style would
    // draw a desktop tool button, so the ribbon look is drawn directly then.
    if (style()->inherits("Qtitan::CommonStyle"))
        p.drawComplexControl(QStyle::CC_ToolButton, option);
    else
        detail::paintRibbonButton(&p, option, this);
}

void RibbonButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && popupMode() == QToolButton::MenuButtonPopup) {
        if (menuPartRect().contains(event->position().toPoint())) {
            if (menu() || (defaultAction() && defaultAction()->menu()))
                showMenu();
            return;
        }
        // The rest of a split button is an ordinary button.
        QAbstractButton::mousePressEvent(event);
        return;
    }
    QToolButton::mousePressEvent(event);
}

RibbonButton::ActionLook RibbonButton::lookOf(const QAction* action)
{
    return {action->text(),      action->iconText(),  action->icon().cacheKey(),
            action->toolTip(),   action->statusTip(), action->whatsThis(),
            action->menu(),      action->isCheckable(), action->font()};
}

void RibbonButton::actionEvent(QActionEvent* event)
{
    QAction* action = event->action();
    // The host sets the state of every command at each update. QToolButton
    // would take text, icon and tips again for each (and ask for a new
    // layout); when only the state changed, only the state is taken.
    if (event->type() == QEvent::ActionChanged && action == defaultAction() && m_look && *m_look == lookOf(action)) {
        setChecked(action->isChecked());
        setEnabled(action->isEnabled());
        return;
    }
    // QToolButton asks for a new layout itself whenever the text or icon of
    // its action is set again; whether the size really changed is decided by
    // the control around the button (an enabled or checked change leaves it),
    // without measuring anything here.
    QToolButton::actionEvent(event);
    if (action == defaultAction() && event->type() != QEvent::ActionRemoved)
        m_look = lookOf(action);
    // A new menu on the action changes the size without QToolButton noticing.
    const bool hasMenu = defaultAction() && defaultAction()->menu();
    if (event->type() == QEvent::ActionChanged && hasMenu != m_seenMenu) {
        m_seenMenu = hasMenu;
        updateGeometry();
    }
}

} // namespace Qtitan
