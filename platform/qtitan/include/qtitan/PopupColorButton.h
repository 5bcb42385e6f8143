// A tool button that shows the current colour as a bar under its icon, with a
// drop-down arrow beside it. The button keeps the colour; choosing another
// one is left to the owner.
#pragma once

#include <QToolButton>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT PopupColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit PopupColorButton(QWidget* parent = nullptr);
    ~PopupColorButton() override;

    QColor color() const;
    void setColor(const QColor& color);

    // Width of the arrow part on the right, in pixels.
    static int arrowWidth();

    QSize sizeHint() const override;

Q_SIGNALS:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
