/*
 * Keeps name-to-object maps for the ribbon's pages, groups and commands. The configuration manager
 * fills them during init, and the settings check queries them. New tabs and groups are made from
 * the framework's own page and group classes. The guarded values mean a look-up of a deleted
 * object yields null.
 */
#include "CvqRibbonCustomizeManager.h"

#include "ContextualPages/CContextualPageHelper.h"
#include "CvqRibbonGroup.h"
#include "CvqRibbonPage.h"
#include "ribbondeck/CvqRibbonBar.h"

#include <qtitan/RibbonBar.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>

namespace Quillmap {

CvqRibbonCustomizeManager::CvqRibbonCustomizeManager(Qtitan::RibbonBar* bar)
    : Qtitan::RibbonCustomizeManager(bar)
    , m_ribbonBar(bar)
{
}

// QMap::insert replaces an existing key, so a contextual page or group sharing a bar page's id
// takes over that entry. Bar pages without an id all land under the empty key, and the last one
// wins.
void CvqRibbonCustomizeManager::setPagesGroupsId()
{
    if (!m_ribbonBar)
        return;
    for (Qtitan::RibbonPage* page : m_ribbonBar->pages()) {
        m_pageById.insert(pageId(page), page);
        for (Qtitan::RibbonGroup* group : page->groups())
            m_groupById.insert(groupId(group), group);
    }
    // Contextual pages are reachable only through the framework's bar subclass; a plain kit bar
    // leaves the maps with its ordinary pages only.
    auto* bar = dynamic_cast<CvqRibbonBar*>(m_ribbonBar);
    if (!bar)
        return;
    for (CContextualPageHelperBase* helper : bar->getContextualPages()) {
        Qtitan::RibbonPage* page = helper ? helper->contextPage() : nullptr;
        if (!page)
            continue;
        const QString id = pageId(page);
        m_pageById.insert(id.isEmpty() ? page->title() : id, page);
        for (Qtitan::RibbonGroup* group : page->groups()) {
            const QString key = groupId(group);
            m_groupById.insert(key.isEmpty() ? group->title() : key, group);
        }
    }
}

// lowerBound yields the first key not below id, which serves both as the duplicate test and as the
// insertion hint. Example: with keys "a" and "c", id "b" lands on "c" and is inserted just before
// it.
void CvqRibbonCustomizeManager::setActionId(const QString& id, QAction* action)
{
    if (id.isEmpty())
        return;
    // One descent of the map: every command passes here while the ribbon is built.
    const auto at = m_actionById.lowerBound(id);
    if (at != m_actionById.end() && at.key() == id)
        return;
    m_actionById.insert(at, id, action);
}

Qtitan::RibbonPage* CvqRibbonCustomizeManager::pageById(const QString& id) const
{
    return m_pageById.value(id);
}

Qtitan::RibbonGroup* CvqRibbonCustomizeManager::groupById(const QString& id) const
{
    return m_groupById.value(id);
}

QAction* CvqRibbonCustomizeManager::actionById(const QString& id) const
{
    return m_actionById.value(id);
}

Qtitan::RibbonPage* CvqRibbonCustomizeManager::createPageInstance()
{
    // The cast selects the constructor that takes a QWidget parent; the page is made without one.
    return new CvqRibbonPage(static_cast<QWidget*>(nullptr));
}

Qtitan::RibbonGroup* CvqRibbonCustomizeManager::createGroupInstance()
{
    return new CvqRibbonGroup(static_cast<QWidget*>(nullptr));
}

} // namespace Quillmap
