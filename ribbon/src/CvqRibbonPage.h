// A ribbon page whose group factory makes CvqRibbonGroup, so every group the
// kit creates on it by title has the ribbon's group behaviour.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonPage.h>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonPage : public Qtitan::RibbonPage {
    Q_OBJECT
public:
    explicit CvqRibbonPage(QWidget* parent);
    CvqRibbonPage(Qtitan::RibbonBar* bar, const QString& title);

    using Qtitan::RibbonPage::insertGroup;
    Qtitan::RibbonGroup* insertGroup(int index, const QString& title) override;
};

} // namespace Quillmap
