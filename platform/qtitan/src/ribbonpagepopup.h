// The popup that shows a page of the minimised bar under the tab row. While
// the bar is minimised its pages live here; the bar puts them back when it
// is maximised. A command chosen in it (a button of the page, an entry of a
// menu opened from it, a gallery item) closes it.
#pragma once

#include <QPointer>
#include <QWidget>

namespace Qtitan {
class RibbonBar;
class RibbonPage;
}

namespace Qtitan::detail {

class RibbonPagePopup : public QWidget {
    Q_OBJECT
public:
    explicit RibbonPagePopup(RibbonBar* bar);
    ~RibbonPagePopup() override;

    // Shows page under the bar's tab row, as wide as the bar.
    void popup(RibbonPage* page);
    // Closes the popup, once the command has run its course, if it shows.
    void commandChosen();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Commands of what the popup shows, or of a menu opened from it, close it.
    void watchCommandsOf(QWidget* widget);

    RibbonBar* m_bar;
    QPointer<RibbonPage> m_page;
};

} // namespace Qtitan::detail
