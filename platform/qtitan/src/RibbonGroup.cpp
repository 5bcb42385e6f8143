#include "qtitan/RibbonGroup.h"

#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonControl.h"
#include "qtitan/RibbonPage.h"
#include "ribboncolors.h"
#include "ribbongrouppopup.h"
#include "ribbonmeasure.h"
#include "ribbonmetrics.h"
#include "ribbonwidgetcontrol.h"

#include <QActionEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QPointer>
#include <QWidgetAction>

#include <utility>

namespace Qtitan {

using M = detail::RibbonMetrics;
using Def = RibbonControlSizeDefinition;

struct RibbonGroup::Private {
    QString title;
    QFont titleFont;
    bool titleFontSet = false;
    QIcon icon;
    QList<QPointer<RibbonControl>> controls;
    Qt::Alignment alignment = Qt::AlignLeft;
    int spacing = M::defaultControlsSpacing;
    Def::GroupSize size = Def::GroupLarge;
    bool creatingAction = false; // addAction builds its own control
    bool inLayout = false;
    // Width at each size with what it was computed from: the controls'
    // sizes (an invalid size for a hidden control), the title and its font.
    struct Measured {
        bool valid = false;
        QList<QSize> hints;
        QString title;
        QFont font;
        bool icon = false;
        int spacing = 0;
        int width = 0;
    };
    mutable Measured measured[4];
    mutable int measures = 0; // widths computed afresh

    // Qt asks for a layout whenever a child is shown or wants another size;
    // only a change of what the group measures moves anything.
    bool sizesChanged(const RibbonGroup* q) const
    {
        const int before = measures;
        for (Def::GroupSize size : {Def::GroupLarge, Def::GroupSmall, Def::GroupPopup})
            q->widthAtSize(size);
        return measures != before;
    }
    detail::RibbonGroupButton* collapsedButton = nullptr; // stands for the group at its smallest
    detail::RibbonGroupPopup* popup = nullptr;          // holds the controls meanwhile

    bool collapsed() const { return size == Def::GroupPopup; }
    QWidget* host(RibbonGroup* q) const { return collapsed() && popup ? static_cast<QWidget*>(popup) : q; }

    // The controls move between the group and its popup; an action hidden by
    // its owner keeps its control hidden wherever it is.
    void moveControlsTo(QWidget* host)
    {
        prune();
        for (const auto& control : controls) {
            if (control->parentWidget() == host)
                continue;
            control->setParent(host);
            QAction* action = control->defaultAction();
            control->setVisible(!action || action->isVisible());
        }
    }

    void setCollapsed(RibbonGroup* q, bool on)
    {
        if (on && !collapsedButton) {
            collapsedButton = new detail::RibbonGroupButton(q);
            popup = new detail::RibbonGroupPopup(q);
            QObject::connect(collapsedButton, &QToolButton::clicked, popup, &detail::RibbonGroupPopup::popup);
        }
        if (!collapsedButton)
            return;
        if (on) {
            collapsedButton->setText(title);
            collapsedButton->setIcon(icon.isNull() ? q->style()->standardIcon(QStyle::SP_FileDialogDetailedView) : icon);
        } else {
            popup->hide();
        }
        moveControlsTo(on ? static_cast<QWidget*>(popup) : q);
        collapsedButton->setVisible(on);
    }

    void prune()
    {
        controls.removeAll(nullptr);
    }

    // Showing a control never sized measures it (QWidget::adjustSize), which
    // makes a button still to come. On a page that cannot be seen the
    // control waits unsized: the page's layout sizes it once on view.
    static void showControl(RibbonGroup* q, RibbonControl* control, bool visible)
    {
        if (RibbonPage* page = q->ribbonPage(); page && !detail::pageCanBeSeen(page))
            control->setAttribute(Qt::WA_Resized);
        control->setVisible(visible);
    }

