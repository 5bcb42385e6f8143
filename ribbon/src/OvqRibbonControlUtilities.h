// Localised strings of the framework bundle and the light/dark appearance of
// the ribbon's controls.
//
// Thread: main thread.
#pragma once

#include "ribbondeck_export.h"

#include <QString>

class QObject;

class RIBBONDECK_EXPORT OvqRibbonControlUtilities {
public:
    // The string of identifier in the bundle's tables; the identifier itself
    // when no table has it, "" for a null identifier.
    static QString localizedNSStringWithId(const QString& identifier);
    static QString localizedStringWithId(const QString& identifier);
    // 1 light, 2 dark: the current drawing appearance.
    static int appearanceMode();
    static bool isAppearanceModeDark();
    // Switches the object's icon to the current appearance (once per change).
    static void changeIconAppearenceForObject(QObject* object);
    // Colours a text separator for the appearance of the application style.
    static void changeStyleOfSeparator(QObject* object);
};
