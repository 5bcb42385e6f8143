// A control of a ribbon group: the unit the group lays out. It keeps a size
// definition per group size and switches between them when the group changes
// size. Owned by its group (Qt parent) once added; the group given to the
// constructor is only remembered until a group adopts the control.
#pragma once

#include <QWidget>

#include <memory>

#include "qtitan/RibbonControlSizeDefinition.h"

class QAction;

namespace Qtitan {

class RibbonGroup;

class QUILLMAPQTITAN_EXPORT RibbonControl : public QWidget {
    Q_OBJECT
public:
    explicit RibbonControl(RibbonGroup* parentGroup = nullptr);
    ~RibbonControl() override;

    RibbonGroup* parentGroup() const;

    // The action the control stands for (null for pure layout controls).
    QAction* defaultAction() const;
    void setDefaultAction(QAction* action);

    RibbonControlSizeDefinition* sizeDefinition(RibbonControlSizeDefinition::GroupSize size) const;
    RibbonControlSizeDefinition::GroupSize currentSize() const;

    // Called by the group when it is laid out at another size.
    virtual void sizeChanged(RibbonControlSizeDefinition::GroupSize size);

    // What the control wants while its group is at size, whatever size the
    // group is at now; the page compares sizes with it before choosing one.
    virtual QSize sizeHintAt(RibbonControlSizeDefinition::GroupSize size) const;

    // True when the control needs a column of the group to itself.
    virtual bool isTall() const;

protected:
    bool event(QEvent* event) override;
    // The image size of the current definition changed; subclasses adapt.
    virtual void applyImageSize(RibbonControlSizeDefinition::ControlImageSize size);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
