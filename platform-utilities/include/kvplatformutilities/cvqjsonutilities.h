// Reading, inspecting, changing, writing and storing JSON documents.
//
// A JSON value is a QVariant: an object is a QVariantMap, an array a
// QVariantList, a string a QString, a boolean a bool, an integer a qlonglong
// (as the reader makes it; int is accepted too), a real a double, null
// QVariant::fromValue(nullptr); an invalid QVariant means no value. Values are
// the caller's own copies: a document from Parse can be changed through the
// Set functions like any other object value.
//
// Text is UTF-8 on the wire and in files. Writing is compact (no blanks or
// line breaks); object keys come out sorted. No state is kept: calls may run
// on any thread, but two that change the same value or write the same file at
// once must be serialised by the caller.
#pragma once

#include "kvplatformutilities_export.h"

#include <tarnwick/cstring.h>

#include <QVariant>

class KVPLATFORMUTILITIES_EXPORT CvqJsonUtilities {
public:
    // The object or array the text holds; no value for anything else (text
    // that is not strict JSON, a bare string, number, boolean or null, an
    // empty text, more than 512 nested containers). An integer literal gives
    // a qlonglong (a double beyond its range), a number with a fraction or an
    // exponent a double; of duplicate keys the last counts. An escaped lone
    // surrogate ("\ud800") gives that one UTF-16 unit, as Dump writes it.
    static QVariant Parse(const CString& text);
    // Compact JSON of an object or array, which Parse reads back to an equal
    // value of the same kinds: a double always with a fraction or an exponent
    // (1.0, -0.0, 1e+16), a lone surrogate of a string as its \u escape.
    // Empty for anything else, and for a value that holds something JSON
    // cannot carry (a date, NaN or infinity, more than 512 nested containers, ...).
    static CString Dump(const QVariant& value);
    // A string as its bare text, a boolean as true/false, a number as its
    // shortest digits, null or no value as empty, an object or array as Dump.
    static CString JsonToString(const QVariant& value);
    // JsonToString, empty for no value.
    static CString SerializeValue(const QVariant& value);

    // Type tests; all false for no value.
    static bool isString(const QVariant& value);
    static bool isArray(const QVariant& value);
    static bool isDictionary(const QVariant& value);
    static bool isBool(const QVariant& value);
    static bool isNumber(const QVariant& value);    // a number that is not a boolean
    static bool isLongLong(const QVariant& value);  // a 64-bit integer
    static bool isInt(const QVariant& value);       // a 32-bit integer

    // The member's text when object is an object and the member a string, else empty.
    static CString GetStringValue(const QVariant& object, const CString& key);
    // The member's truth when it is a number or boolean (non-zero is true), else false.
    static bool GetBoolValue(const QVariant& object, const CString& key);
    // Set or replace a member; nothing happens unless object holds an object.
    static void SetStringValue(QVariant* object, const CString& key, const CString& value);
    static void SetJsonValue(QVariant* object, const CString& key, const QVariant& value);

    // Parse of the file's text up to its first NUL byte; no value for a
    // missing, unreadable or empty file.
    static QVariant ParseFromFile(const CString& path);
    // Stores JsonToString(value) (no trailing newline) through a temporary file
    // renamed over path, so path holds either the old or the whole new text.
    // False, with path untouched, when the value cannot be written as JSON or
    // the file cannot be written.
    static bool SaveToFile(const CString& path, const QVariant& value);
};
