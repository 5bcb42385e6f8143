// A page whose groups do not fit even at their smallest shows one of these at
// each end it can scroll towards: a narrow strip with an arrow that moves the
// groups by a step when clicked, and again and again while held down (a tool
// button with auto-repeat, as QTabBar's scroll buttons are).
#pragma once

#include <QToolButton>

namespace Qtitan::detail {

class RibbonScrollButton : public QToolButton {
    Q_OBJECT
public:
    // direction -1 scrolls towards the first group, +1 towards the last.
    RibbonScrollButton(int direction, QWidget* parent);

    int direction() const { return m_direction; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void scrollRequested(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_direction;
};

} // namespace Qtitan::detail
