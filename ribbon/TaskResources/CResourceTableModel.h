// The rows of the task resources picker: a check column (0) and a name
// column (1). Rows keep the order they were inserted in; the view's sorting
// does not reorder them.
//
// While the host reports fewer than one resource every row is inert (no
// item flags): nothing can be selected or checked.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <functional>

// Which list of names the picker shows.
enum ESourceOfResources { MapResources = 0, PelloryResources = 1 };

struct CResourceItem {
    bool checked = false;
    QString name;
};

class RIBBONDECK_EXPORT CResourceTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CResourceTableModel(QObject* parent);
    CResourceTableModel(QList<CResourceItem> items, QObject* parent);

    // The host's resource count, asked each time an item's flags are needed.
    void setResourceCount(const std::function<int()>& resourceCount);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Column 0 answers Qt::CheckStateRole with the integer 2 or 0, column 1
    // Qt::DisplayRole with the name; anything else is invalid.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column 0 takes Qt::CheckStateRole, column 1 Qt::EditRole.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Both refuse a range that does not fit the rows.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void clear();
    QList<CResourceItem> getResources() const;

private:
    bool isInside(const QModelIndex& index) const;

    std::function<int()> m_resourceCount;
    QList<CResourceItem> m_items;
};
