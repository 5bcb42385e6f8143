// The style option of the kit's gallery item element
// (CommonStyle::CE_RibbonGalleryItem): the item's image and caption, and the
// margins between the item's cell and its image. State_On marks the checked
// item, State_MouseOver the hovered one.
#pragma once

#include <QIcon>
#include <QMargins>
#include <QStyleOption>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT StyleOptionGalleryItem : public QStyleOption {
public:
    enum StyleOptionType { Type = SO_CustomBase + 10 };
    enum StyleOptionVersion { Version = 1 };

    StyleOptionGalleryItem();

    QIcon icon;
    QMargins margins;
    QString caption;
};

} // namespace Qtitan
