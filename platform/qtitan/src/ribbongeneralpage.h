// The "General" page of the customise dialog: the colour theme (when the
// application style is the Office 2016 style) and the minimised state.
// Both take effect at once.
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace Qtitan {
class RibbonBar;
}

namespace Qtitan::detail {

class RibbonGeneralPage : public QWidget {
    Q_OBJECT
public:
    RibbonGeneralPage(RibbonBar* bar, QWidget* parent);

    // Shows the current theme and state.
    void setupPage();

private:
    QPointer<RibbonBar> m_bar;
    QList<QPushButton*> m_themes;
    QPushButton* m_minimize = nullptr;
};

} // namespace Qtitan::detail
