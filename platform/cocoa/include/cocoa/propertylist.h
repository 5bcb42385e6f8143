// Property lists read and written through libplist, converted to and from
// QVariant in this one place.
//
// Mapping (the type an NSNumber would report is kept):
//   dictionary <-> QVariantMap        array   <-> QVariantList (QStringList too)
//   string     <-> QString            boolean <-> bool
//   integer    <-> qlonglong          real    <-> double
//   data       <-> QByteArray         date    <-> QDateTime (UTC)
// int, uint and qulonglong are written as integers, float as real. A value a
// property list cannot hold (an invalid or null QVariant, a colour, ...) makes
// the write fail: nothing is silently dropped.
//
// Thread: any; no shared state. Warnings about the data go to the Qt log, or
// into *warnings when the caller collects them (a worker thread that leaves
// the logging to the thread that takes its result).
#pragma once

#include "quillmapcocoa_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace cocoa::PropertyList {

enum class Format { Xml, Binary };

// Parses XML or binary property-list data. An invalid QVariant (and the
// reason in *error) when the data is not a property list.
QUILLMAPCOCOA_EXPORT QVariant read(const QByteArray& data, QString* error = nullptr, QStringList* warnings = nullptr);
QUILLMAPCOCOA_EXPORT QVariant readFile(const QString& path, QString* error = nullptr,
                                       QStringList* warnings = nullptr);

// An empty array (and the reason in *error) when value holds something a
// property list cannot represent.
QUILLMAPCOCOA_EXPORT QByteArray write(const QVariant& value, Format format = Format::Xml, QString* error = nullptr);
// Writes atomically (a temporary file renamed over the target).
QUILLMAPCOCOA_EXPORT bool writeFile(const QString& path, const QVariant& value, Format format = Format::Xml,
                                    QString* error = nullptr);

} // namespace cocoa::PropertyList
