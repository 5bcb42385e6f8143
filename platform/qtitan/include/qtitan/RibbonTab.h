// One tab of the ribbon bar's tab row. The bar owns its tabs; a click
// selects the tab's page, a double-click toggles the minimised bar. Both can
// be invoked by name (clicked, dblClicked) so that events arriving outside Qt
// can drive the tabs.
#pragma once

#include <QWidget>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT RibbonTab : public QWidget {
    Q_OBJECT
public:
    explicit RibbonTab(const QString& text, QWidget* parent = nullptr);
    ~RibbonTab() override;

    QString text() const;
    void setText(const QString& text);

    bool isSelected() const;
    void setSelected(bool selected);

    ContextColor contextColor() const;
    void setContextColor(ContextColor color);

    // Measured once and kept until the text, font or style changes.
    QSize sizeHint() const override;
    // How many times the tab has measured its text (for tests).
    int measureCount() const;

    Q_INVOKABLE void clicked();
    Q_INVOKABLE void dblClicked();

Q_SIGNALS:
    void tabClicked(Qtitan::RibbonTab* tab);
    void tabDoubleClicked(Qtitan::RibbonTab* tab);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
