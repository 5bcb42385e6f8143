/*
 * Makes a combo box stand in for a menu. The constructor hides the box's own list, connects the
 * menu's triggered and aboutToHide signals, and shows the entry at the stored index. Opening the
 * box pops the menu up below it instead. A chosen command replaces the box's single item with that
 * action's title and tag. The destructor deletes the menu.
 */
#include "CMenuComboBox.h"

#include "ribbondeck/CRibbonControlHelper.h"

#include <QAction>
#include <QMenu>
#include <QStyledItemDelegate>

namespace Quillmap {

namespace {

// The combo box's own list shows nothing: no height, no width, no border.
QString hiddenItemsStyleSheet()
{
    // The blanks only pad between declarations; the rules set item height, width and border to
    // zero.
    const QString blanks(28, QLatin1Char(' '));
    return QStringLiteral("QAbstractItemView::item {") + blanks + QStringLiteral("height : 0px;") + blanks
        + QStringLiteral("width : 0px;") + blanks + QStringLiteral("border-width: 0px;") + blanks
        + QStringLiteral("}");
}

const QLatin1String kCustomMenuSelect("ID_CUSTMENU_SELECT");

} // namespace

CMenuComboBox::CMenuComboBox(QMenu* menu, QWidget* parent)
    : QComboBox(parent)
    , m_menu(menu)
{
    // Without a menu, nothing is styled or connected, so the box behaves as a plain QComboBox.
    if (!menu)
        return;
    // A QStyledItemDelegate is what applies the style sheet's item rules to the list.
    setItemDelegate(new QStyledItemDelegate(this));
    setStyleSheet(hiddenItemsStyleSheet());
    setMaxVisibleItems(0);
    // qOverload picks the QAction* slot, since setCurrentAction also takes an int.
    connect(menu, &QMenu::triggered, this, qOverload<QAction*>(&CMenuComboBox::setCurrentAction));
    connect(menu, &QMenu::aboutToHide, this, &CMenuComboBox::menuHidden);
    updateMenu();
}

CMenuComboBox::~CMenuComboBox()
{
    if (m_menu) {
        // Deleting a shown menu hides it: its signals must not reach a half-destroyed box.
        m_menu->disconnect(this);
        delete m_menu.data();
    }
}

QMenu* CMenuComboBox::getMainMenu() const
{
    return m_menu;
}

QAction* CMenuComboBox::currentAction() const
{
    return m_currentAction;
}

void CMenuComboBox::setCurrentAction(int index)
{
    // For example, index 5 on a three-entry menu is reset to 0 by updateMenu().
    m_currentIndex = index;
    updateMenu();
}

void CMenuComboBox::updateMenu()
{
    if (!m_menu)
        return;
    // Emitting aboutToShow lets slots connected to it fill the menu before its entries are read.
    emit m_menu->aboutToShow();
    if (!m_menu)
        return; // whoever filled it on demand deleted it
    const QList<QAction*> actions = m_menu->actions();
    if (m_currentIndex < 0 || m_currentIndex >= actions.size())
        m_currentIndex = 0;
    // An empty menu leaves the shown entry unchanged.
    if (!actions.isEmpty())
        setCurrentAction(actions.at(m_currentIndex));
}

void CMenuComboBox::setCurrentAction(QAction* action)
{
    // An action with a submenu only opens that submenu and is never shown as the choice.
    if (!action || action->menu())
        return;
    const QString title = action->property(CRibbonControlHelper::propertyKeyActionTitle).toString();
    const QString identifier = action->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
    const int tag = action->property(CRibbonControlHelper::propertyKeyActionTag).toInt();
    hidePopup();
    if (identifier == kCustomMenuSelect)
        return; // a command that opens something else: the previous choice stays shown
    // The box keeps exactly one item, at index 0, carrying the tag as Qt::UserRole data.
    removeItem(0);
    clear();
    m_currentAction = action;
    addItem(title);
    setCurrentIndex(0);
    setItemData(0, tag, Qt::UserRole);
}

void CMenuComboBox::showPopup()
{
    QComboBox::showPopup();
    if (!m_menu)
        return;
    // The menu is at least as wide as the box and opens at its bottom-left corner.
    m_menu->setMinimumWidth(width());
    m_menu->popup(mapToGlobal(rect().bottomLeft()));
}

void CMenuComboBox::hidePopup()
{
    // Closing the menu emits aboutToHide, which reaches menuHidden() and hides the base popup.
    if (m_menu)
        m_menu->close();
    else
        QComboBox::hidePopup();
}

void CMenuComboBox::menuHidden()
{
    // Calls the base directly; hidePopup() here would close the menu again.
    QComboBox::hidePopup();
}

} // namespace Quillmap
