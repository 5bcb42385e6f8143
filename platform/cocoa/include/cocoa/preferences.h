// The application's preferences: one typed store per application id, kept in
// one file under the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config), named "<application id>.preferences.json".
//
// Values keep their type: bool, int, qlonglong, double, QString, QByteArray,
// QDateTime (stored in UTC), and lists and maps of these. Every change is
// written at once and atomically (the file is replaced whole), so another
// process or the next run sees it and a crash never leaves half a file. Every
// read goes to the file, so two stores of one id never disagree.
//
// Thread: any thread; calls are serialised by one process-wide lock.
#pragma once

#include "quillmapcocoa_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace cocoa {

class QUILLMAPCOCOA_EXPORT Preferences {
public:
    // The store of applicationId; by default the current application's.
    explicit Preferences(const QString& applicationId = currentApplicationId());

    // The id set below, else the Qt application's name, else "quillmap".
    static QString currentApplicationId();
    static void setCurrentApplicationId(const QString& applicationId);

    // The folder of every store: set one (tests use a temporary folder), or
    // pass an empty text to go back to the user's configuration folder.
    static void setFolder(const QString& folder);
    static QString folder();

    QString applicationId() const { return m_applicationId; }
    QString filePath() const;

    bool contains(const QString& key) const;
    // The stored value, or fallback when there is none.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool boolValue(const QString& key) const;          // false when absent
    qlonglong integerValue(const QString& key) const;  // 0 when absent or not a number
    QString stringValue(const QString& key) const;     // null when absent
    QStringList keys() const;
    QVariantMap dictionaryRepresentation() const;

    // Store or remove one value; false when the file could not be written
    // (the earlier file then stays as it was). An invalid QVariant removes.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);

private:
    QString m_applicationId;
};

} // namespace cocoa