    // Appends a control made for action and adds the action to the group.
    void adopt(RibbonGroup* q, RibbonControl* control, QAction* action)
    {
        control->setDefaultAction(action);
        controls.append(control);
        control->setParent(host(q));
        control->sizeChanged(size);
        showControl(q, control, true);
        creatingAction = true;
        q->QWidget::addAction(action);
        creatingAction = false;
        changed(q);
    }

    // Something that decides the layout changed. On a page, the page places
    // the group at its next layout; a group on its own places its controls now.
    void changed(RibbonGroup* q)
    {
        if (inLayout)
            return;
        if (RibbonPage* page = q->ribbonPage())
            page->invalidateLayout();
        else
            q->updateLayout();
    }

    // Puts the controls where the layout of the current size says, aligned
    // inside the group's width.
    void place(RibbonGroup* q)
    {
        prune();
        if (collapsed()) {
            const QSize hint = collapsedButton->sizeHint();
            const int x = std::max(M::groupMarginSide, (q->width() - M::groupSeparatorWidth - hint.width()) / 2);
            collapsedButton->setGeometry(x, M::groupMarginTop, hint.width(), q->height() - M::groupMarginTop - 3);
            return;
        }
        const detail::ControlsLayout layout = detail::groupControlsLayout(q, size);
        const int inner = q->width() - 2 * M::groupMarginSide - M::groupSeparatorWidth;
        int offset = 0;
        if (layout.width < inner) {
            if (alignment & Qt::AlignHCenter)
                offset = (inner - layout.width) / 2;
            else if (alignment & Qt::AlignRight)
                offset = inner - layout.width;
        }
        const QPoint origin(M::groupMarginSide + offset, M::groupMarginTop);
        for (int i = 0; i < controls.size(); ++i)
            if (RibbonControl* control = controls[i]; !control->isHidden())
                control->setGeometry(layout.rects[i].translated(origin));
    }
};

RibbonGroup::RibbonGroup(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setAttribute(Qt::WA_Hover);
}

RibbonGroup::RibbonGroup(RibbonPage* page, const QString& title) : RibbonGroup(static_cast<QWidget*>(page))
{
    d->title = title;
}

RibbonGroup::~RibbonGroup() = default;

RibbonPage* RibbonGroup::ribbonPage() const
{
    return qobject_cast<RibbonPage*>(parentWidget());
}

QString RibbonGroup::title() const
{
    return d->title;
}

void RibbonGroup::setTitle(const QString& title)
{
    if (d->title == title)
        return;
    d->title = title;
    d->changed(this);
    update();
    emit titleChanged(title);
}

QFont RibbonGroup::titleFont() const
{
    return d->titleFontSet ? d->titleFont : font();
}

void RibbonGroup::setTitleFont(const QFont& font)
{
    d->titleFont = font;
    d->titleFontSet = true;
    d->changed(this);
    update();
}

QIcon RibbonGroup::icon() const
{
    return d->icon;
}

void RibbonGroup::setIcon(const QIcon& icon)
{
    d->icon = icon;
}

QAction* RibbonGroup::addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style, QMenu* menu,
                                QToolButton::ToolButtonPopupMode mode)
{
    auto* action = new QAction(icon, text, this);
    if (menu)
        action->setMenu(menu);
    // A popup mode only means something with a menu; without one the
    // button is a plain button (no arrow, no split). The button itself is
    // made when the group is first measured.
    d->adopt(this, new detail::RibbonWidgetControl(this, style, menu ? mode : QToolButton::DelayedPopup), action);
    return action;
}

QAction* RibbonGroup::addWidget(QWidget* widget)
{
    auto* action = new QWidgetAction(this);
    action->setText(widget->windowTitle());
    d->adopt(this, new detail::RibbonWidgetControl(this, widget), action);
    return action;
}

void RibbonGroup::addControl(RibbonControl* control)
{
    if (!control || d->controls.contains(control))
        return;
    d->controls.append(control);
    control->setParent(d->host(this));
    control->sizeChanged(d->size);
    control->show();
    d->changed(this);
}

void RibbonGroup::removeControl(RibbonControl* control)
{
    if (!d->controls.removeAll(control))
        return;
    if (control->parent() == this)
        control->setParent(nullptr);
    d->changed(this);
}

