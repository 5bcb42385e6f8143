// The control a group makes around a widget (addAction makes a RibbonButton,
// addWidget takes any widget). The widget fills the control; a RibbonButton
// follows the image size: large over text, or small.
//
// A RibbonButton for an action is made only when first needed: when the
// control is measured or its widget is asked for. Pages that are never shown
// then make no buttons; the button takes the action's state as it is then.
#pragma once

#include "qtitan/RibbonControl.h"

#include <QPointer>
#include <QToolButton>

class QActionEvent;

namespace Qtitan::detail {

class RibbonWidgetControl : public RibbonControl {
    Q_OBJECT
public:
    // Around a widget that exists already.
    RibbonWidgetControl(RibbonGroup* group, QWidget* content);
    // Around a RibbonButton for the control's default action, made when first
    // needed, with that style and popup mode.
    RibbonWidgetControl(RibbonGroup* group, Qt::ToolButtonStyle style, QToolButton::ToolButtonPopupMode mode);
    ~RibbonWidgetControl() override;

    // The widget, made now if it is still to come.
    QWidget* contentWidget() const;
    // The widget if it exists; never makes it.
    QWidget* existingContent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool isTall() const override;
    // True once for every change of the size the content asks for.
    bool takeHintChange();
    // A button made after the group took its action hears of the action's
    // changes after the group; the group hands them on first, so that it
    // sees the size the button wants now (and lays out once, not twice).
    void forwardActionChange(QActionEvent* event);

protected:
    void applyImageSize(RibbonControlSizeDefinition::ControlImageSize size) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setImageSizes(Qt::ToolButtonStyle style);
    void adopt(QWidget* content);
    void fitContent();

    QPointer<QWidget> m_content;
    bool m_switchesStyle = false;
    QSize m_seenHint; // of content other than a button, when the group last heard of it
    // The button still to make (while m_pending).
    struct ButtonSpec {
        Qt::ToolButtonStyle style = Qt::ToolButtonTextBesideIcon;
        QToolButton::ToolButtonPopupMode mode = QToolButton::DelayedPopup;
    };
    bool m_pending = false;
    bool m_madeLate = false;
    ButtonSpec m_spec;
};

} // namespace Qtitan::detail
