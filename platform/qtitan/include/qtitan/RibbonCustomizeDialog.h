// The customise dialog of a ribbon bar: a list of pages on the left (General,
// Customize Ribbon) and the chosen page in a frame, OK and Cancel below.
// Showing it puts the bar's customise manager into edit mode; OK applies the
// edited layout before anyone else hears of the click; Cancel drops it.
// Made by RibbonBar::customizeDialog(), which owns it. It follows a change of
// the application palette (a theme switch) even under a style sheet.
//
// Layout (what code fitting the dialog may rely on): the dialog's QVBoxLayout
// holds a QHBoxLayout (the QListWidget of pages, then the QFrame holding the
// pages) and then the QDialogButtonBox.
#pragma once

#include <QDialog>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class RibbonBar;

class QUILLMAPQTITAN_EXPORT RibbonCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit RibbonCustomizeDialog(RibbonBar* bar);
    ~RibbonCustomizeDialog() override;

    RibbonBar* ribbonBar() const;

    int pageCount() const;
    QWidget* pageByIndex(int index) const;
    int currentPageIndex() const;
    void setCurrentPageIndex(int index);

    void setVisible(bool visible) override;

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
