#include "CContextualPageHelper.h"

#include "OvqDataParserUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonBar.h>
#include <qtitan/RibbonControl.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>

using Qtitan::RibbonControlSizeDefinition;

namespace Quillmap {

CContextualPageHelperBase::CContextualPageHelperBase(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser)
    : m_parser(parser)
    , m_ribbonBar(bar)
{
}

CContextualPageHelperBase::~CContextualPageHelperBase()
{
    delete m_contextPage.data();
}

void CContextualPageHelperBase::init(const QVariantMap& pageDescription)
{
    const QString title = OvqRibbonControlUtilities::localizedStringWithId(pageDescription.value(titleKey).toString());
    m_contextPage = m_ribbonBar->addPage(title);
    m_contextPage->setContextColor(contextColor());
    m_contextPage->setContextTitle(
        OvqRibbonControlUtilities::localizedStringWithId(pageDescription.value(contextualTitleKey).toString()));
    m_contextPage->setContextGroupName(pageDescription.value(identifierKey).toString());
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
    if (!m_contextPage || m_ribbonBar->pageIndex(m_contextPage) != -1)
        return;
    m_ribbonBar->addPage(m_contextPage.data());
    m_ribbonBar->setCurrentPageIndex(m_ribbonBar->pageCount() - 1);
}

void CContextualPageHelperBase::hidePage()
{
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
    if (identifier == ID_RIBBON_INDEX_VIEW_SHOW_TITLE_VALUE || identifier == ID_RIBBON_INDEX_VIEW_HIDE_TITLE_VALUE)
        m_titleGroup.addAction(action);
    else if (identifier == ID_RIBBON_INDEX_VIEW_SHOW_TOPIC_FORMATTING_VALUE
             || identifier == ID_RIBBON_INDEX_VIEW_HIDE_TOPIC_FORMATTING_VALUE)
        m_formattingGroup.addAction(action);
}

QAction* CContextualIndexViewPageHelper::addControlsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& entry)
{
    const QString identifier = entry.value(identifierKey).toString();
    if (identifier == m_comboIdentifier || entry.value(typeKey).toString() != SMALL_BUTTON_VALUE)
        return nullptr;
    const QString title = OvqRibbonControlUtilities::localizedStringWithId(entry.value(titleKey).toString());
    QAction* action = group->addAction(OvqDataParserUtilities::iconWithData(entry), title, Qt::ToolButtonTextBesideIcon,
                                       nullptr, QToolButton::MenuButtonPopup);
    action->setToolTip(OvqRibbonControlUtilities::localizedStringWithId(entry.value(toolTipKey).toString()));
    if (entry.value(checkableKey).toBool())
        action->setCheckable(true);
    action->setProperty(CRibbonControlHelper::propertyKeyAction, entry.value(actionKey).toString());
    action->setProperty(CRibbonControlHelper::propertyKeyActionTitle, title);
    action->setProperty(CRibbonControlHelper::propertyKeyActionTag, entry.value(tagKey).toInt());
    action->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    addAction(action, identifier);
    if (entry.contains(enabledKey))
        action->setEnabled(entry.value(enabledKey).toBool());
    if (entry.contains(hiddenKey))
        action->setVisible(!entry.value(hiddenKey).toBool());
    if (Qtitan::RibbonControl* control = group->controlByAction(action))
        control->sizeDefinition(RibbonControlSizeDefinition::GroupPopup)->setImageSize(RibbonControlSizeDefinition::ImageSmall);
    return action;
}

void CContextualIndexViewPageHelper::comboBoxSelectItem(int index)
{
    Q_UNUSED(index); // no combo box in this build
}

void CContextualIndexViewPageHelper::hidePopupMenu() {}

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

CContextualTimeViewPageHelper::CContextualTimeViewPageHelper(Qtitan::RibbonBar* bar, QtitanRibbonDataParser* parser)
    : CContextualIndexViewPageHelper(bar, parser, QStringLiteral("QtitanRibbonContextTimeViewConfig"),
                                     QString::fromLatin1(ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO_CVALUE), 150)
    , m_topicDateGroup(this)
{
}

void CContextualTimeViewPageHelper::addAction(QAction* action, const QString& identifier)
{
    CContextualIndexViewPageHelper::addAction(action, identifier);
    if (identifier == ID_RIBBON_TIME_VIEW_TOPICS_ON_START_VALUE || identifier == ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE_VALUE)
        m_topicDateGroup.addAction(action);
}

} // namespace Quillmap
