// Drops mouse-move, hover and tool-tip events of this window's ribbon dialogs
// while the window is not the one the user works in, so a dialog behind
// another window or application does not light up under the pointer.
//
// One per ribbon bar (its Qt child); filters every event of the application
// while it exists. Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>

class CRibbonControlHelper;

namespace Quillmap {

class RIBBONDECK_EXPORT CWindowKeyEventFilter : public QObject {
    Q_OBJECT
public:
    CWindowKeyEventFilter(CRibbonControlHelper* bridge, QObject* parent);
    ~CWindowKeyEventFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CRibbonControlHelper* m_controlHelper = nullptr;
};

} // namespace Quillmap
