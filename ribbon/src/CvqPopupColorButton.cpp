/*
 * Turns the arrow half of a split colour button into the opener of a modeless colour dialog. The
 * button filters its own events, and eventFilter catches a left press inside the style's
 * menu-arrow rectangle. It then calls openColorDialog, which raises a dialog already open or
 * creates one as a child. Each colour that dialog reports goes through onColorChanged, which
 * stores it and emits currentColorChanged unless it is invalid or unchanged.
 */
#include "CvqPopupColorButton.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace Quillmap {

CvqPopupColorButton::CvqPopupColorButton(const QColor& color, QWidget* parent)
    : Qtitan::PopupColorButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setColor(color);
    // Filtering itself lets the arrow press be taken here before the button's own event handling
    // sees it.
    installEventFilter(this);
}

CvqPopupColorButton::~CvqPopupColorButton() = default;

QColorDialog* CvqPopupColorButton::colorDialog() const
{
    // Only direct children are searched; openColorDialog parents the dialog to this button and
    // reuses an open one, so at most one is found.
    return findChild<QColorDialog*>(QString(), Qt::FindDirectChildrenOnly);
}

void CvqPopupColorButton::onColorChanged(const QColor& color)
{
    // Returning on an invalid or unchanged colour keeps the repeated reports of a dialog from
    // emitting duplicate signals.
    if (!color.isValid() || color == this->color())
        return;
    setColor(color);
    update();
    emit currentColorChanged(color);
}

bool CvqPopupColorButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress && popupMode() == QToolButton::MenuButtonPopup) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
        if (mouse->button() == Qt::LeftButton && arrow.isValid() && arrow.contains(mouse->position().toPoint())) {
            if (isEnabled())
                openColorDialog();
            // Returning true stops the press from reaching the button, so the base class's own
            // arrow popup never opens; a disabled button swallows the press too.
            event->ignore();
            return true;
        }
    }
    return Qtitan::PopupColorButton::eventFilter(watched, event);
}

void CvqPopupColorButton::openColorDialog()
{
    if (QColorDialog* open = colorDialog()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new QColorDialog(color(), this);
    dialog->setOption(QColorDialog::NoButtons);
    // With the parent, this bounds the dialog's life: closing it deletes it, and at the latest it
    // goes with the button.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::currentColorChanged, this, &CvqPopupColorButton::onColorChanged);
    dialog->open();
}

} // namespace Quillmap
