/*
 * Builds contextual ribbon pages and the controls on them, for icon, tag and time views. The base
 * helper creates its page on the bar from a description map and keeps it in a QPointer. showPage
 * and hidePage then attach it to the bar or detach it, so init must run before either does
 * anything. The index-view helper turns control entries into either its single combo box, which
 * wraps a menu from the parser, or small buttons. Buttons with known identifiers join that
 * helper's action groups. The three concrete helpers differ only in config name, combo identifier
 * and combo width, and the time helper adds one more group.
 */
#include "CContextualPageHelper.h"

#include "CMenuComboBox.h"
#include "CPopupMenuFilter.h"
#include "OvqDataParserUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/QtitanRibbonDataParser.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonBar.h>
#include <qtitan/RibbonControl.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>
#include <QMenu>

using Qtitan::RibbonControlSizeDefinition;

namespace Quillmap {

CContextualPageHelperBase::CContextualPageHelperBase(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser)
    : m_parser(parser)
    , m_ribbonBar(bar)
{
}

CContextualPageHelperBase::~CContextualPageHelperBase()
{
    // The QPointer reads null if the page was already destroyed, so this deletes either the page
    // still held here, attached or detached, or nothing.
    delete m_contextPage.data();
}

void CContextualPageHelperBase::init(const QVariantMap& pageDescription)
{
    const QString title = OvqRibbonControlUtilities::localizedStringWithId(pageDescription.value(titleKey).toString());
    // addPage(title) creates the page and puts it on the bar, so a freshly initialised page starts
    // attached.
    m_contextPage = m_ribbonBar->addPage(title);
    m_contextPage->setContextColor(contextColor());
    m_contextPage->setContextTitle(
        OvqRibbonControlUtilities::localizedStringWithId(pageDescription.value(contextualTitleKey).toString()));
    // The page's context group name is the description's identifier, not its localized title.
    m_contextPage->setContextGroupName(pageDescription.value(identifierKey).toString());
    // A page marked hidden is detached right after being added, but m_contextPage still holds it
    // for a later showPage.
    if (pageDescription.value(hiddenKey).toBool())
        hidePage();
}

Qtitan::RibbonBar* CContextualPageHelperBase::ribbonBar() const
{
    return m_ribbonBar;
}

Qtitan::RibbonPage* CContextualPageHelperBase::contextPage() const
{
    return m_contextPage;
}

void CContextualPageHelperBase::showPage()
{
    // Guards against both an uninitialised helper and a page already on the bar, so repeated calls
    // never add it twice.
    if (!m_contextPage || m_ribbonBar->pageIndex(m_contextPage) != -1)
        return;
    m_ribbonBar->addPage(m_contextPage.data());
    // Selects the last page on the bar. With 4 pages before the call, pageCount() is 5 and index 4
    // is selected.
    m_ribbonBar->setCurrentPageIndex(m_ribbonBar->pageCount() - 1);
}

void CContextualPageHelperBase::hidePage()
{
    // Only a page currently on the bar is detached. Because it is detached rather than deleted,
    // showPage can put it back.
    if (m_contextPage && m_ribbonBar->pageIndex(m_contextPage) != -1)
        m_ribbonBar->detachPage(m_contextPage.data());
}

CContextualIndexViewPageHelper::CContextualIndexViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser,
                                                               const QString& configFileName,
                                                               const QString& comboIdentifier, int comboMinimumWidth)
    : CContextualPageHelperBase(bar, parser)
    , m_configFileName(configFileName)
    , m_comboIdentifier(comboIdentifier)
    , m_comboMinimumWidth(comboMinimumWidth)
    , m_titleGroup(this)
    , m_formattingGroup(this)
{
}

CContextualIndexViewPageHelper::~CContextualIndexViewPageHelper()
{
    // Deletes the combo box built in addControlsToGroup, if it still exists.
    delete m_comboBox.data();
}

QString CContextualIndexViewPageHelper::configFileName() const
{
    return m_configFileName;
}

Qtitan::ContextColor CContextualIndexViewPageHelper::contextColor() const
{
    return Qtitan::ContextColorYellow;
}

void CContextualIndexViewPageHelper::addAction(QAction* action, const QString& identifier)
{
    // Only these four identifiers are grouped; any other action is left ungrouped by this class.
    if (identifier == ID_RIBBON_INDEX_VIEW_SHOW_TITLE_VALUE || identifier == ID_RIBBON_INDEX_VIEW_HIDE_TITLE_VALUE)
        m_titleGroup.addAction(action);
    else if (identifier == ID_RIBBON_INDEX_VIEW_SHOW_TOPIC_FORMATTING_VALUE
             || identifier == ID_RIBBON_INDEX_VIEW_HIDE_TOPIC_FORMATTING_VALUE)
        m_formattingGroup.addAction(action);
}

