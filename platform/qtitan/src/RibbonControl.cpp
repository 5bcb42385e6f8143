/*
 * Base widget for items placed in a ribbon group. It keeps a weak pointer to its group and to an
 * optional action, and owns one size definition for each of the four group sizes. The group picks
 * the current size through sizeChanged, which applies that definition's image size. Later changes
 * to the current definition apply the image size again, request new geometry and ask the group to
 * lay out again.
 */
#include "qtitan/RibbonControl.h"

#include "qtitan/RibbonGroup.h"

#include "ribbonmeasure.h"
#include "ribbonmetrics.h"

#include <QAction>
#include <QEvent>
#include <QPointer>

namespace Qtitan {

using Def = RibbonControlSizeDefinition;

struct RibbonControl::Private {
    QPointer<RibbonGroup> group;
    QPointer<QAction> action;
    // Indexed through detail::sizeSlot. The constructor fills all four slots with definitions that
    // are QObject children of this control.
    Def* definitions[4] = {};
    Def::GroupSize current = Def::GroupLarge;
};


// Created without a parent widget. The group passed here is only remembered until a ParentChange
// into a real group replaces it.
RibbonControl::RibbonControl(RibbonGroup* parentGroup) : QWidget(nullptr), d(std::make_unique<Private>())
{
    d->group = parentGroup;
    const Def::GroupSize sizes[] = {Def::GroupLarge, Def::GroupMedium, Def::GroupSmall, Def::GroupPopup};
    for (Def::GroupSize size : sizes) {
        Def* def = new Def(this, size);
        d->definitions[detail::sizeSlot(size)] = def;
        connect(def, &Def::changed, this, [this, def]() {
            // Edits to the definition of a size not in use do nothing now. They take effect once
            // sizeChanged selects that size.
            if (def->groupSize() != d->current)
                return;
            applyImageSize(def->imageSize());
            updateGeometry();
            if (d->group)
                d->group->updateLayout();
        });
    }
}

RibbonControl::~RibbonControl() = default;

RibbonGroup* RibbonControl::parentGroup() const
{
    return d->group;
}

QAction* RibbonControl::defaultAction() const
{
    return d->action;
}

void RibbonControl::setDefaultAction(QAction* action)
{
    d->action = action;
}

Def* RibbonControl::sizeDefinition(Def::GroupSize size) const
{
    return d->definitions[detail::sizeSlot(size)];
}

Def::GroupSize RibbonControl::currentSize() const
{
    return d->current;
}

void RibbonControl::sizeChanged(Def::GroupSize size)
{
    d->current = size;
    applyImageSize(sizeDefinition(size)->imageSize());
}

QSize RibbonControl::sizeHintAt(Def::GroupSize) const
{
    return sizeHint();
}

bool RibbonControl::isTall() const
{
    return sizeHint().height() > detail::RibbonMetrics::rowHeight;
}

void RibbonControl::applyImageSize(Def::ControlImageSize)
{
}

bool RibbonControl::event(QEvent* event)
{
    // Only a RibbonGroup parent replaces the stored group. Moving under any other widget keeps the
    // previous one.
    if (event->type() == QEvent::ParentChange) {
        if (auto* group = qobject_cast<RibbonGroup*>(parentWidget()))
            d->group = group;
    }
    return QWidget::event(event);
}

} // namespace Qtitan
