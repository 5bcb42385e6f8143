// The Office look of the kit: sizes ribbon buttons and prepares ribbon
// widgets for hover tracking.
#pragma once

#include "qtitan/CommonStyle.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT OfficeStyle : public CommonStyle {
    Q_OBJECT
public:
    OfficeStyle();
    ~OfficeStyle() override;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
};

} // namespace Qtitan
