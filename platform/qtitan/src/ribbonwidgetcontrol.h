// The control a group makes around a widget it is given (addAction makes a
// RibbonButton, addWidget takes any widget). The widget fills the control;
// a RibbonButton follows the image size: large over text, or small.
#pragma once

#include "qtitan/RibbonControl.h"

#include <QPointer>

#include <array>

namespace Qtitan::detail {

class RibbonWidgetControl : public RibbonControl {
    Q_OBJECT
public:
    RibbonWidgetControl(RibbonGroup* group, QWidget* content);
    ~RibbonWidgetControl() override;

    QWidget* contentWidget() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool isTall() const override;
    // True once for every change of the size the content asks for.
    bool takeHintChange();

protected:
    void applyImageSize(RibbonControlSizeDefinition::ControlImageSize size) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // What the control wants at each group size.
    std::array<QSize, 4> hintsAtEverySize() const;

    QPointer<QWidget> m_content;
    bool m_switchesStyle = false;
    std::array<QSize, 4> m_seenHints; // when the group last heard of them
};

} // namespace Qtitan::detail