QAction* CContextualIndexViewPageHelper::addControlsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& entry)
{
    const QString identifier = entry.value(identifierKey).toString();
    const QString toolTip = OvqRibbonControlUtilities::localizedStringWithId(entry.value(toolTipKey).toString());
    const QString command = entry.value(actionKey).toString();
    QAction* action = nullptr;
    // The combo entry is recognised by its identifier, not its type, so its type value is never
    // checked.
    if (identifier == m_comboIdentifier) {
        // With no parser, or no menu from it, the combo box is still built around a null menu.
        QMenu* menu = m_parser ? m_parser->getMenuWithData(entry) : nullptr;
        if (menu)
            menu->installEventFilter(new CPopupMenuFilter(menu));
        m_comboBox = new CMenuComboBox(menu, nullptr);
        m_comboBox->setMinimumWidth(m_comboMinimumWidth);
        m_comboBox->setToolTip(toolTip);
        action = group->addWidget(m_comboBox);
        // The command string is stored on the action under CRibbonControlHelper's key, the same
        // way buttons below store theirs.
        action->setProperty(CRibbonControlHelper::propertyKeyAction, command);
    } else if (entry.value(typeKey).toString() == SMALL_BUTTON_VALUE) {
        const QString title = OvqRibbonControlUtilities::localizedStringWithId(entry.value(titleKey).toString());
        // Small buttons show their text beside the icon and use the menu-button popup mode.
        action = group->addAction(OvqDataParserUtilities::iconWithData(entry), title, Qt::ToolButtonTextBesideIcon,
                                  nullptr, QToolButton::MenuButtonPopup);
        action->setToolTip(toolTip);
        if (entry.value(checkableKey).toBool())
            action->setCheckable(true);
        action->setProperty(CRibbonControlHelper::propertyKeyAction, command);
        action->setProperty(CRibbonControlHelper::propertyKeyActionTitle, title);
        action->setProperty(CRibbonControlHelper::propertyKeyActionTag, entry.value(tagKey).toInt());
        action->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
        // This is a virtual call, so the time helper's override also gets to group the action.
        addAction(action, identifier);
        // Enabled and hidden are applied only when the entry has those keys; otherwise the action
        // keeps its defaults.
        if (entry.contains(enabledKey))
            action->setEnabled(entry.value(enabledKey).toBool());
        if (entry.contains(hiddenKey))
            action->setVisible(!entry.value(hiddenKey).toBool());
    } else {
        // Entries that are neither the combo nor a small button add nothing to the group.
        return nullptr;
    }
    // Both the combo and buttons use small images when the group collapses into its popup.
    if (Qtitan::RibbonControl* control = group->controlByAction(action))
        control->sizeDefinition(RibbonControlSizeDefinition::GroupPopup)->setImageSize(RibbonControlSizeDefinition::ImageSmall);
    return action;
}

void CContextualIndexViewPageHelper::comboBoxSelectItem(int index)
{
    if (m_comboBox)
        m_comboBox->setCurrentAction(index);
}

void CContextualIndexViewPageHelper::hidePopupMenu()
{
    if (m_comboBox)
        m_comboBox->hidePopup();
}

CMenuComboBox* CContextualIndexViewPageHelper::comboBox() const
{
    return m_comboBox;
}

CContextualIconViewPageHelper::CContextualIconViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser)
    : CContextualIndexViewPageHelper(bar, parser, QStringLiteral("QtitanRibbonContextIconViewConfig"),
                                     QString::fromLatin1(ID_RIBBON_ICON_VIEW_CMB_ICONS_CVALUE), 250)
{
}

CContextualTagViewPageHelper::CContextualTagViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser)
    : CContextualIndexViewPageHelper(bar, parser, QStringLiteral("QtitanRibbonContextTagViewConfig"),
                                     QString::fromLatin1(ID_RIBBON_TAG_VIEW_CMB_TAGS_CVALUE), 250)
{
}

// The time view's combo is narrower (150 versus 250) and this helper adds the topic-date group.
CContextualTimeViewPageHelper::CContextualTimeViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser)
    : CContextualIndexViewPageHelper(bar, parser, QStringLiteral("QtitanRibbonContextTimeViewConfig"),
                                     QString::fromLatin1(ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO_CVALUE), 150)
    , m_topicDateGroup(this)
{
}

void CContextualTimeViewPageHelper::addAction(QAction* action, const QString& identifier)
{
    // The base call runs first so the title and formatting pairs are still grouped for this page.
    CContextualIndexViewPageHelper::addAction(action, identifier);
    if (identifier == ID_RIBBON_TIME_VIEW_TOPICS_ON_START_VALUE || identifier == ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_VALUE)
        m_topicDateGroup.addAction(action);
}

} // namespace Quillmap
