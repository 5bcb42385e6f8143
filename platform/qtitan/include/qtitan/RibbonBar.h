// The ribbon bar: a row of page tabs over the current page. Minimised, only
// the tabs show and a tab click shows its page in a popup under the tabs; a
// double-click on a tab toggles the minimised state.
//
// Ownership: pages on the bar are its Qt children and die with it. A page
// deleted elsewhere drops out of the bar at once. A detached page loses its
// parent and belongs to whoever detached it.
#pragma once

#include <QMenuBar>

#include <memory>

#include "qtitan/Qtitan.h"

class QContextMenuEvent;

namespace Qtitan {

class RibbonPage;
class RibbonCustomizeManager;
class RibbonCustomizeDialog;

class QUILLMAPQTITAN_EXPORT RibbonBar : public QMenuBar {
    Q_OBJECT
public:
    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    // Loads the kit's own texts for a language ("" for the built-in English);
    // false when there is no translation for it.
    static bool loadTranslation(const QString& country = QString());

    RibbonPage* addPage(const QString& text);
    RibbonPage* addPage(RibbonPage* page);
    RibbonPage* insertPage(int index, const QString& text);
    RibbonPage* insertPage(int index, RibbonPage* page);
    void movePage(int from, int to);
    // Deletes the page.
    void removePage(RibbonPage* page);
    void removePage(int index);
    // Takes the page off the bar; the page survives without a parent.
    void detachPage(RibbonPage* page);
    void detachPage(int index);
    void clearPages();

    int pageIndex(RibbonPage* page) const; // -1 when the page is not on the bar
    int pageCount() const;
    RibbonPage* page(int index) const;
    QList<RibbonPage*> pages() const;

    int currentPageIndex() const;
    RibbonPage* currentPage() const;
    void setCurrentPageIndex(int index);

    using QMenuBar::addAction;
    // A RibbonButton at the right end of the tab row; the bar owns the action.
    QAction* addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style,
                       QMenu* menu = nullptr);

    bool isMinimized() const;
    void setMinimized(bool minimized);
    void minimize();
    void maximize();
    // A command was chosen on the bar: a minimised bar's page popup closes.
    // The kit sees its own buttons, menu entries and gallery items; whoever
    // reports commands of widgets of its own (a compound control in a menu,
    // a combo box) says so here. Nothing happens when no popup shows.
    void commandChosen();

    // Simplified mode lays every group out at its small size.
    bool isSimplifiedModeEnabled() const;
    void setSimplifiedModeEnabled(bool enabled);

    // The frame theme draws a title strip with the window title above the tabs.
    bool isFrameThemeEnabled() const;
    void setFrameThemeEnabled(bool enabled);

    // Batches changes: painting is held back until the matching endUpdate.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const;

    // Height of one row of the bar: the tab row.
    int rowItemHeight() const;

    // Geometry of the page area and of the tab row, in bar coordinates.
    QRect pageAreaRect() const;
    QRect tabRowRect() const;

    void updateLayout();

    // Made on first use by createCustomizeManagerInstance(); owned by the bar.
    RibbonCustomizeManager* customizeManager();
    // Made on first use; owned by the bar.
    RibbonCustomizeDialog* customizeDialog();

    // The width is that of the widest page that has been on view (pages never
    // shown are not measured).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void minimizationChanged(bool minimized);
    void currentPageIndexChanged(int index);
    // Before the bar's context menu shows; a handler may add entries or
    // ignore the event to suppress the menu.
    void showRibbonContextMenu(QMenu* menu, QContextMenuEvent* event);
    // The customise dialog was just made, on its first use; a handler may
    // fit it before whoever asked for it gets it.
    void customizeDialogCreated(Qtitan::RibbonCustomizeDialog* dialog);

protected:
    virtual RibbonCustomizeManager* createCustomizeManagerInstance();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
