#include "ribbonpagepopup.h"

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonGallery.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/RibbonTab.h"
#include "ribbonmetrics.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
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
        watchCommandsOf(page);
    }
    show();
    raise();
}

void RibbonPagePopup::watchCommandsOf(QWidget* widget)
{
    // Connected once each; a command that comes while the popup is hidden
    // (a shortcut, say) finds nothing to close.
    if (auto* page = qobject_cast<RibbonPage*>(widget)) {
        for (RibbonGroup* group : page->groups())
            for (QAction* action : group->actions())
                connect(action, &QAction::triggered, this, &RibbonPagePopup::commandChosen, Qt::UniqueConnection);
    }
    if (auto* menu = qobject_cast<QMenu*>(widget))
        connect(menu, &QMenu::triggered, this, &RibbonPagePopup::commandChosen, Qt::UniqueConnection);
    const auto galleries = widget->findChildren<RibbonGallery*>();
    for (RibbonGallery* gallery : galleries)
        connect(gallery, &RibbonGallery::itemClicked, this, &RibbonPagePopup::commandChosen, Qt::UniqueConnection);
}

void RibbonPagePopup::commandChosen()
{
    // After the command has run its course through the widget that sent it.
    if (isVisible())
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

bool RibbonPagePopup::eventFilter(QObject* watched, QEvent* event)
{
    // Every menu that opens while the popup is up was opened from it: from a
    // button of the page, a gallery's arrow, a combo box, or another menu.
    if (event->type() == QEvent::Show && isVisible())
        if (auto* menu = qobject_cast<QMenu*>(watched))
            watchCommandsOf(menu);
    return QWidget::eventFilter(watched, event);
}

void RibbonPagePopup::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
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
    qApp->removeEventFilter(this);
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
