// What the picker adds to the base style's indicators on a dark palette.
#pragma once

#include <QColor>
#include <QPalette>

namespace TaskResourcesLook {

// The base style edges a check box or radio in a shade darker than the window
// colour; a dark palette's list and menu are that dark already, so there the
// indicators vanish unless they get an edge of their own.
inline bool needsIndicatorEdge(const QPalette& palette)
{
    return palette.color(QPalette::Base).lightness() < palette.color(QPalette::Text).lightness();
}

inline QColor indicatorEdge(const QPalette& palette)
{
    return palette.color(QPalette::Light);
}

} // namespace TaskResourcesLook
