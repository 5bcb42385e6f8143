/*
 * Builds a labelled line edit, prefilled with the current name, above OK and Cancel buttons. OK
 * stays disabled while the trimmed text is empty, and name() returns that trimmed text once the
 * dialog has been accepted.
 */
#include "ribbonrenamedialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Qtitan::detail {

RibbonRenameDialog::RibbonRenameDialog(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RibbonRenameDialog"));
    setWindowTitle(tr("Rename"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Display name:"), this);
    m_edit = new QLineEdit(name, this);
    m_edit->setObjectName(QStringLiteral("lineEditName"));
    // Selecting the whole name lets the first keystroke replace it.
    m_edit->selectAll();
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty name is no name: OK waits for some text.
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Text of only spaces counts as empty, which matches what name() would return for it.
    auto update = [this, ok]() { ok->setEnabled(!m_edit->text().trimmed().isEmpty()); };
    connect(m_edit, &QLineEdit::textChanged, this, update);
    // Run once here so that the initial name sets OK's state before any edit happens.
    update();
}

QString RibbonRenameDialog::name() const
{
    return m_edit->text().trimmed();
}

} // namespace Qtitan::detail
