// The press that opened a drop-down (a gallery's arrow), and whether a later
// press is the second press of the same double click: that press belongs to
// the click that opened the drop-down, wherever the drop-down lies.
#pragma once

#include "qtitan/OfficePopupMenu.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QStyleHints>

#include <algorithm>
#include <utility>

namespace Qtitan::detail {

struct OpeningPress {
    bool valid = false;
    QPoint global;
    quint64 time = 0;

    void set(const QMouseEvent* event) { *this = {true, event->globalPosition().toPoint(), event->timestamp()}; }

    // True when event is the second press of the opening double click; asks
    // once: any later press is the drop-down's own.
    bool takeSecondPress(const QMouseEvent* event)
    {
        if (!std::exchange(valid, false))
            return false;
        const QStyleHints* hints = QGuiApplication::styleHints();
        return event->timestamp() - time < quint64(hints->mouseDoubleClickInterval())
            && (event->globalPosition().toPoint() - global).manhattanLength()
                   <= std::max(hints->mouseDoubleClickDistance(), 1);
    }
};

} // namespace Qtitan::detail

namespace Qtitan {

struct OfficePopupMenu::Private {
    detail::OpeningPress opening;
};

} // namespace Qtitan
