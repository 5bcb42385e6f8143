// The task resources picker of a ribbon menu: ties the list of resource names
// (CTaskResourcesWidget), the two radio buttons that choose the source of the
// names, and the host's three functions together. Clicking a name toggles its
// check, tells the host, and closes the menu when the host says so.
//
// Ownership: the command bridge holds the adapter through a shared pointer.
// The list and the radios have no parent until they become the default
// widgets of menu actions; the adapter deletes those never placed. The
// radios' button group is the adapter's child.
// Thread: main thread only.
#pragma once

#include "CResourceTableModel.h"
#include "ribbondeck_export.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class CTaskResourcesWidget;
class QMenu;
class QRadioButton;
class QWidgetAction;

class RIBBONDECK_EXPORT CTaskResourcesAdapter : public QObject {
    Q_OBJECT
public:
    // offerSecondSource false hides the radio of the second list.
    CTaskResourcesAdapter(bool offerSecondSource, QObject* parent);
    ~CTaskResourcesAdapter() override;

    void setHasResource(const std::function<bool(const QString&, const QString&)>& hasResource);
    void setResourceClicked(const std::function<bool(int)>& onResourceClicked);
    void setResourceCount(const std::function<int()>& resourceCount);
    // Builds the list and the radios; after the three functions are set.
    void setupAdapter();

    // A new action of menu showing the list; the list closes menu on request.
    QWidgetAction* getResourcesListAction(QMenu* menu);
    // The radio of "ID_RESOURCE_GALLERY_MAP" or "ID_RESOURCE_GALLERY_PELLORY"
    // as a new action of menu; null (and nothing added) for any other.
    QWidgetAction* getRadioButtonAction(const QString& identifier, const QString& title, QMenu* menu);
    // MapResources while the map radio is checked, else PelloryResources.
    int getTaskResourcesType() const;
    void resetData(const QString& title, const QList<QString>& names);
    void switchResources(ESourceOfResources source);

signals:
    // The list changed its source: its names must be asked for again.
    void updateData();

public slots:
    void setMapResourcesList();
    void setTarnwickList();

private:
    std::function<bool(const QString&, const QString&)> m_hasResource;
    std::function<bool(int)> m_onResourceClicked;
    std::function<int()> m_resourceCount;
    QPointer<CTaskResourcesWidget> m_widget;
    QPointer<QRadioButton> m_mapRadio;
    QPointer<QRadioButton> m_secondRadio;
    bool m_offerSecondSource = false;
};
