/*
 * Both constructors apply the same spacing and alignment through initialize; sizeHint keeps the
 * kit's height and takes the larger of the kit's width and the caption's width.
 */
#include "CvqRibbonGroup.h"

#include <QFontMetrics>

#include <algorithm>

namespace Quillmap {

CvqRibbonGroup::CvqRibbonGroup(QWidget* parent)
    : Qtitan::RibbonGroup(parent)
{
    initialize();
}

CvqRibbonGroup::CvqRibbonGroup(Qtitan::RibbonPage* page, const QString& title)
    : Qtitan::RibbonGroup(page, title)
{
    initialize();
}

void CvqRibbonGroup::initialize()
{
    setControlsSpacing(1);
    setControlsAlignment(Qt::AlignHCenter);
}

QSize CvqRibbonGroup::sizeHint() const
{
    const QSize kit = Qtitan::RibbonGroup::sizeHint();
    const QFontMetrics metrics(titleFont());
    // Example: a caption 60 px wide with a 4 px space gives 60 + 40 = 100; against a kit width of
    // 80 the hint is 100 + 8 = 108 wide.
    const int caption = metrics.boundingRect(title()).width() + 10 * metrics.horizontalAdvance(QLatin1Char(' '));
    return {std::max(caption, kit.width()) + 8, kit.height()};
}

} // namespace Quillmap
