// A page of the ribbon bar: a row of groups shown under its tab. The page
// owns its groups (Qt children). Groups are laid out from the left; when the
// page is too narrow, groups from the right switch to their small size.
#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class RibbonBar;
class RibbonGroup;

class QUILLMAPQTITAN_EXPORT RibbonPage : public QWidget {
    Q_OBJECT
public:
    explicit RibbonPage(QWidget* parent = nullptr);
    // A page for bar with that tab title; addPage puts it on the bar.
    RibbonPage(RibbonBar* bar, const QString& title);
    ~RibbonPage() override;

    // The bar that holds the page, null while detached.
    RibbonBar* ribbonBar() const;

    QString title() const;
    void setTitle(const QString& title);

    RibbonGroup* addGroup(const QString& title);
    RibbonGroup* addGroup(const QIcon& icon, const QString& title);
    void addGroup(RibbonGroup* group);
    // The page's group factory: every group the page creates by title comes
    // from here, so a subclass decides the group class.
    virtual RibbonGroup* insertGroup(int index, const QString& title);
    // Adopts group at index (appended when index is out of range).
    void insertGroup(int index, RibbonGroup* group);
    // Takes the group off the page without deleting it.
    void detachGroup(RibbonGroup* group);
    // Deletes the group.
    void removeGroup(RibbonGroup* group);
    void clearGroups();

    int groupCount() const;
    RibbonGroup* group(int index) const;
    int groupIndex(RibbonGroup* group) const;
    QList<RibbonGroup*> groups() const;

    ContextColor contextColor() const;
    void setContextColor(ContextColor color);
    QString contextTitle() const;
    void setContextTitle(const QString& title);
    QString contextGroupName() const;
    void setContextGroupName(const QString& name);

    QSize sizeHint() const override;

    // Fits the groups into the page's current width now, or, while the page
    // cannot be seen (hidden, no width yet, under the bar's current page),
    // as soon as it can.
    void updateLayout();
    // Marks the page for layout: it is fitted once at the next turn of the
    // event loop, however many changes came before, and not while it cannot
    // be seen.
    void invalidateLayout();
    // Fits the groups now when a change is waiting and the page can be seen;
    // the bar calls it when the page comes on top.
    void layoutIfNeeded();
    bool isInLayout() const;
    // How many times the groups have been fitted (for tests).
    int layoutCount() const;

Q_SIGNALS:
    void titleChanged(const QString& title);
    void contextColorChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
