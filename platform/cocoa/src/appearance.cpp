/*
 * Works out whether the interface is light or dark. An override set through setEffectiveAppearance
 * wins, then the QUILLMAP_APPEARANCE environment variable, then the lightness of the GUI palette's
 * window colour. A change to the override emits appearanceChanged on the process-wide notifier
 * only when the effective result actually differs.
 */
#include "cocoa/appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace cocoa {

namespace {

// Zero means no override; setEffectiveAppearance stores only AppearanceLight or AppearanceDark,
// and turns any other mode into zero.
int s_override = 0;

int systemAppearance()
{
    const QByteArray forced = qgetenv("QUILLMAP_APPEARANCE").toLower();
    if (forced == "dark")
        return AppearanceDark;
    if (forced == "light")
        return AppearanceLight;
    // Without a QGuiApplication there is no palette to ask, so the answer is light.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return AppearanceLight;
    // Lightness runs from 0 to 255, so a window colour of lightness 127 counts as dark and 128 as
    // light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? AppearanceDark : AppearanceLight;
}

} // namespace

int effectiveAppearance()
{
    return s_override == AppearanceLight || s_override == AppearanceDark ? s_override : systemAppearance();
}

void setEffectiveAppearance(int mode)
{
    const int before = effectiveAppearance();
    s_override = mode == AppearanceLight || mode == AppearanceDark ? mode : 0;
    const int after = effectiveAppearance();
    if (before != after)
        emit AppearanceNotifier::instance()->appearanceChanged(after);
}

AppearanceNotifier::AppearanceNotifier() = default;

AppearanceNotifier* AppearanceNotifier::instance()
{
    static AppearanceNotifier* notifier = new AppearanceNotifier; // process-wide, never destroyed
    return notifier;
}

} // namespace cocoa
