// The list of the task resources picker: one table view per source of names
// (ESourceOfResources), only the current one visible. Clicking a row toggles
// its check, tells the host the row, and closes the menu when the host says
// so. With no names the list shows one row holding the host's title text;
// that row is not a resource and clicking it reports nothing.
//
// Ownership: the models are children of the widget; the menu is not owned.
// Thread: main thread only.
#pragma once

#include "CResourceTableModel.h"
#include "ribbondeck_export.h"

#include <QItemSelection>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QTableView;

class RIBBONDECK_EXPORT CTaskResourcesWidget : public QWidget {
    Q_OBJECT
public:
    CTaskResourcesWidget(const std::function<int()>& resourceCount, QWidget* parent);
    ~CTaskResourcesWidget() override;

    void setHasResource(const std::function<bool(const QString&, const QString&)>& hasResource);
    void setResourceClicked(const std::function<bool(int)>& resourceClicked);

    // Refills the visible list: names each become the new first row, so they
    // show in reverse order; an empty list shows the title row.
    void resetData(const QString& title, const QList<QString>& names);
    void addResourceToModel(bool checked, const QString& name, CResourceTableModel* model);
    CResourceTableModel* currentResourceModel();
    QTableView* currentTableView() const;
    int currentSource() const;
    void setMenu(QMenu* menu);
    // The views get their models when the list is first shown or used.
    bool hasAttachedModels() const;

signals:
    void selectedResourcesFrom(ESourceOfResources source);
    void updateData();

public slots:
    void selectionChangedHandler(const QItemSelection& selected, const QItemSelection& previousSelection);

private slots:
    void switchToSource(ESourceOfResources source);

protected:
    bool event(QEvent* event) override;

private:
    void setupResources();
    void attachModels();

    std::function<bool(const QString&, const QString&)> m_hasResource;
    std::function<bool(int)> m_resourceClicked;
    std::function<int()> m_resourceCount;
    bool m_switching = false;
    int m_sourceCount = 2;
    QList<QTableView*> m_tableViews;
    QList<CResourceTableModel*> m_models;
    bool m_modelsAttached = false;
    int m_currentSource = 0;
    QPointer<QMenu> m_menu;
    // Per source: the list shows the title row, not resources.
    QList<bool> m_showsTitle;
};
