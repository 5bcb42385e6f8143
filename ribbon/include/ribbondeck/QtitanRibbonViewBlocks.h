// The host's callbacks: the fourteen block types of the ribbon view controller.
// Strings are QString, numbers and objects QVariant (a string, a 64-bit
// integer, null or nothing), dictionaries QVariantMap with the reply keys of
// RibbonDataVocabulary.h. Out-parameters stay pointers and are never null.
//
// Thread: every block is called on the main thread, synchronously.
#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QWidget;

// A chosen command: groupTag is -1 except for gallery items; object is the
// entry's represented object, or its parent tag as a number.
using PerformedActionBlock =
    std::function<void(const QString& action, const QString& title, int groupTag, int tag, const QVariant& object)>;
// Entries (description dictionaries or marker data) of a dynamic menu.
using MenuBlock = std::function<QVariantList(const QString& menuAction)>;
// Enabled state as the result, *visible (true before the call) and *outObject
// (invalid before the call) for data the host hands back.
using ValidateToolbarItemBlock =
    std::function<bool(const QString& reserved, const QString& identifier, bool* visible, QVariant* outObject)>;
// Reply with the enabled, hidden, title and checked keys. *info is invalid
// except for the font size list, where it holds a QVariantMap the host may
// replace.
using ValidateMenuItemBlock = std::function<QVariantMap(const QString& action, const QString& identifier,
                                                        const QString& title, int tag, QVariant* info)>;
using ValidateGalleryItemBlock = std::function<QVariantMap(const QString& action, const QString& title, int tag)>;
using ResourcesDataBlock = std::function<QVariantMap(int sourceOfResources, int reserved)>;
using HasResourceBlock = std::function<bool(const QString& name, const QString& reserved)>;
using OnResourceClickedBlock = std::function<bool(int row)>;
using ResourceCountBlock = std::function<int()>;
using CheckedToolbarItemBlock = std::function<bool(const QString& identifier)>;
using CurrentThemeNameBlock = std::function<QString()>;
using CurrentThemeImageBlock = std::function<QImage()>;
// The map view that takes the keyboard focus back.
using CurrentViewFromMapWindowControllerBlock = std::function<QWidget*()>;
// A value of the font control: a QString (family or size) or a QColor.
using SendDataToHandlerBlock =
    std::function<void(const QString& identifier, const QString& action, int tag, const QVariant& value)>;
