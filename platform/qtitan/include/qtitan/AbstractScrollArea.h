// A widget that scrolls its own painted content vertically with a scroll bar
// on the right, shown as its policy says. Subclasses tell it how high their
// content is and paint with the offset of verticalScrollBar()->value().
#pragma once

#include <QWidget>

#include <memory>

#include "qtitan/Qtitan.h"

class QScrollBar;

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT AbstractScrollArea : public QWidget {
    Q_OBJECT
public:
    explicit AbstractScrollArea(QWidget* parent = nullptr);
    ~AbstractScrollArea() override;

    QScrollBar* verticalScrollBar() const;
    Qt::ScrollBarPolicy verticalScrollBarPolicy() const;
    void setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy);

    // The area left for the content once the scroll bar has its place.
    QRect viewportRect() const;
    // True when the scroll bar takes room at the current content height.
    bool isScrollBarShown() const;

protected:
    // The content is height pixels high; one step scrolls by step pixels.
    void setContentHeight(int height, int step);
    int contentHeight() const;
    // While suppressed the scroll bar never shows, whatever the policy.
    void setScrollBarSuppressed(bool suppressed);

    // Every scroll goes through here; a subclass may animate it.
    virtual void scrollToValue(int value);

    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void placeScrollBar();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
