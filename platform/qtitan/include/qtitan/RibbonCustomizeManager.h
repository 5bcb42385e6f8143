// The customisation of one ribbon bar: stable ids for its pages, groups and
// actions, command categories for the customise dialog, the default layout,
// an edit copy of the layout that commit() applies, and the saved-state XML.
//
// Ids are made from the objects' names or titles when first asked for and
// then stick to the object, so windows built the same way give the same ids.
// Pages and groups the user makes come from createPageInstance() and
// createGroupInstance(). Owned by its bar.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

#include "qtitan/Qtitan.h"

class QAction;
class QIODevice;
class QToolBar;

namespace Qtitan {

class RibbonBar;
class RibbonGroup;
class RibbonPage;

class QUILLMAPQTITAN_EXPORT RibbonCustomizeManager : public QObject {
    Q_OBJECT
public:
    explicit RibbonCustomizeManager(RibbonBar* ribbonBar);
    ~RibbonCustomizeManager() override;

    RibbonBar* ribbonBar() const;

    QString pageId(RibbonPage* page) const;
    QString groupId(RibbonGroup* group) const;
    QString actionId(QAction* action) const;

    // Every action of the bar's groups and their menus, and of the categories.
    QList<QAction*> actionsAll() const;

    void addToCategory(const QString& category, RibbonPage* page);
    void addToCategory(const QString& category, RibbonGroup* group);
    void addToCategory(const QString& category, QAction* action);
    QStringList categories() const;
    QList<RibbonPage*> pagesByCategory(const QString& category) const;
    QList<RibbonGroup*> groupsByCategory(const QString& category) const;
    QList<QAction*> actionsByCategory(const QString& category) const;

    // The bar's current layout becomes the one reset() goes back to.
    void setDefaultState();
    // Back to the default layout: the edit copy in edit mode, the bar
    // otherwise. A tool bar is not the ribbon's and is left alone.
    void reset(QToolBar* toolBar = nullptr);
    // Applies the edit copy to the bar (edit mode only).
    void commit();
    bool isEditMode() const;
    // Entering takes a copy of the bar's layout to edit; leaving drops it.
    void setEditMode(bool edit);

    bool saveStateToDevice(QIODevice* device, bool autoFormatting = true);
    // Applies a saved state. Malformed input, or ids this bar does not
    // know, leave the bar as it is and give false.
    bool loadStateFromDevice(QIODevice* device);

    // Factories of the pages and groups the user makes (parentless).
    virtual RibbonPage* createPageInstance();
    virtual RibbonGroup* createGroupInstance();

    // The kit's own customise widgets work on the manager's private state.
    struct Private;
    Private* d_func() const;

private:
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
