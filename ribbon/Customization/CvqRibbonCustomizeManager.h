// The ribbon bar's customise manager: makes the tabs and groups the user
// creates of the framework's own page and group classes, and maps the
// identifiers of the ribbon's pages, groups and commands to them, so a
// stored customisation can be checked against the current ribbon.
//
// Made by the bar when the kit asks for a manager; the kit owns it.
// Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonCustomizeManager.h>

#include <QMap>
#include <QPointer>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonCustomizeManager : public Qtitan::RibbonCustomizeManager {
    Q_OBJECT
public:
    explicit CvqRibbonCustomizeManager(Qtitan::RibbonBar* bar);

    // Fills the page and group maps from the bar's pages and its contextual
    // pages (which are known by title when the kit has no id for them).
    void setPagesGroupsId();
    // The first registration of an identifier wins; an empty one is ignored.
    void setActionId(const QString& id, QAction* action);

    Qtitan::RibbonPage* pageById(const QString& id) const;
    Qtitan::RibbonGroup* groupById(const QString& id) const;
    QAction* actionById(const QString& id) const;

    Qtitan::RibbonPage* createPageInstance() override;
    Qtitan::RibbonGroup* createGroupInstance() override;

private:
    Qtitan::RibbonBar* m_ribbonBar = nullptr;
    // Guarded: a look-up never answers with an object that is gone.
    QMap<QString, QPointer<Qtitan::RibbonPage>> m_pageById;
    QMap<QString, QPointer<Qtitan::RibbonGroup>> m_groupById;
    QMap<QString, QPointer<QAction>> m_actionById;
};

} // namespace Quillmap
