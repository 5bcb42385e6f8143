/*
 * A Qtitan ribbon bar that builds its pages from description maps. It keeps one contextual page
 * helper for each of three view identifiers and makes a plain CvqRibbonPage for every other
 * description. The bar owns those helpers and the key filter, and deletes them in its destructor.
 * setDataForEventFilter must run after the tabs exist so that eventFilter can swallow tab double
 * clicks while the helper reports a full-screen window. Points converted from global coordinates
 * are shifted up by the style's title bar height less two pixels.
 */
#include "ribbondeck/CvqRibbonBar.h"

#include "ContextualPages/CContextualPageHelper.h"
#include "Customization/CvqRibbonCustomizeManager.h"
#include "CvqRibbonPage.h"
#include "WindowEvents/CWindowKeyEventFilter.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonTab.h>

#include <QMouseEvent>
#include <QStyle>

namespace Quillmap {

CvqRibbonBar::CvqRibbonBar(CRibbonControlHelper* helper, QWidget* parent)
    : Qtitan::RibbonBar(parent)
    , m_ribbonControlHelper(helper)
{
    setFocusPolicy(Qt::NoFocus);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    // Parented to the bar, but deleted explicitly at the start of the destructor, before the
    // contextual helpers go.
    m_keyFilter = new CWindowKeyEventFilter(helper, this);
}

CvqRibbonBar::~CvqRibbonBar()
{
    delete m_keyFilter;
    m_keyFilter = nullptr;
    // The bar owns every helper in m_contextualPages and deletes them by hand here.
    qDeleteAll(m_contextualPages);
    m_contextualPages.clear();
    m_ribbonControlHelper = nullptr;
}

void CvqRibbonBar::setDataForEventFilter()
{
    // Only the tabs that exist now are filtered; a tab added later is missed until this runs
    // again.
    for (Qtitan::RibbonTab* tab : findChildren<Qtitan::RibbonTab*>())
        tab->installEventFilter(this);
}

Qtitan::RibbonPage* CvqRibbonBar::createPage(const QVariantMap& pageDescription, QtitanRibbonDataParser* parser)
{
    const QString identifier = pageDescription.value(identifierKey).toString();
    CContextualPageHelperBase* helper = nullptr;
    // Only the three view identifiers get a contextual helper; any other identifier falls through
    // to an ordinary titled page added to the bar.
    if (identifier == ID_RIBBON_TIME_VIEW_VALUE)
        helper = new CContextualTimeViewPageHelper(this, parser);
    else if (identifier == ID_RIBBON_TAG_VIEW_VALUE)
        helper = new CContextualTagViewPageHelper(this, parser);
    else if (identifier == ID_RIBBON_ICON_VIEW_VALUE)
        helper = new CContextualIconViewPageHelper(this, parser);
    if (helper) {
        helper->init(pageDescription);
        // A second description with the same identifier replaces the first:
        // the earlier helper, its page and its combo box go rather than stay
        // on the bar out of the host's reach.
        delete m_contextualPages.take(identifier);
        m_contextualPages.insert(identifier, helper);
        // The contextual page is returned without addPage, unlike the ordinary page below.
        return helper->contextPage();
    }
    const QString title = OvqRibbonControlUtilities::localizedStringWithId(pageDescription.value(titleKey).toString());
    auto* page = new CvqRibbonPage(this, title);
    addPage(page);
    return page;
}

QList<CContextualPageHelperBase*> CvqRibbonBar::getContextualPages() const
{
    return m_contextualPages.values();
}

CContextualIndexViewPageHelper* CvqRibbonBar::getContextualIndexViewPageHelper(const QString& identifier) const
{
    QString key;
    for (const QString& page : {ID_RIBBON_TAG_VIEW_VALUE, ID_RIBBON_ICON_VIEW_VALUE, ID_RIBBON_TIME_VIEW_VALUE}) {
        // Matches the page identifier itself or that identifier with "_GROUP" appended, so a tag
        // view group identifier also finds the tag view's helper.
        if (identifier == page || identifier == page + QStringLiteral("_GROUP"))
            key = page;
    }
    if (key.isEmpty())
        return nullptr;
    // Null when no helper was created for that key, or when its helper is not an index view
    // helper.
    return dynamic_cast<CContextualIndexViewPageHelper*>(m_contextualPages.value(key));
}

CRibbonControlHelper* CvqRibbonBar::getRibbonControlHelper() const
{
    return m_ribbonControlHelper;
}

int CvqRibbonBar::titleBarHeight() const
{
    // Two pixels less than the style's title bar height; both point conversions subtract this
    // value.
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window()) - 2;
}

QPoint CvqRibbonBar::convertPointFromGlobal(const QPoint& point) const
{
    QPoint local = mapFromGlobal(point);
    // E.g. a title bar metric of 30 gives 28, so a point that maps to local y 40 comes out as y
    // 12.
    local.ry() -= titleBarHeight();
    return local;
}

QPointF CvqRibbonBar::convertPointFromGlobal(const QPointF& point) const
{
    QPointF local = mapFromGlobal(point);
    local.ry() -= titleBarHeight();
    return local;
}

bool CvqRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter runs first on every event, so its own handling still happens even when the
    // double click is then swallowed.
    const bool handled = Qtitan::RibbonBar::eventFilter(watched, event);
    if (qobject_cast<Qtitan::RibbonTab*>(watched) && event->type() == QEvent::MouseButtonDblClick
        && m_ribbonControlHelper && m_ribbonControlHelper->isFullScreenWindow()) {
        // In full screen, a tab double click is consumed here and never reaches the tab.
        event->ignore();
        return true;
    }
    return handled;
}

void CvqRibbonBar::mouseReleaseEvent(QMouseEvent* event)
{
    Qtitan::RibbonBar::mouseReleaseEvent(event);
    // After each release the helper hands first responder back to the parent window; the bar
    // itself never takes focus.
    if (m_ribbonControlHelper)
        m_ribbonControlHelper->parentWindowBecomeFirstResponder();
}

Qtitan::RibbonCustomizeManager* CvqRibbonBar::createCustomizeManagerInstance()
{
    return new CvqRibbonCustomizeManager(this);
}

} // namespace Quillmap
