#include "ribbonpagepopup.h"

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/RibbonTab.h"
#include "ribbonmetrics.h"

#include <QMouseEvent>

namespace Qtitan::detail {

RibbonPagePopup::RibbonPagePopup(RibbonBar* bar) : QWidget(bar, Qt::Popup | Qt::FramelessWindowHint), m_bar(bar)
{
    setObjectName(QStringLiteral("qtitan_ribbon_page_popup"));
}

RibbonPagePopup::~RibbonPagePopup() = default;

void RibbonPagePopup::popup(RibbonPage* page)
{
    m_page = page;
    const QRect row = m_bar->tabRowRect();
    const QPoint origin = m_bar->mapToGlobal(QPoint(0, row.bottom() + 1));
    setGeometry(QRect(origin, QSize(m_bar->width(), RibbonMetrics::pageHeight)));
    const auto pages = findChildren<RibbonPage*>(Qt::FindDirectChildrenOnly);
    for (RibbonPage* other : pages)
        other->setGeometry(rect());
    if (page) {
        page->raise();
        page->updateLayout();
    }
    show();
    raise();
}

void RibbonPagePopup::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint())) {
        // A click on the tab of the page shown only closes the popup; on any
        // other tab it is replayed so that tab opens its page.
        const QPoint inBar = m_bar->mapFromGlobal(event->globalPosition().toPoint());
        auto* tab = qobject_cast<RibbonTab*>(m_bar->childAt(inBar));
        if (tab && tab->isSelected())
            setAttribute(Qt::WA_NoMouseReplay);
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RibbonPagePopup::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

void RibbonPagePopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto pages = findChildren<RibbonPage*>(Qt::FindDirectChildrenOnly);
    for (RibbonPage* page : pages)
        page->setGeometry(rect());
}

} // namespace Qtitan::detail
