// Keeps a popup menu open until a mouse button has been released since it
// was shown: the release that ends the press which opened the menu must not
// be the one that closes it. Parented to its menu (the menu owns it) and
// installed on it by the menu's creator.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>

namespace Quillmap {

class RIBBONDECK_EXPORT CPopupMenuFilter : public QObject {
    Q_OBJECT
public:
    explicit CPopupMenuFilter(QObject* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_released = false;
};

} // namespace Quillmap
