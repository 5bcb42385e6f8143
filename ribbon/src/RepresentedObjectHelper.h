// Converts the represented object of a menu entry between the form the host
// and the descriptions use (nothing, a string, a 64-bit integer, null) and the
// QVariant kept in the "RepresentedObject" property.
//
//   host form                      stored              read back
//   invalid QVariant (nothing)     invalid             invalid
//   QString                        QString             QString
//   qlonglong n                    qlonglong n         qlonglong n; null when n is 0
//   null (std::nullptr_t)          qlonglong 0         null
//
// Any other host form is a programming error; any other stored type reads
// back as nothing.
#pragma once

#include "ribbondeck_export.h"

#include <QVariant>

class RIBBONDECK_EXPORT RepresentedObjectHelper {
public:
    static QVariant convertRepresentedObjectToVariant(const QVariant& object);
    static QVariant convertVariantToRepresentedObject(const QVariant* variant);
};
