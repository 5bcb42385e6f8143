/*
 * Only the title-based insertGroup is overridden. The other overloads come through the
 * using-declaration unchanged.
 */
#include "CvqRibbonPage.h"

#include "CvqRibbonGroup.h"

namespace Quillmap {

CvqRibbonPage::CvqRibbonPage(QWidget* parent)
    : Qtitan::RibbonPage(parent)
{
}

CvqRibbonPage::CvqRibbonPage(Qtitan::RibbonBar* bar, const QString& title)
    : Qtitan::RibbonPage(bar, title)
{
}

Qtitan::RibbonGroup* CvqRibbonPage::insertGroup(int index, const QString& title)
{
    // The group is created without a parent, and the base insertGroup places it at index.
    auto* group = new CvqRibbonGroup(nullptr, title);
    Qtitan::RibbonPage::insertGroup(index, group);
    return group;
}

} // namespace Quillmap
