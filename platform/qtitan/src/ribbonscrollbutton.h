// A page whose groups do not fit even at their smallest shows one of these at
// each end it can scroll towards: a narrow strip with an arrow that moves the
// groups by a step when clicked.
#pragma once

#include <QWidget>

namespace Qtitan::detail {

class RibbonScrollButton : public QWidget {
    Q_OBJECT
public:
    // direction -1 scrolls towards the first group, +1 towards the last.
    RibbonScrollButton(int direction, QWidget* parent);

    int direction() const { return m_direction; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_direction;
    bool m_hover = false;
};

} // namespace Qtitan::detail
