// The control a group makes around a widget it is given (addAction makes a
// RibbonButton, addWidget takes any widget). The widget fills the control;
// a RibbonButton follows the image size: large over text, or small.
#pragma once

#include "qtitan/RibbonControl.h"

#include <QPointer>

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
    QPointer<QWidget> m_content;
    bool m_switchesStyle = false;
    QSize m_seenHint; // of content other than a button, when the group last heard of it
};

} // namespace Qtitan::detail
