/*
 * Converts a menu entry's represented object to and from the stored QVariant. Strings and 64-bit
 * integers pass through unchanged, a null goes in as integer 0, and an invalid input gives an
 * invalid result.
 */
#include "RepresentedObjectHelper.h"

QVariant RepresentedObjectHelper::convertRepresentedObjectToVariant(const QVariant& object)
{
    if (!object.isValid())
        return {};
    switch (object.metaType().id()) {
    case QMetaType::QString:
        return object.toString();
    case QMetaType::LongLong:
        return object.toLongLong();
    case QMetaType::Nullptr:
        return qlonglong(0);
    default:
        break;
    }
    // Numbers of other widths, booleans, reals and any other object break the contract.
    Q_ASSERT_X(false, "convertRepresentedObjectToVariant", "a represented object is a string, a 64-bit integer or null");
    return {};
}

QVariant RepresentedObjectHelper::convertVariantToRepresentedObject(const QVariant* variant)
{
    if (!variant || !variant->isValid())
        return {};
    switch (variant->metaType().id()) {
    case QMetaType::QString:
        return variant->toString();
    case QMetaType::LongLong: {
        const qlonglong value = variant->toLongLong();
        // Zero is the stored form of null, so a host that stored integer 0 reads null back, never
        // 0.
        return value == 0 ? QVariant::fromValue(nullptr) : QVariant(value);
    }
    default:
        return {};
    }
}