RibbonControl* RibbonGroup::controlByAction(QAction* action) const
{
    if (!action)
        return nullptr;
    for (const auto& control : d->controls)
        if (control && control->defaultAction() == action)
            return control;
    return nullptr;
}

RibbonControl* RibbonGroup::controlByIndex(int index) const
{
    d->prune();
    return index >= 0 && index < d->controls.size() ? d->controls[index].data() : nullptr;
}

int RibbonGroup::controlCount() const
{
    d->prune();
    return int(d->controls.size());
}

Qt::Alignment RibbonGroup::controlsAlignment() const
{
    return d->alignment;
}

void RibbonGroup::setControlsAlignment(Qt::Alignment alignment)
{
    if (d->alignment == alignment)
        return;
    d->alignment = alignment;
    d->changed(this);
}

int RibbonGroup::controlsSpacing() const
{
    return d->spacing;
}

void RibbonGroup::setControlsSpacing(int spacing)
{
    if (d->spacing == spacing)
        return;
    d->spacing = spacing;
    d->changed(this);
}

void RibbonGroup::clear()
{
    const QList<QAction*> own = actions();
    for (QAction* action : own) {
        removeAction(action);
        if (action->parent() == this)
            delete action;
    }
    const QList<QPointer<RibbonControl>> controls = d->controls;
    d->controls.clear();
    for (const auto& control : controls)
        delete control.data();
    d->changed(this);
}

Def::GroupSize RibbonGroup::currentSize() const
{
    return d->size;
}

void RibbonGroup::setCurrentSize(Def::GroupSize size)
{
    if (d->size == size)
        return;
    const bool wasCollapsed = d->collapsed();
    d->size = size;
    for (const auto& control : d->controls)
        if (control)
            control->sizeChanged(size);
    if (wasCollapsed != d->collapsed())
        d->setCollapsed(this, d->collapsed());
    updateGeometry();
    // The page that chose the size places the group itself.
    if (RibbonPage* page = ribbonPage(); page && page->isInLayout())
        return;
    d->changed(this);
}

QSize RibbonGroup::sizeHint() const
{
    return QSize(widthAtSize(d->size), M::groupHeight);
}

int RibbonGroup::widthAtSize(Def::GroupSize size) const
{
    Private::Measured& m = d->measured[detail::sizeSlot(size)];
    // Checking the controls' sizes is cheap: each control keeps its own.
    QList<QSize> hints;
    if (size != Def::GroupPopup) {
        d->prune();
        hints.reserve(d->controls.size());
        for (const auto& control : d->controls)
            hints.append(control->isHidden() ? QSize() : detail::controlHintAt(control, size));
    }
    const QFont font = size == Def::GroupPopup ? this->font() : titleFont();
    const bool icon = size == Def::GroupPopup && !d->icon.isNull();
    if (!m.valid || m.hints != hints || m.title != d->title || m.font != font || m.icon != icon
        || m.spacing != d->spacing) {
        m.valid = true;
        m.hints = hints;
        m.title = d->title;
        m.font = font;
        m.icon = icon;
        m.spacing = d->spacing;
        m.width = detail::groupWidthAt(this, size);
        ++d->measures;
    }
    return m.width;
}

QSize RibbonGroup::minimumSizeHint() const
{
    return sizeHint();
}

int RibbonGroup::measureGeneration() const
{
    return d->measures;
}

int RibbonGroup::sizeHintWidthAt(Def::GroupSize size) const
{
    if (size == d->size)
        return sizeHint().width();
    const Def::GroupSize current = std::exchange(d->size, size);
    const int width = sizeHint().width();
    d->size = current;
    return width;
}

void RibbonGroup::updateLayout()
{
    if (d->inLayout)
        return;
    // A group on a page that cannot be seen is placed by the page's next
    // layout; placing it now would measure (and make) every control.
    if (RibbonPage* page = ribbonPage(); page && !detail::pageCanBeSeen(page)) {
        page->invalidateLayout();
        return;
    }
    d->inLayout = true;
    d->place(this);
    d->inLayout = false;
    if (RibbonPage* page = ribbonPage())
        page->invalidateLayout();
}

