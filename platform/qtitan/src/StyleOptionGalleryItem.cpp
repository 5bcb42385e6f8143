/*
 * Builds a style option stamped with the gallery item's own Version and Type.
 */
#include "qtitan/StyleOptionGalleryItem.h"

namespace Qtitan {

StyleOptionGalleryItem::StyleOptionGalleryItem() : QStyleOption(Version, Type)
{
}

} // namespace Qtitan
