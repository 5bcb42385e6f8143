/*
 * Sizes and polishes the ribbon widgets on top of CommonStyle. A RibbonButton's tool button size
 * comes from the shared ribbon metrics and the widget's font. RibbonButton, RibbonTab and
 * RibbonGallery widgets get hover events when polished, and everything else goes to CommonStyle.
 */
#include "qtitan/OfficeStyle.h"

#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonGallery.h"
#include "qtitan/RibbonTab.h"
#include "ribbonpainter.h"

#include <QStyleOptionToolButton>

namespace Qtitan {

OfficeStyle::OfficeStyle() = default;

OfficeStyle::~OfficeStyle() = default;

QSize OfficeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                    const QWidget* widget) const
{
    if (type == CT_ToolButton && qobject_cast<const RibbonButton*>(widget)) {
        // The contents size passed in is ignored here; the whole size comes from ribbonButtonSize.
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option))
            return detail::ribbonButtonSize(*button, widget->fontMetrics());
    }
    return CommonStyle::sizeFromContents(type, option, contentsSize, widget);
}

void OfficeStyle::polish(QWidget* widget)
{
    // Base polishing runs first, so the hover attribute set below is not undone by it.
    CommonStyle::polish(widget);
    // Ribbon widgets draw their hovered state; they need hover events.
    if (qobject_cast<RibbonButton*>(widget) || qobject_cast<RibbonTab*>(widget) || qobject_cast<RibbonGallery*>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}

void OfficeStyle::unpolish(QWidget* widget)
{
    CommonStyle::unpolish(widget);
}

} // namespace Qtitan
