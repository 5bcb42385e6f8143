#include "CTaskResourcesAdapter.h"

#include <QListWidget>
#include <QMenu>
#include <QWidgetAction>

CTaskResourcesAdapter::CTaskResourcesAdapter(bool offerSecondSource, QObject* parent)
    : QObject(parent)
    , m_offerSecondSource(offerSecondSource)
{
}

CTaskResourcesAdapter::~CTaskResourcesAdapter()
{
    // The list belongs to a menu action once placed; before that it is ours.
    if (m_list && !m_list->parent())
        delete m_list;
}

void CTaskResourcesAdapter::setHasResource(const std::function<bool(const QString&, const QString&)>& hasResource)
{
    m_hasResource = hasResource;
}

void CTaskResourcesAdapter::setResourceClicked(const std::function<bool(int)>& onResourceClicked)
{
    m_onResourceClicked = onResourceClicked;
}

void CTaskResourcesAdapter::setResourceCount(const std::function<int()>& resourceCount)
{
    m_resourceCount = resourceCount;
}

void CTaskResourcesAdapter::setupAdapter()
{
    m_list = new QListWidget;
    m_list->setMinimumSize(200, 150);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_filling || !m_list)
            return;
        const bool close = m_onResourceClicked && m_onResourceClicked(m_list->row(item));
        if (close && m_menu)
            m_menu->close();
    });
}

QWidgetAction* CTaskResourcesAdapter::getResourcesListAction(QMenu* menu)
{
    if (!menu || !m_list)
        return nullptr;
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(m_list);
    menu->addAction(action);
    m_menu = menu;
    return action;
}

QWidgetAction* CTaskResourcesAdapter::getRadioButtonAction(const QString&, const QString&, QMenu*)
{
    return nullptr;
}

int CTaskResourcesAdapter::getTaskResourcesType() const
{
    return MapResources;
}

void CTaskResourcesAdapter::resetData(const QString& title, const QList<QString>& names)
{
    if (!m_list)
        return;
    m_filling = true;
    m_list->clear();
    m_list->setToolTip(title);
    const bool interactive = m_resourceCount && m_resourceCount() > 0;
    // Names arrive last first; each goes to the top, so the list shows the host's order.
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name);
        item->setFlags(interactive ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags);
        item->setCheckState(m_hasResource && m_hasResource(name, QString()) ? Qt::Checked : Qt::Unchecked);
        m_list->insertItem(0, item);
    }
    m_filling = false;
}

QListWidget* CTaskResourcesAdapter::listWidget() const
{
    return m_list;
}
