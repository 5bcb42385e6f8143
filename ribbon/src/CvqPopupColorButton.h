// The font control's colour button: a click on the swatch applies the current
// colour again (the button's default action); the arrow opens a colour dialog
// whose every change is reported at once through currentColorChanged.
//
// The dialog is a child of the button and does not block: it goes when it is
// closed or with the button, so nothing can reach a deleted button.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/PopupColorButton.h>

class QColorDialog;

namespace Quillmap {

class RIBBONDECK_EXPORT CvqPopupColorButton : public Qtitan::PopupColorButton {
    Q_OBJECT
public:
    CvqPopupColorButton(const QColor& color, QWidget* parent);
    ~CvqPopupColorButton() override;

    // The open colour dialog, null when none is open.
    QColorDialog* colorDialog() const;

signals:
    void currentColorChanged(const QColor& color);

public slots:
    void onColorChanged(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openColorDialog();
};

} // namespace Quillmap
