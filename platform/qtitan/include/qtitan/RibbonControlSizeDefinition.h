// How one ribbon control looks at each size of its group. A group is laid
// out at one of four sizes; every control keeps one definition per size and
// shows itself as the definition of its group's current size says.
// Owned by the control it belongs to.
#pragma once

#include <QObject>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class RibbonControl;

class QUILLMAPQTITAN_EXPORT RibbonControlSizeDefinition : public QObject {
    Q_OBJECT
public:
    // The sizes a group goes through as the bar gets narrower.
    enum GroupSize { GroupLarge = 1, GroupMedium = 2, GroupSmall = 4, GroupPopup = 8 };
    Q_ENUM(GroupSize)
    enum ControlImageSize { ImageNone = 0, ImageLarge = 1, ImageSmall = 2 };
    Q_ENUM(ControlImageSize)

    RibbonControlSizeDefinition(RibbonControl* control, GroupSize size);
    ~RibbonControlSizeDefinition() override;

    GroupSize groupSize() const;

    ControlImageSize imageSize() const;
    void setImageSize(ControlImageSize size);

    // Galleries: how many items the control shows at least and at most.
    int minimumItemCount() const;
    void setMinimumItemCount(int count);
    int maximumItemCount() const;
    void setMaximumItemCount(int count);

Q_SIGNALS:
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
