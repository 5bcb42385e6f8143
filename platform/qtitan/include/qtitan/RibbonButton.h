// The ribbon's tool button. With Qt::ToolButtonTextUnderIcon it is a large
// button (32-pixel icon over one or two lines of text, the drop-down arrow
// under the text); otherwise a small one-row button. With
// QToolButton::MenuButtonPopup the lower part (large) or the arrow (small)
// opens the menu and the rest triggers the action. Tool tips show in the
// kit's ToolTip.
#pragma once

#include <QFont>
#include <QToolButton>

#include <optional>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT RibbonButton : public QToolButton {
    Q_OBJECT
public:
    explicit RibbonButton(QWidget* parent = nullptr);
    ~RibbonButton() override;

    bool isLarge() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The size the button wants when shown with style. The text is measured
    // again only when something the size depends on changed (text, font,
    // icon presence, menu, popup mode); enabling or checking never does.
    QSize sizeHintForStyle(Qt::ToolButtonStyle style) const;
    // How many times this button has measured its text (for tests).
    int measureCount() const;
    // True once after anything the size depends on changed (text, font, icon
    // presence, menu, popup mode, minimum width); tells without measuring.
    bool takeSizeInputsChange();

    // The part that opens the menu of a split button, in widget coordinates
    // (empty when the button has no separate menu part).
    QRect menuPartRect() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void actionEvent(QActionEvent* event) override;

private:
    // What the size depends on, besides the style.
    struct SizeInputs {
        QString text;
        QFont font;
        bool icon = false;
        bool menu = false;
        bool split = false;
        int minimumWidth = 0;
        bool operator==(const SizeInputs&) const = default;
    };
    SizeInputs sizeInputs() const;

    struct Measured {
        bool valid = false;
        Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
        SizeInputs inputs;
        QSize size;
    };
    mutable Measured m_measured[2]; // large, small
    mutable int m_measureCount = 0;
    SizeInputs m_seenInputs;
    bool m_seenMenu = false;
    // What the button last took from its action besides the state (enabled,
    // checked): while that stays, a change of the action is only a state.
    struct ActionLook {
        QString text;
        QString iconText;
        qint64 icon = 0;
        QString toolTip;
        QString statusTip;
        QString whatsThis;
        const QMenu* menu = nullptr;
        bool checkable = false;
        QFont font;
        bool operator==(const ActionLook&) const = default;
    };
    static ActionLook lookOf(const QAction* action);
    std::optional<ActionLook> m_look;
};

} // namespace Qtitan
