// A group of a ribbon page: controls laid out in columns above a caption.
// The group owns its controls (Qt children) and the actions it creates.
// Actions added to the group are its QWidget actions; a control whose action
// is hidden leaves the layout.
#pragma once

#include <QIcon>
#include <QToolButton>
#include <QWidget>

#include <memory>

#include "qtitan/RibbonControlSizeDefinition.h"

class QMenu;

namespace Qtitan {

class RibbonControl;
class RibbonPage;

class QUILLMAPQTITAN_EXPORT RibbonGroup : public QWidget {
    Q_OBJECT
public:
    explicit RibbonGroup(QWidget* parent = nullptr);
    RibbonGroup(RibbonPage* page, const QString& title);
    ~RibbonGroup() override;

    RibbonPage* ribbonPage() const;

    QString title() const;
    void setTitle(const QString& title);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    using QWidget::addAction;
    // A new action shown by a RibbonButton: large for Qt::ToolButtonTextUnderIcon,
    // small otherwise. The group owns the action; the menu stays the caller's.
    // The button is made when the group is first measured (its page comes on
    // view) or its control is; until then the action alone holds the state.
    QAction* addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style,
                       QMenu* menu = nullptr,
                       QToolButton::ToolButtonPopupMode mode = QToolButton::MenuButtonPopup);
    // Puts any widget into the group; returns the action that stands for it.
    QAction* addWidget(QWidget* widget);
    void addControl(RibbonControl* control);
    // Takes the control out of the group without deleting it.
    void removeControl(RibbonControl* control);

    RibbonControl* controlByAction(QAction* action) const;
    RibbonControl* controlByIndex(int index) const;
    int controlCount() const;

    Qt::Alignment controlsAlignment() const;
    void setControlsAlignment(Qt::Alignment alignment);
    int controlsSpacing() const;
    void setControlsSpacing(int spacing);

    // Deletes every control and every action of the group.
    void clear();

    RibbonControlSizeDefinition::GroupSize currentSize() const;
    // Lays the group out at size; the page calls it while fitting its groups.
    void setCurrentSize(RibbonControlSizeDefinition::GroupSize size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The kit's width of the group at size. Kept until a control's size,
    // the controls shown, the title or its font changes.
    int widthAtSize(RibbonControlSizeDefinition::GroupSize size) const;

    // Places the controls now; the page, when there is one, fits its groups
    // again at its next layout. On a page that cannot be seen (under the
    // current page, hidden) the page places them once it comes on view.
    void updateLayout();

Q_SIGNALS:
    void titleChanged(const QString& title);

protected:
    bool event(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class RibbonPage;
    // Counts the widths computed afresh: changes when the group changed.
    int measureGeneration() const;
    // The width sizeHint() gives at size, a subclass's additions included,
    // without laying anything out: sizeHint() is asked while currentSize()
    // reads size. A subclass's sizeHint() thus follows currentSize(), as
    // one that adds to RibbonGroup::sizeHint() does.
    int sizeHintWidthAt(RibbonControlSizeDefinition::GroupSize size) const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
