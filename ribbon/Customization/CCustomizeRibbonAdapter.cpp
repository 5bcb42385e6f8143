/*
 * Adapts the ribbon customize dialog to the application's look and text. setData adds custom
 * categories and installs an app-wide filter and a dialog filter. It then locates widgets by their
 * position in the dialog's layouts and child lists, caching them in the m_labels, m_buttons,
 * m_comboBoxes, m_treeViews and m_layouts arrays for the slots. Every lookup checks counts or
 * casts first, so an unexpected form is left partly unchanged instead of being indexed out of
 * range. Each time the dialog shows, the dialog filter selects page 1, hides contextual pages in
 * the main tree and resets the current page id. OK then makes the configuration manager update all
 * ribbons.
 */
#include "CCustomizeRibbonAdapter.h"

#include "CRibbonConfigurationManager.h"
#include "ContextualPages/CContextualPageHelper.h"
#include "CvqRibbonControlUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonBarCustomizePage.h>
#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonPage.h>

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

namespace Quillmap {

namespace {


// Looks up the localized string for a Latin-1 resource identifier.
QString text(const char* identifier)
{
    return OvqRibbonControlUtilities::localizedStringWithId(QString::fromLatin1(identifier));
}

// The display text of index becomes the text of identifier.
void renameIndex(QTreeView* tree, const QModelIndex& index, const char* identifier)
{
    // Does nothing for a null tree or an invalid index, for example the parent of a top-level
    // item.
    if (tree && index.isValid())
        tree->model()->setData(index, text(identifier), Qt::EditRole);
}

} // namespace

CCustomizeRibbonAdapter::CCustomizeRibbonAdapter(CvqRibbonBar* bar, CRibbonConfigurationManager* manager)
    : m_ribbonBar(bar)
    , m_configurationManager(manager)
    , m_defaultStyleSheet(QStringLiteral("        QPushButton { min-width: 100px; }    "))
{
}

CCustomizeRibbonAdapter::~CCustomizeRibbonAdapter()
{
    // Removes the app-wide filter installed by setData, if the application object still exists.
    if (qApp)
        qApp->removeEventFilter(this);
}

Qtitan::RibbonCustomizeDialog* CCustomizeRibbonAdapter::ribbonCustomizeDialog() const
{
    return m_ribbonBar ? m_ribbonBar->customizeDialog() : nullptr;
}

QString CCustomizeRibbonAdapter::defaultStyleSheet() const
{
    return m_defaultStyleSheet;
}

void CCustomizeRibbonAdapter::setTitle(const QString& title)
{
    m_title = title;
}

QString CCustomizeRibbonAdapter::title() const
{
    return m_title;
}

void CCustomizeRibbonAdapter::setData()
{
    // The app-wide filter goes in before the dialog check, so rename dialogs and warnings are
    // handled even when this call returns early.
    qApp->installEventFilter(this);
    Qtitan::RibbonCustomizeDialog* dialog = ribbonCustomizeDialog();
    if (!dialog)
        return;
    dialog->setStyleSheet(m_defaultStyleSheet);
    dialog->setObjectName(QString::fromLatin1(objNameRibbonCustomizeDialog));
    // The filter is parented to the dialog, so it is destroyed with the dialog.
    auto* filter = new CCustomizeDialogFilter(this, dialog);
    dialog->installEventFilter(filter);

    // Page 1 is the page the dialog filter selects on show. The cast skips the categories if that
    // page is of another type.
    if (auto* page = qobject_cast<Qtitan::RibbonBarCustomizePage*>(dialog->pageByIndex(1))) {
        page->addCustomCategory(categoryAllCommands);
        page->addCustomCategory(categoryCommandsNotInRibbon);
        page->addCustomCategory(categoryMainTabs);
    }

    // Expects a vertical layout with the body at item 0 and the button box at item 1; anything
    // else stops here, after the style and filters are set.
    auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
    if (!layout || layout->count() < 2)
        return;
    if (QLayout* body = layout->itemAt(0)->layout()) {
        if (body->count() > 0)
            if (auto* list = qobject_cast<QListWidget*>(body->itemAt(0)->widget()))
                list->hide();
        if (body->count() > 1) {
            if (auto* frame = qobject_cast<QFrame*>(body->itemAt(1)->widget())) {
                // Each configure step checks its own child counts, so one failing lookup does not
                // stop the others.
                configureLabels(frame);
                configureButtons(frame);
                configureComboBoxes(frame);
                configureTreeViewes(frame);
                configureLayouts(frame);
            }
        }
    }
    if (auto* box = qobject_cast<QDialogButtonBox*>(layout->itemAt(1)->widget())) {
        box->setContentsMargins(0, 0, 7, 5);
        setButtonStyleForButtonBox(box);
        connect(box, &QDialogButtonBox::accepted, this, &CCustomizeRibbonAdapter::okClickedSlot);
        connect(box, &QDialogButtonBox::rejected, this, &CCustomizeRibbonAdapter::cancelClickedSlot);
    }
}

void CCustomizeRibbonAdapter::setButtonStyleForButtonBox(QDialogButtonBox* box)
{
    if (!box)
        return;
    for (QAbstractButton* button : box->buttons())
        button->setFocusPolicy(Qt::NoFocus);
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
        cancel->setText(text("IDS_CANCEL_BUTTON"));
}

void CCustomizeRibbonAdapter::configureLabels(QFrame* frame)
{
    const QList<QLabel*> labels = frame->findChildren<QLabel*>();
    // Indices 4 to 8 are read below, so fewer than 9 labels means no label is touched.
    if (labels.size() < 9)
        return; // not the dialog form this expects
    for (int i = 0; i < 5; ++i)
        m_labels[i] = labels[4 + i];
    m_labels[0]->hide();
    m_labels[1]->hide();
    m_labels[2]->setText(text("IDS_CUSTOM_RIBBON_CHOOSE_COMMANDS_FROM"));
    m_labels[3]->setText(text("IDS_CUSTOM_RIBBON_CUSTOMIZE_RIBBON"));
    m_labels[4]->setText(text("IDS_CUSTOM_RIBBON_CUSTOMIZATION"));
}

void CCustomizeRibbonAdapter::configureButtons(QFrame* frame)
{
    const QList<QPushButton*> buttons = frame->findChildren<QPushButton*>();
    // Indices 5 to 12 are read, which needs at least 13 buttons.
    if (buttons.size() < 13)
        return;
    for (int i = 0; i < 8; ++i) {
        m_buttons[i] = buttons[5 + i];
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
    }
    static const char* const texts[] = {"IDS_CUSTOM_RIBBON_ADD_BUTTON",     "IDS_CUSTOM_RIBBON_REMOVE_BUTTON",
                                        "IDS_CUSTOM_RIBBON_NEW_TAB_BUTTON", "IDS_CUSTOM_RIBBON_NEW_GROUP_BUTTON",
                                        "IDS_CUSTOM_RIBBON_RENAME_BUTTON",  "IDS_CUSTOM_RIBBON_RESET_BUTTON"};
    // The six texts go to m_buttons 0..5; buttons 6 and 7 are only narrowed below.
    for (int i = 0; i < 6; ++i)
        m_buttons[i]->setText(text(texts[i]));
    m_buttons[6]->setStyleSheet(QStringLiteral("min-width: 25px; max-width: 40px;"));
    m_buttons[7]->setStyleSheet(QStringLiteral("min-width: 25px; max-width: 40px;"));
    // Buttons 2 and 3 get the rename slots, which set localized names on the tree's current index
    // after a click.
    connect(m_buttons[2], &QPushButton::clicked, this, &CCustomizeRibbonAdapter::newTabClickSlot);
    connect(m_buttons[3], &QPushButton::clicked, this, &CCustomizeRibbonAdapter::newGroupClickSlot);
    if (Qtitan::RibbonCustomizeDialog* dialog = ribbonCustomizeDialog())
        if (auto* layout = dialog->layout(); layout && layout->count() > 1)
            if (auto* box = qobject_cast<QDialogButtonBox*>(layout->itemAt(1)->widget()))
                box->setContentsMargins(0, 0, 7, 5);
}

void CCustomizeRibbonAdapter::configureComboBoxes(QFrame* frame)
{
    const QList<QComboBox*> combos = frame->findChildren<QComboBox*>();
    if (combos.size() < 2)
        return;
    m_comboBoxes[0] = combos[0];
    m_comboBoxes[1] = combos[1];
    m_comboBoxes[0]->setFocusPolicy(Qt::NoFocus);
    m_comboBoxes[1]->setFocusPolicy(Qt::NoFocus);
    // The first QFrame under the second combo is taken as its popup. Naming it lets eventFilter
    // block its close events.
    if (auto* popup = m_comboBoxes[1]->findChild<QFrame*>()) {
        popup->setObjectName(QStringLiteral("KvRibbonCommandsPopup"));
        popup->installEventFilter(this);
    }
    // The chosen category decides whether the command tree may sort; see currentIndexChangedSlot.
    connect(m_comboBoxes[1], &QComboBox::currentIndexChanged, this, &CCustomizeRibbonAdapter::currentIndexChangedSlot);
}

void CCustomizeRibbonAdapter::configureTreeViewes(QFrame* frame)
{
    const QList<QTreeView*> trees = frame->findChildren<QTreeView*>();
    if (trees.size() < 2)
        return;
    m_treeViews[0] = trees[0];
    m_treeViews[1] = trees[1];
    // The command tree starts sorted ascending by its first column.
    trees[0]->setSortingEnabled(true);
    trees[0]->sortByColumn(0, Qt::AscendingOrder);
    trees[0]->setAttribute(Qt::WA_MacShowFocusRect, false);
    trees[1]->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void CCustomizeRibbonAdapter::configureLayouts(QFrame* frame)
{
    static const char* const names[] = {"verticalLayout",   "verticalLayout_2",   "verticalLayout_3", "horizontalLayout_3",
                                        "horizontalLayout", "horizontalLayout_2", "verticalLayout_4"};
    // Layouts are found by object name; any missing one stays null and the checks below skip it.
    for (int i = 0; i < 7; ++i)
        m_layouts[i] = frame->findChild<QLayout*>(QString::fromLatin1(names[i]));
    for (int i = 0; i < 2; ++i)
        if (m_layouts[i])
            m_layouts[i]->setSpacing(3);
    if (auto* middle = qobject_cast<QBoxLayout*>(m_layouts[2])) {
        middle->setContentsMargins(20, 0, 15, 0);
        // The stretch of item 2 is cleared only when that item exists.
        if (middle->count() > 2)
            middle->setStretch(2, 0);
    }
    if (auto* row = qobject_cast<QBoxLayout*>(m_layouts[3])) {
        // An invisible button keeps the row's buttons apart as the form expects.
        auto* spacer = new QPushButton(frame);
        spacer->setStyleSheet(QStringLiteral("border-style: none; background-color: rgba(0, 0, 0, 0);"));
        spacer->setEnabled(false);
        row->addWidget(spacer, 0);
        // A spacing of -1 makes the row use the default spacing again.
        row->setSpacing(-1);
        // Clears the stretch of at most the first three items, bounded by the row's item count.
        for (int i = 0; i < 3 && i < row->count(); ++i)
            row->setStretch(i, 0);
    }
}

void CCustomizeRibbonAdapter::hideContextualPagesInMainTree()
{
    // If the second tree is not a QTreeWidget, nothing is hidden.
    auto* tree = qobject_cast<QTreeWidget*>(m_treeViews[1].data());
    if (!tree || !m_ribbonBar)
        return;
    const QList<Qtitan::RibbonPage*> pages = m_ribbonBar->pages();
    for (CContextualPageHelperBase* helper : m_ribbonBar->getContextualPages()) {
        // The page's index among the bar's pages is used as the tree's top-level row. For example,
        // a contextual page at index 3 hides top-level item 3. Detached pages give -1 and are
        // skipped.
        const int index = helper ? int(pages.indexOf(helper->contextPage())) : -1;
        if (index < 0 || !helper->contextPage())
            continue;
        if (QTreeWidgetItem* item = tree->topLevelItem(index))
            item->setHidden(true);
    }
}

void CCustomizeRibbonAdapter::resetCurrentPageId()
{
    if (m_configurationManager)
        m_configurationManager->resetCurrentPageId();
}

void CCustomizeRibbonAdapter::newGroupClickSlot()
{
    QTreeView* tree = m_treeViews[1];
    if (tree)
        renameIndex(tree, tree->currentIndex(), "IDS_NEW_CUSTOM_GROUP");
}

void CCustomizeRibbonAdapter::newTabClickSlot()
{
    QTreeView* tree = m_treeViews[1];
    if (!tree)
        return;
    // The current index is renamed as a group and its parent as a tab; a top-level current item
    // has an invalid parent, so only it is renamed.
    const QModelIndex group = tree->currentIndex();
    renameIndex(tree, group, "IDS_NEW_CUSTOM_GROUP");
    if (group.isValid())
        renameIndex(tree, group.parent(), "IDS_NEW_CUSTOM_TAB");
}

void CCustomizeRibbonAdapter::currentIndexChangedSlot(int index)
{
    // Sorting is turned off only for combo index 2 and back on for every other index.
    if (m_treeViews[0])
        m_treeViews[0]->setSortingEnabled(index != 2);
}

void CCustomizeRibbonAdapter::okClickedSlot()
{
    if (m_configurationManager)
        m_configurationManager->updateAllRibbonsAfterCustomize();
}

void CCustomizeRibbonAdapter::cancelClickedSlot()
{
    // Cancel clears the current item of the customize tree.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_treeViews[1].data()))
        tree->setCurrentItem(nullptr);
}

bool CCustomizeRibbonAdapter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only Show and Close events are examined; everything else passes on unfiltered.
    if (type != QEvent::Show && type != QEvent::Close)
        return false;
    const QString name = watched->objectName();
    if (type == QEvent::Show && name == QLatin1String(objNameRibbonRenameDialog)) {
        auto* dialog = qobject_cast<QWidget*>(watched);
        // Once per dialog: showing it again must not widen it again.
        if (CvqRibbonControlUtilities::widenOnce(dialog, 60))
            dialog->setFixedHeight(dialog->height());
        if (dialog) {
            if (auto* edit = dialog->findChild<QLineEdit*>()) {
                edit->setAttribute(Qt::WA_MacShowFocusRect, false);
                edit->setContextMenuPolicy(Qt::NoContextMenu);
            }
            setButtonStyleForButtonBox(dialog->findChild<QDialogButtonBox*>());
        }
    } else if (type == QEvent::Close && name == QLatin1String("KvRibbonCommandsPopup")) {
        // The commands popup's Close event is ignored and consumed, so closing it through that
        // event has no effect.
        event->ignore();
        return true;
    } else if (type == QEvent::Show) {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // Only warning boxes whose parent is the customize page get the localized add-control
        // error text.
        if (box && box->icon() == QMessageBox::Warning
            && qobject_cast<Qtitan::RibbonBarCustomizePage*>(box->parent()))
            box->setText(text("IDS_BCGBARRES_RIBBON_CUSTOMIZE_ADD_CONTROL_ERROR"));
    }
    // Every other watched event is passed on unchanged.
    return false;
}

} // namespace Quillmap

CCustomizeDialogFilter::CCustomizeDialogFilter(Quillmap::CCustomizeRibbonAdapter* adapter, QObject* parent)
    : QObject(parent)
    , m_adapter(adapter)
{
}

CCustomizeDialogFilter::~CCustomizeDialogFilter()
{
    m_adapter = nullptr;
}

bool CCustomizeDialogFilter::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    // Runs on every Show of the dialog, and only while an adapter is set.
    if (event->type() == QEvent::Show && m_adapter) {
        if (Qtitan::RibbonCustomizeDialog* dialog = m_adapter->ribbonCustomizeDialog()) {
            // Opens the customize page each time, the same page index that setData gave custom
            // categories.
            dialog->setCurrentPageIndex(1);
            m_adapter->hideContextualPagesInMainTree();
            m_adapter->resetCurrentPageId();
        }
    }
    return false;
}
