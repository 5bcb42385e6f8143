// One item of a gallery group: an image with an optional caption, or a
// separator that heads the items after it. Items keep arbitrary data by role
// (Qt::DisplayRole is the caption, Qt::DecorationRole the icon,
// Qt::ToolTipRole the tool tip). An item belongs to the group it is in.
#pragma once

#include <QIcon>
#include <QObject>
#include <QVariant>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class RibbonGalleryGroup;

class QUILLMAPQTITAN_EXPORT RibbonGalleryItem : public QObject {
    Q_OBJECT
public:
    RibbonGalleryItem();
    ~RibbonGalleryItem() override;

    RibbonGalleryGroup* group() const;
    // Position in its group, -1 outside a group.
    int index() const;

    QVariant data(int role) const;
    void setData(int role, const QVariant& value);

    QString caption() const;
    void setCaption(const QString& caption);
    QIcon icon() const;
    void setIcon(const QIcon& icon);
    QString toolTip() const;
    void setToolTip(const QString& toolTip);

    bool isVisible() const;
    void setVisible(bool visible);
    bool isEnabled() const;
    void setEnabled(bool enabled);

    bool isSeparator() const;
    void setSeparator(bool separator);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
