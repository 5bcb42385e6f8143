/*
 * Keeps the picker's rows in a list and serves them to views, with column 0 holding a check state
 * and column 1 a name. setData changes one field and reports dataChanged for that role alone.
 * insertRows and removeRows wrap each list edit in begin/end calls so attached views stay in step,
 * and clear goes through removeRows. Whether anything is editable depends on the host's resource
 * count, asked anew on each flags call.
 */
#include "CResourceTableModel.h"

CResourceTableModel::CResourceTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

CResourceTableModel::CResourceTableModel(QList<CResourceItem> items, QObject* parent)
    : QAbstractTableModel(parent)
    , m_items(std::move(items))
{
}

void CResourceTableModel::setResourceCount(const std::function<int()>& resourceCount)
{
    m_resourceCount = resourceCount;
}

int CResourceTableModel::rowCount(const QModelIndex&) const
{
    return int(m_items.size());
}

int CResourceTableModel::columnCount(const QModelIndex&) const
{
    return 2;
}

bool CResourceTableModel::isInside(const QModelIndex& index) const
{
    // Guards the at() and [] lookups below against any row outside the list.
    return index.isValid() && index.row() >= 0 && index.row() < m_items.size();
}

QVariant CResourceTableModel::data(const QModelIndex& index, int role) const
{
    if (!isInside(index))
        return {};
    const CResourceItem& item = m_items.at(index.row());
    if (index.column() == 0 && role == Qt::CheckStateRole)
        return int(item.checked ? Qt::Checked : Qt::Unchecked);
    if (index.column() == 1 && role == Qt::DisplayRole)
        return item.name;
    return {};
}

bool CResourceTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isInside(index))
        return false;
    CResourceItem& item = m_items[index.row()];
    // toBool makes both Qt::Checked (2) and Qt::PartiallyChecked (1) count as checked; only 0
    // unchecks.
    if (index.column() == 0 && role == Qt::CheckStateRole)
        item.checked = value.toBool();
    else if (index.column() == 1 && role == Qt::EditRole)
        item.name = value.toString();
    else
        return false;
    emit dataChanged(index, index, {role});
    return true;
}

bool CResourceTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // row may equal the size to append: with 3 rows, row 3 and count 2 make rows 3 and 4.
    if (row < 0 || row > m_items.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    m_items.insert(row, count, CResourceItem());
    endInsertRows();
    return true;
}

bool CResourceTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Written as a subtraction so row + count cannot overflow: with 3 rows, row 1 and count 2
    // pass, count 3 is refused.
    if (row < 0 || count < 1 || count > m_items.size() - row)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_items.remove(row, count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags CResourceTableModel::flags(const QModelIndex& index) const
{
    // With no count function set, every index, the root included, gets no flags.
    if (!m_resourceCount || m_resourceCount() < 1)
        return Qt::NoItemFlags;
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void CResourceTableModel::clear()
{
    // The guard is needed because removeRows refuses a count of 0.
    if (!m_items.isEmpty())
        removeRows(0, int(m_items.size()));
}

QList<CResourceItem> CResourceTableModel::getResources() const
{
    return m_items;
}
