// Customisation of one window's ribbon: fills the customise dialog's command
// categories from the description's "CustomizeItems", gives every command
// its identifier, and once the user confirms the dialog stores the new
// layout and applies it to every open window, keeping the contextual pages
// at the end and each window's current tab.
//
// One per ribbon bar, owned by the view controller; owns its dialog adapter.
// Thread: main thread; the list of managers is shared without a lock.
#pragma once

#include "ribbondeck_export.h"

#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>

#include <functional>

class QAction;

namespace Qtitan {
class RibbonCustomizeManager;
class RibbonGroup;
class RibbonPage;
} // namespace Qtitan

namespace Quillmap {

class CCustomizeRibbonAdapter;
class CvqRibbonBar;

// Category names of the customise dialog, set by every init from the description.
RIBBONDECK_EXPORT extern QString categoryAllCommands;
RIBBONDECK_EXPORT extern QString categoryCommandsNotInRibbon;
RIBBONDECK_EXPORT extern QString categoryMainTabs;
RIBBONDECK_EXPORT extern QString categoryAllTabs;

class RIBBONDECK_EXPORT CRibbonConfigurationManager : public QObject {
    Q_OBJECT
public:
    // customizeItems: the "CustomizeItems" array of the root description.
    CRibbonConfigurationManager(CvqRibbonBar* bar, const QVariantList& customizeItems);
    ~CRibbonConfigurationManager() override;

    void init(const QVariantList& customizeItems);
    void readSettings();
    void writeSettings();
    // Every window remembers its current tab, and the controls on its ribbon.
    void resetCurrentPageId();
    // After the dialog's OK: store this window's layout, give it to the others.
    // In every window, what came back onto the ribbon is asked of the host.
    void updateAllRibbonsAfterCustomize();
    void moveContextualPages();
    void setCurrentPage();

    CCustomizeRibbonAdapter* adapter() const;
    // Whether the customise dialog has been made and fitted (it is made
    // when first asked for, not with the ribbon).
    bool isDialogPrepared() const;
    // The ribbon's own groups, as built, that the customisation has taken off
    // the ribbon (alone or with their tab).
    QList<Qtitan::RibbonGroup*> groupsOffRibbon() const;
    static QList<CRibbonConfigurationManager*> managers();

private:
    void registerAction(QObject* object);
    // The tabs' categories, the commands and their identifiers, from pages
    // (the bar's tabs as built).
    void fillCommandCategories(const QList<Qtitan::RibbonPage*>& pages);
    void prepareDialog();
    // The groups on the bar and their actions.
    QSet<QObject*> controlsOnRibbon() const;
    // The host is asked about the groups and actions on the bar that are not
    // in before (what the bar showed at the host's last answers).
    void updateReturnedControls(const QSet<QObject*>& before) const;

    static QList<CRibbonConfigurationManager*> m_configMgrList;

    CCustomizeRibbonAdapter* m_adapter = nullptr;
    QPointer<CvqRibbonBar> m_ribbonBar;
    QMultiMap<QString, QAction*> m_titleMap;
    QSet<QString> m_notInRibbonIds;
    QString m_currentPageId;
    // What was on the ribbon when the dialog opened: the host has answered for it.
    QSet<QObject*> m_controlsOnRibbon;
    // The groups of the tabs as built (contextual pages aside).
    QList<QPointer<Qtitan::RibbonGroup>> m_builtGroups;
    std::function<void(QObject*)> m_registration;
    QMetaObject::Connection m_dialogConnection;
    bool m_dialogPrepared = false;
};

} // namespace Quillmap
