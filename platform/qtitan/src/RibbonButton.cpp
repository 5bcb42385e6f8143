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

QSize RibbonButton::sizeHintForStyle(Qt::ToolButtonStyle style) const
{
    const bool hasMenu = menu() || (defaultAction() && defaultAction()->menu());
    const bool split = popupMode() == QToolButton::MenuButtonPopup;
    const bool hasIcon = !icon().isNull();
    const QString label = text();
    const QFont f = font();
    Measured& m = m_measured[style == Qt::ToolButtonTextUnderIcon ? 0 : 1];
    if (!m.valid || m.style != style || m.icon != hasIcon || m.menu != hasMenu || m.split != split
        || m.text != label || m.font != f) {
        ++m_measureCount;
        m.valid = true;
        m.style = style;
        m.text = label;
        m.font = f;
        m.icon = hasIcon;
        m.menu = hasMenu;
        m.split = split;
        m.size = detail::ribbonButtonSize(detail::toolButtonOption(this, style), fontMetrics());
    }
    return m.size.expandedTo(QSize(minimumWidth(), 0));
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

void RibbonButton::actionEvent(QActionEvent* event)
{
    // QToolButton asks for a new layout itself whenever the text or icon of
    // its action is set again; whether the size really changed is decided by
    // the control around the button (an enabled or checked change leaves it).
    const bool changed = event->type() == QEvent::ActionChanged;
    const QSize before = changed ? sizeHint() : QSize();
    QToolButton::actionEvent(event);
    // A new menu on the action changes the size without QToolButton noticing.
    if (changed && sizeHint() != before)
        updateGeometry();
}

} // namespace Qtitan
