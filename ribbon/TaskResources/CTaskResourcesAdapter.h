// The task resources picker of a ribbon menu: a list of the map's resource
// names with a check mark each. Clicking a name tells the host, which decides
// whether the menu closes.
//
// This adapter offers the map's own resources only (source 0): a plain
// checkable list. Ownership: the command bridge holds it through a shared
// pointer; the list becomes the default widget of a menu action.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QListWidget;
class QMenu;
class QWidgetAction;

enum ESourceOfResources { MapResources = 0, PelloryResources = 1 };

class RIBBONDECK_EXPORT CTaskResourcesAdapter : public QObject {
    Q_OBJECT
public:
    CTaskResourcesAdapter(bool offerSecondSource, QObject* parent);
    ~CTaskResourcesAdapter() override;

    void setHasResource(const std::function<bool(const QString&, const QString&)>& hasResource);
    void setResourceClicked(const std::function<bool(int)>& onResourceClicked);
    void setResourceCount(const std::function<int()>& resourceCount);
    void setupAdapter();

    QWidgetAction* getResourcesListAction(QMenu* menu);
    // Null: the choice of a second source is not offered.
    QWidgetAction* getRadioButtonAction(const QString& identifier, const QString& title, QMenu* menu);
    int getTaskResourcesType() const;
    void resetData(const QString& title, const QList<QString>& names);

    QListWidget* listWidget() const;

signals:
    void updateData();

private:
    std::function<bool(const QString&, const QString&)> m_hasResource;
    std::function<bool(int)> m_onResourceClicked;
    std::function<int()> m_resourceCount;
    QPointer<QListWidget> m_list;
    QPointer<QMenu> m_menu;
    bool m_offerSecondSource = false;
    bool m_filling = false;
};
