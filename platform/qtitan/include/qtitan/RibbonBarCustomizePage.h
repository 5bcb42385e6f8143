// The "Customize Ribbon" page of the customise dialog. Left: a category
// chooser and the commands, groups or tabs of that category. Right: the
// ribbon's tabs, groups and commands as a QTreeWidget, edited in place
// (Add, Remove, New Tab, New Group, Rename, Reset, Up, Down; a tab's check
// box shows or hides it). Only custom groups take commands; trying anything
// else shows a warning box whose parent is this page.
//
// The page edits the customise manager's edit copy: setupPage() fills the
// tree from it, applyChanges() writes the tree back.
#pragma once

#include <QWidget>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class RibbonBar;

class QUILLMAPQTITAN_EXPORT RibbonBarCustomizePage : public QWidget {
    Q_OBJECT
public:
    explicit RibbonBarCustomizePage(RibbonBar* bar, QWidget* parent = nullptr);
    ~RibbonBarCustomizePage() override;

    RibbonBar* ribbonBar() const;

    // Offers a category of the customise manager in the chooser; once any is
    // offered, only the offered ones are listed, in the order offered.
    void addCustomCategory(const QString& category);

    void setupPage();
    void applyChanges();
    // Shows the commands' icons as they are now (the customise dialog calls
    // it when the application's palette changes while it is open).
    void updateIcons();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