bool RibbonGroup::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Unseen, the page measures the group when it comes on top.
        if (RibbonPage* page = ribbonPage(); page && !detail::pageCanBeSeen(page))
            page->invalidateLayout();
        else if (d->sizesChanged(this))
            d->changed(this);
        return true;
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        d->changed(this);
    return QWidget::event(event);
}

void RibbonGroup::actionEvent(QActionEvent* event)
{
    QAction* action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        // A command chosen from the popup of a reduced group closes it.
        connect(action, &QAction::triggered, this, [this]() {
            if (d->popup && d->popup->isVisible())
                d->popup->close();
        });
        if (d->creatingAction || controlByAction(action))
            break;
        // An action added from outside gets a small button (or its widget).
        QWidget* content = nullptr;
        if (auto* wa = qobject_cast<QWidgetAction*>(action))
            content = wa->requestWidget(this);
        auto* control = content ? new detail::RibbonWidgetControl(this, content)
                                : new detail::RibbonWidgetControl(this, Qt::ToolButtonTextBesideIcon,
                                                                  action->menu() ? QToolButton::MenuButtonPopup
                                                                                 : QToolButton::DelayedPopup);
        control->setDefaultAction(action);
        int at = int(d->controls.size());
        if (RibbonControl* before = controlByAction(event->before()))
            at = int(d->controls.indexOf(before));
        d->controls.insert(at, control);
        control->setParent(d->host(this));
        control->sizeChanged(d->size);
        Private::showControl(this, control, action->isVisible());
        d->changed(this);
        break;
    }
    case QEvent::ActionChanged:
        // Only showing or hiding a control changes the layout here; a new
        // text or icon reaches the group through the control, and enabling
        // or checking changes no size at all.
        if (RibbonControl* control = controlByAction(action)) {
            auto* wc = qobject_cast<detail::RibbonWidgetControl*>(control);
            if (wc)
                wc->forwardActionChange(event);
            const bool resized = wc && wc->takeHintChange();
            if (control->isHidden() == action->isVisible()) {
                control->setVisible(action->isVisible());
                d->changed(this);
            } else if (resized) {
                control->updateGeometry();
                d->changed(this);
            }
        }
        break;
    case QEvent::ActionRemoved:
        disconnect(action, &QAction::triggered, this, nullptr);
        if (RibbonControl* control = controlByAction(action)) {
            d->controls.removeAll(control);
            if (auto* wa = qobject_cast<QWidgetAction*>(action)) {
                if (auto* wc = qobject_cast<detail::RibbonWidgetControl*>(control))
                    if (QWidget* w = wc->existingContent(); w && w == wa->defaultWidget())
                        wa->releaseWidget(w);
            }
            delete control;
            d->changed(this);
        }
        break;
    default:
        break;
    }
    QWidget::actionEvent(event);
}

void RibbonGroup::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    const int right = width() - 1;
    p.setPen(c.groupSeparator);
    p.drawLine(right, 4, right, height() - 4);
    if (d->collapsed())
        return; // the button carries the title
    const QRect caption(0, height() - M::groupCaptionHeight - 1, width() - M::groupSeparatorWidth,
                        M::groupCaptionHeight);
    p.setFont(titleFont());
    p.setPen(isEnabled() ? c.captionText : c.disabledText);
    const QString text = QFontMetrics(titleFont()).elidedText(d->title, Qt::ElideRight, caption.width() - 4);
    p.drawText(caption, Qt::AlignCenter, text);
}

void RibbonGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (d->inLayout)
        return;
    // Showing the window resizes every group once; those of pages that cannot
    // be seen are placed when their page comes on top.
    if (RibbonPage* page = ribbonPage(); page && !detail::pageCanBeSeen(page))
        return;
    // Only the controls move; the page already knows this group's width.
    d->inLayout = true;
    d->place(this);
    d->inLayout = false;
}

} // namespace Qtitan
