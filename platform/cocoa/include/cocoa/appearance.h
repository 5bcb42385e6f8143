// The effective appearance of the application: 1 light, 2 dark.
//
// By default it follows the application palette (a dark window colour means
// the dark appearance) or $QUILLMAP_APPEARANCE ("light" or "dark"); a host or
// a test can fix it with setEffectiveAppearance(). Changes are announced by
// AppearanceNotifier::instance()->appearanceChanged on the main thread.
//
// Thread: main thread.
#pragma once

#include "quillmapcocoa_export.h"

#include <QObject>

namespace cocoa {

enum AppearanceMode { AppearanceLight = 1, AppearanceDark = 2 };

// The current drawing appearance: AppearanceLight or AppearanceDark.
QUILLMAPCOCOA_EXPORT int effectiveAppearance();
// Fixes the appearance (1 or 2); 0 returns to following the system.
QUILLMAPCOCOA_EXPORT void setEffectiveAppearance(int mode);

class QUILLMAPCOCOA_EXPORT AppearanceNotifier : public QObject {
    Q_OBJECT
public:
    static AppearanceNotifier* instance();

Q_SIGNALS:
    void appearanceChanged(int mode);

private:
    AppearanceNotifier();
};

} // namespace cocoa
