// A ribbon group with centred, tightly spaced controls that is never
// narrower than its caption plus ten spaces, and always 8 pixels wider than
// the kit would make it.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonGroup.h>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonGroup : public Qtitan::RibbonGroup {
    Q_OBJECT
public:
    explicit CvqRibbonGroup(QWidget* parent);
    CvqRibbonGroup(Qtitan::RibbonPage* page, const QString& title);

    void initialize();
    QSize sizeHint() const override;
};

} // namespace Quillmap
