// Bundles: a resource folder found by its bundle identifier, resources by name
// and type, localised .strings tables, and the preferred localisations.
//
// A bundle folder holds an "Info.plist" with "CFBundleIdentifier" (and
// optionally "CFBundleDevelopmentRegion"), its resources at any depth, and one
// "<localisation>.lproj" folder per localisation with its .strings tables and
// localised resources. Bundles are found by identifier among the folders
// registered with registerBundle(), then below the search folders: those added
// with addSearchPath(), those in $QUILLMAP_BUNDLE_PATH (colon-separated) and
// <program folder>/../share/quillmap/bundles.
//
// Bundle objects live for the whole process (like NSBundle); pointers stay
// valid. Thread: any; lookups may run on several threads at once (the ribbon
// reads its descriptions on worker threads), registerBundle() waits for them.
#pragma once

#include "quillmapcocoa_export.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace cocoa {

class QUILLMAPCOCOA_EXPORT Bundle {
public:
    // The bundle with that identifier, or null when no known folder has it.
    static Bundle* bundleWithIdentifier(const QString& identifier);
    // The host's own bundle: the folder of the running program.
    static Bundle* mainBundle();

    // Declares the folder of a bundle; wins over the search folders. A later
    // registration of the same identifier replaces the folder of the bundle.
    static void registerBundle(const QString& identifier, const QString& folder);
    static void addSearchPath(const QString& folder);

    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    QString bundleIdentifier() const;
    QString bundlePath() const;

    // Path of the resource "name.type" (type may be empty when name carries its
    // extension): unlocalised resources first, then those of the preferred
    // localisations. Empty when there is none.
    QString pathForResource(const QString& name, const QString& type) const;
    // The first image resource called name with a known image extension.
    QString pathForImageResource(const QString& name) const;

    // The string of key in table ("Localizable" when empty) of the preferred
    // localisations, then of the development localisation. When no table has
    // it: value when value is not empty, else key; a null key gives value.
    QString localizedString(const QString& key, const QString& value, const QString& table = {}) const;

    // Localisations the bundle has (the names of its .lproj folders).
    QStringList localizations() const;
    QString developmentLocalization() const;
    // The bundle's localisations in the order of the preferred languages; the
    // development localisation when none matches. A bundle without
    // localisations (the host's) answers the preferred languages themselves.
    QStringList preferredLocalizations() const;

private:
    explicit Bundle(const QString& identifier, const QString& folder);
    void reset(const QString& folder);
    struct Private;
    std::unique_ptr<Private> d;
};

// The user's preferred languages, most preferred first ("de", "en-GB", ...).
// By default the system's UI languages; settable (tests, the host's option).
// An empty list returns to the system's.
QUILLMAPCOCOA_EXPORT QStringList preferredLanguages();
QUILLMAPCOCOA_EXPORT void setPreferredLanguages(const QStringList& languages);

// Parses the text of a .strings table ("key" = "value"; with comments, in
// UTF-8 or UTF-16 with a byte-order mark, or a property-list dictionary).
// Returns false on a syntax error; *table holds what was read before it.
QUILLMAPCOCOA_EXPORT bool parseStringsTable(const QByteArray& data, QHash<QString, QString>* table);

} // namespace cocoa
