// A group reduced to its smallest size shows one large button with its
// title; the button opens this popup, which holds the group's controls
// laid out as usual, with the caption below. The controls live here for as
// long as the group stays reduced.
#pragma once

#include "qtitan/RibbonButton.h"

#include <QWidget>

namespace Qtitan {
class RibbonGroup;
}

namespace Qtitan::detail {

// The button standing for a reduced group: a large button with an arrow.
class RibbonGroupButton : public RibbonButton {
    Q_OBJECT
public:
    explicit RibbonGroupButton(QWidget* parent);
    QSize sizeHint() const override;

protected:
    void initStyleOption(QStyleOptionToolButton* option) const override;
};

class RibbonGroupPopup : public QWidget {
    Q_OBJECT
public:
    explicit RibbonGroupPopup(RibbonGroup* group);

    // Lays the group's controls out and shows the popup under the group.
    void popup();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RibbonGroup* m_group;
};

} // namespace Qtitan::detail
