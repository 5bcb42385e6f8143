// The small dialog that renames a tab or group of the customise page.
#pragma once

#include <QDialog>

class QLineEdit;

namespace Qtitan::detail {

class RibbonRenameDialog : public QDialog {
    Q_OBJECT
public:
    RibbonRenameDialog(const QString& name, QWidget* parent);

    QString name() const;

private:
    QLineEdit* m_edit;
};

} // namespace Qtitan::detail
