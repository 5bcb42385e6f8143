// The Office 2016 style with its four colour themes. Ribbon widgets drawn by
// it take the theme's colours; while it is the application style, the
// application palette follows the theme too.
#pragma once

#include <memory>

#include "qtitan/OfficeStyle.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT Office2016Style : public OfficeStyle {
    Q_OBJECT
public:
    enum Theme { Colorful = 0, White = 1, DarkGray = 2, Black = 3 };
    Q_ENUM(Theme)

    Office2016Style();
    ~Office2016Style() override;

    Theme theme() const;
    void setTheme(Theme theme);

    QPalette standardPalette() const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;

Q_SIGNALS:
    void themeChanged(Qtitan::Office2016Style::Theme theme);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
