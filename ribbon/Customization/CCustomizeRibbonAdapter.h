// Fits the kit's customise dialog to this application: only its ribbon page,
// the framework's own texts, the three command categories, names for new
// tabs and groups, contextual pages kept out of the ribbon tree, the rename
// dialog and the add-command warning adjusted, and OK handed to the
// configuration manager (which stores and propagates the layout).
//
// The adapter filters every event of the application (one per window, each
// making the same idempotent changes). Owned by its configuration manager;
// the widget pointers point into the kit's dialog, which owns them.
// Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QTreeView;

namespace Qtitan {
class RibbonCustomizeDialog;
}

namespace Quillmap {

class CRibbonConfigurationManager;
class CvqRibbonBar;

class RIBBONDECK_EXPORT CCustomizeRibbonAdapter : public QObject {
    Q_OBJECT
public:
    CCustomizeRibbonAdapter(CvqRibbonBar* bar, CRibbonConfigurationManager* manager);
    ~CCustomizeRibbonAdapter() override;

    // Restyles the dialog once and starts filtering the application's events.
    void setData();
    bool eventFilter(QObject* watched, QEvent* event) override;

    void setButtonStyleForButtonBox(QDialogButtonBox* box);
    void configureLabels(QFrame* frame);
    void configureButtons(QFrame* frame);
    void configureComboBoxes(QFrame* frame);
    void configureTreeViewes(QFrame* frame);
    void configureLayouts(QFrame* frame);
    void hideContextualPagesInMainTree();
    void resetCurrentPageId();

    void setTitle(const QString& title);
    QString title() const;
    Qtitan::RibbonCustomizeDialog* ribbonCustomizeDialog() const;
    QString defaultStyleSheet() const;

public slots:
    void newTabClickSlot();
    void newGroupClickSlot();
    void currentIndexChangedSlot(int index);
    void okClickedSlot();
    void cancelClickedSlot();

private:
    QString m_title;
    CvqRibbonBar* m_ribbonBar = nullptr;
    CRibbonConfigurationManager* m_configurationManager = nullptr;
    QLabel* m_labels[5] = {};
    QPushButton* m_buttons[8] = {};
    QComboBox* m_comboBoxes[2] = {};
    QPointer<QTreeView> m_treeViews[2];
    QLayout* m_layouts[7] = {};
    QString m_defaultStyleSheet;
};

} // namespace Quillmap

// Reacts to the customise dialog being shown: its ribbon page comes first,
// contextual pages are hidden in the ribbon tree, every window remembers its
// current tab. A child of the dialog; the adapter may go first.
class RIBBONDECK_EXPORT CCustomizeDialogFilter : public QObject {
    Q_OBJECT
public:
    CCustomizeDialogFilter(Quillmap::CCustomizeRibbonAdapter* adapter, QObject* parent);
    ~CCustomizeDialogFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<Quillmap::CCustomizeRibbonAdapter> m_adapter;
};
