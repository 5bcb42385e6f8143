#include "CTaskResourcesWidget.h"

#include "ResourcesPickerLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const int kRowHeight = 20;
const int kCheckColumnWidth = 30;

// Check boxes that stay visible on a dark list.
class CheckColumnDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (!(item.features & QStyleOptionViewItem::HasCheckIndicator)
            || !TaskResourcesLook::needsIndicatorEdge(item.palette))
            return;
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget);
        painter->save();
        painter->setPen(TaskResourcesLook::indicatorEdge(item.palette));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

CTaskResourcesWidget::CTaskResourcesWidget(const std::function<int()>& resourceCount, QWidget* parent)
    : QWidget(parent)
    , m_resourceCount(resourceCount)
{
    setupResources();
}

CTaskResourcesWidget::~CTaskResourcesWidget() = default;

void CTaskResourcesWidget::setHasResource(const std::function<bool(const QString&, const QString&)>& hasResource)
{
    m_hasResource = hasResource;
}

void CTaskResourcesWidget::setResourceClicked(const std::function<bool(int)>& resourceClicked)
{
    m_resourceClicked = resourceClicked;
}

void CTaskResourcesWidget::setupResources()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int source = 0; source < m_sourceCount; ++source) {
        auto* model = new CResourceTableModel(this);
        model->setResourceCount(m_resourceCount);
        auto* view = new QTableView(this);
        view->setShowGrid(false);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // In a menu, which keeps the keyboard: a click leaves no focus frame.
        view->setFocusPolicy(Qt::NoFocus);
        view->horizontalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(kRowHeight);
        view->setItemDelegateForColumn(0, new CheckColumnDelegate(view));
        if (source != m_currentSource)
            view->hide();
        layout->addWidget(view);
        m_tableViews.append(view);
        m_models.append(model);
        m_showsTitle.append(false);
    }
    connect(this, &CTaskResourcesWidget::selectedResourcesFrom, this, &CTaskResourcesWidget::switchToSource);
}

// The views get their models when the list is first shown or used: most
// windows never open the picker's menu, and attaching costs more than the
// rest of the picker. A view's size hint does not depend on its model.
void CTaskResourcesWidget::attachModels()
{
    if (m_modelsAttached)
        return;
    m_modelsAttached = true;
    for (qsizetype source = 0; source < m_tableViews.size(); ++source) {
        QTableView* view = m_tableViews[source];
        view->setModel(m_models[source]);
        // The header's own minimum follows the font, and the menu's larger
        // font puts it above the check column's width; a view that got its
        // model before it joined the menu kept the width, and so does this one.
        view->horizontalHeader()->setMinimumSectionSize(kCheckColumnWidth);
        view->setColumnWidth(0, kCheckColumnWidth);
        view->setSortingEnabled(true);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CTaskResourcesWidget::selectionChangedHandler);
    }
}

bool CTaskResourcesWidget::hasAttachedModels() const
{
    return m_modelsAttached;
}

bool CTaskResourcesWidget::event(QEvent* event)
{
    if (event->type() == QEvent::Show)
        attachModels();
    return QWidget::event(event);
}

void CTaskResourcesWidget::switchToSource(ESourceOfResources source)
{
    attachModels();
    if (source == m_currentSource || source < 0 || source >= m_tableViews.size())
        return;
    m_switching = true;
    m_tableViews[source]->show();
    m_tableViews[m_currentSource]->hide();
    m_switching = false;
    layout()->update();
    m_currentSource = source;
    emit updateData();
}

QTableView* CTaskResourcesWidget::currentTableView() const
{
    const_cast<CTaskResourcesWidget*>(this)->attachModels();
    return m_tableViews.value(m_currentSource);
}

int CTaskResourcesWidget::currentSource() const
{
    return m_currentSource;
}

CResourceTableModel* CTaskResourcesWidget::currentResourceModel()
{
    QTableView* view = currentTableView();
    return view ? qobject_cast<CResourceTableModel*>(view->model()) : nullptr;
}

void CTaskResourcesWidget::setMenu(QMenu* menu)
{
    m_menu = menu;
}

void CTaskResourcesWidget::resetData(const QString& title, const QList<QString>& names)
{
    CResourceTableModel* model = currentResourceModel();
    QTableView* view = currentTableView();
    if (!model || !view)
        return;
    model->clear();
    m_showsTitle[m_currentSource] = names.isEmpty();
    if (names.isEmpty()) {
        view->hideColumn(0);
        addResourceToModel(false, title, model);
        return;
    }
    view->showColumn(0);
    view->setColumnWidth(0, kCheckColumnWidth);
    for (const QString& name : names)
        addResourceToModel(m_hasResource && m_hasResource(name, QString()), name, model);
}

void CTaskResourcesWidget::addResourceToModel(bool checked, const QString& name, CResourceTableModel* model)
{
    if (!model || !model->insertRows(0, 1))
        return;
    model->setData(model->index(0, 0), checked, Qt::CheckStateRole);
    model->setData(model->index(0, 1), name, Qt::EditRole);
}

void CTaskResourcesWidget::selectionChangedHandler(const QItemSelection&, const QItemSelection&)
{
    auto* selectionModel = qobject_cast<QItemSelectionModel*>(sender());
    if (!selectionModel)
        return;
    const QModelIndexList indexes = selectionModel->selection().indexes();
    if (indexes.isEmpty())
        return;
    const QModelIndex index = indexes.first();
    const int row = index.row();
    QTableView* view = currentTableView();
    CResourceTableModel* model = currentResourceModel();
    if (!view || !model)
        return;
    // The title row stands in for an empty list: it is no resource.
    if (m_showsTitle.value(m_currentSource)) {
        view->selectionModel()->clearSelection();
        return;
    }
    const QVariant state = index.data(index.column() == 0 ? Qt::CheckStateRole : Qt::DisplayRole);
    if (state.metaType().id() != QMetaType::Int)
        return;
    model->setData(model->index(row, 0), state.toInt() != Qt::Checked, Qt::CheckStateRole);
    const bool close = m_resourceClicked && m_resourceClicked(row);
    // Deselected, so that the same row can be clicked again.
    const QModelIndex first = model->index(row, 0);
    if (view->selectionModel()->isSelected(first))
        view->selectionModel()->select(first, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Hidden, not closed: ribbon menus refuse close requests until a mouse
    // release reaches the menu itself, and a click on the list never does.
    if (m_menu && !m_switching && close)
        m_menu->hide();
}
