// The ribbon bar of one host window: creates the pages the description
// parser asks for (ordinary or contextual), keeps the contextual page helpers,
// never takes keyboard focus, returns keyboard input to the host window after
// clicks, swallows double-clicks on its tabs while the window is in full
// screen, and supplies the kit with the framework's customise manager.
//
// Ownership: pages, groups and controls are Qt children; the bar owns its
// contextual page helpers. Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonBar.h>

#include <QMap>
#include <QPoint>
#include <QPointF>
#include <QVariantMap>

class CRibbonControlHelper;
class QtitanRibbonDataParser;

namespace Qtitan {
class RibbonPage;
}

namespace Quillmap {

class CContextualPageHelperBase;
class CContextualIndexViewPageHelper;
class CWindowKeyEventFilter;

class RIBBONDECK_EXPORT CvqRibbonBar : public Qtitan::RibbonBar {
public:
    CvqRibbonBar(CRibbonControlHelper* helper, QWidget* parent);
    ~CvqRibbonBar() override;

    // Watches every tab of the bar (for double-clicks in full screen).
    void setDataForEventFilter();
    // An ordinary page appended to the bar, or the page of a new contextual
    // page helper.
    Qtitan::RibbonPage* createPage(const QVariantMap& pageDescription, QtitanRibbonDataParser* parser);
    QList<CContextualPageHelperBase*> getContextualPages() const;
    // Accepts the three contextual page identifiers and their group identifiers.
    CContextualIndexViewPageHelper* getContextualIndexViewPageHelper(const QString& identifier) const;
    CRibbonControlHelper* getRibbonControlHelper() const;
    // Height of the title bar above the Qt content.
    int titleBarHeight() const;
    QPoint convertPointFromGlobal(const QPoint& point) const;
    QPointF convertPointFromGlobal(const QPointF& point) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The kit's customise manager for this bar: a CvqRibbonCustomizeManager.
    Qtitan::RibbonCustomizeManager* createCustomizeManagerInstance() override;

private:
    CRibbonControlHelper* m_ribbonControlHelper = nullptr;
    CWindowKeyEventFilter* m_keyFilter = nullptr;
    QMap<QString, CContextualPageHelperBase*> m_contextualPages;
};

} // namespace Quillmap
