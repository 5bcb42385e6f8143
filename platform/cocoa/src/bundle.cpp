/*
 * Finds bundles, which are folders holding an Info.plist, by identifier, indexes their files, and
 * answers resource-path and localised-string lookups. A process-wide registry behind one mutex
 * holds explicit registrations, extra search folders, the preferred-language override and every
 * Bundle made, none of which is freed. Each Bundle scans its folder on reset into one index of
 * unlocalised files and one index per .lproj localisation. Lookups walk the preferred
 * localisations, then the development region, "Base" and "en". Strings tables are parsed on first
 * use from .strings files, in old-style text or property-list form, and cached per localisation
 * and table.
 */
#include "cocoa/bundle.h"

#include "cocoa/propertylist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMap>
#include <QStringDecoder>

#include <map>
#include <mutex>
#include <shared_mutex>

#include <dirent.h>
#include <sys/stat.h>

namespace cocoa {

namespace {

// A folder named "fr.lproj" holds the files of localisation "fr".
const QString kLprojSuffix = QStringLiteral(".lproj");

// Every field is read and written only under mutex.
struct Registry {
    std::mutex mutex;
    // An empty folder here counts as unregistered: bundleWithIdentifier then searches for the
    // identifier instead.
    QMap<QString, QString> registered;      // identifier -> folder
    QStringList searchPaths;
    QHash<QString, Bundle*> bundles;        // identifier -> bundle (never freed)
    Bundle* main = nullptr;
    // Set by setPreferredLanguages; preferredLanguages falls back to the system's while this is
    // empty.
    QStringList preferredLanguages;         // empty: the system's
};

Registry& registry()
{
    static Registry* r = new Registry; // lives for the process, like the bundles
    return *r;
}

// A missing Info.plist, or one whose root is not a dictionary, gives an empty identifier and an
// empty development region.
QString readIdentifier(const QString& folder, QString* developmentRegion = nullptr)
{
    const QVariantMap info = PropertyList::readFile(QDir(folder).filePath(QStringLiteral("Info.plist"))).toMap();
    if (developmentRegion)
        *developmentRegion = info.value(QStringLiteral("CFBundleDevelopmentRegion")).toString();
    return info.value(QStringLiteral("CFBundleIdentifier")).toString();
}

// Folders are searched in this order: those given to addSearchPath, then the colon-separated
// entries of QUILLMAP_BUNDLE_PATH (empty parts skipped), then share/quillmap/bundles beside the
// executable. The last is added only when an application object exists.
QStringList searchFolders(const QStringList& added)
{
    QStringList folders = added;
    for (const QString& part : qEnvironmentVariable("QUILLMAP_BUNDLE_PATH").split(u':', Qt::SkipEmptyParts))
        folders << part;
    if (QCoreApplication::instance())
        folders << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quillmap/bundles"));
    return folders;
}

// Each search folder is tried itself, then its direct subfolders in name order; nothing deeper is
// searched and the first match wins. bundleWithIdentifier rejects an empty identifier before
// calling this, because a folder with no readable identifier also reads as empty.
QString findFolder(const QString& identifier, const QStringList& folders)
{
    for (const QString& folder : folders) {
        if (readIdentifier(folder) == identifier)
            return QDir(folder).absolutePath();
        const QDir dir(folder);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            if (readIdentifier(dir.filePath(sub)) == identifier)
                return QDir(dir.filePath(sub)).absolutePath();
        }
    }
    return {};
}

// The primary language subtag: "de-DE" -> "de", "en_GB" -> "en".
QString primaryLanguage(const QString& language)
{
    return language.section(u'-', 0, 0).section(u'_', 0, 0);
}

} // namespace

struct Bundle::Private {
    // Lookups run on any thread and share it; registering the bundle again
    // and filling the strings caches take it alone. Never held while the
    // registry's mutex is taken: the languages are asked for first.
    mutable std::shared_mutex lock;
    QString identifier;
    QString folder;
    QString developmentRegion;
    // Sorted names of the localisations found, the keys of localizedIndex.
    QStringList localizations;
    // File name -> path, shallowest first; one index for the unlocalised
    // resources and one per localisation.
    QHash<QString, QString> globalIndex;
    // Within one localisation the first file of a name that the scan meets is kept, whatever its
    // depth.
    QHash<QString, QHash<QString, QString>> localizedIndex;
    // "loc/table" -> strings, each read once; a map, so that the chains
    // below may point at its values.
    mutable std::map<QString, QHash<QString, QString>> tables;
    // Table name -> its tables in lookup order, for the preferred languages
    // in chainLanguages: a lookup is then one probe per table.
    mutable QStringList chainLanguages;
    // Each chain points at values in tables; std::map nodes never move, and index() clears tables
    // only together with chains, so the pointers stay valid.
    mutable QHash<QString, QList<const QHash<QString, QString>*>> chains;

    // Rebuilds every index and cache for the current folder, and runs under the exclusive lock
    // taken in reset. The strings caches are cleared as well, because they describe the old
    // folder.
    void index()
    {
        globalIndex.clear();
        localizedIndex.clear();
        localizations.clear();
        tables.clear();
        chains.clear();
        if (folder.isEmpty())
            return;
        // Holds the depth of the path chosen for each name, so that the shallowest file wins and a
        // tie goes to the smaller path. For example, folder/icon.png (depth 1) beats
        // folder/a/icon.png (depth 2), and folder/a/x.png beats folder/b/x.png.
        QHash<QString, int> depthOf;
        const auto add = [&](const QString& path, const QString& name, const QString& localization, int depth) {
            if (!localization.isEmpty()) {
                QHash<QString, QString>& index = localizedIndex[localization];
                if (!index.contains(name))
                    index.insert(name, path);
                return;
            }
            const auto known = depthOf.constFind(name);
            if (known == depthOf.constEnd() || *known > depth || (*known == depth && path < globalIndex.value(name))) {
                globalIndex.insert(name, path);
                depthOf.insert(name, depth);
            }
        };
        // Every file below the folder that is not hidden, in the order of a
        // QDirIterator over QDir::Files with Subdirectories (a folder's
        // entries as they come, a subfolder when it comes), without its
        // stat of every entry: the entry's type mostly says enough.
        // Hidden folders and links to folders are not entered; links to
        // files count, broken links and special files do not.
        const auto scan = [&](const auto& self, const QString& dirPath, const QString& localization, int depth) -> void {
            // A folder that cannot be opened is skipped, together with everything below it.
            DIR* dir = ::opendir(QFile::encodeName(dirPath).constData());
            if (!dir)
                return;
            while (const dirent* entry = ::readdir(dir)) {
                if (entry->d_name[0] == '.')
                    continue; // hidden, and "." and ".."
                const QString name = QFile::decodeName(entry->d_name);
                const QString path = dirPath + u'/' + name;
                bool isFile = entry->d_type == DT_REG;
                bool isDir = entry->d_type == DT_DIR;
                // For links, and on file systems that report no entry type, stat follows the
                // entry. lstat tells whether a DT_UNKNOWN entry is a link, so that linked folders
                // are never entered and a link cycle cannot recurse without end. When stat fails,
                // as for a broken link, both flags stay false and the entry is skipped.
                if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
                    struct stat info {};
                    const QByteArray native = QFile::encodeName(path);
                    const bool link = entry->d_type == DT_LNK
                                      || (::lstat(native.constData(), &info) == 0 && S_ISLNK(info.st_mode));
                    if (::stat(native.constData(), &info) == 0) {
                        isFile = S_ISREG(info.st_mode);
                        isDir = !link && S_ISDIR(info.st_mode);
                    }
                }
                if (isFile)
                    add(path, name, localization, depth);
                else if (isDir)
                    self(self, path, name.endsWith(kLprojSuffix) ? name.chopped(kLprojSuffix.size()) : localization,
                         depth + 1);
            }
            ::closedir(dir);
        };
        // The lambda is passed to itself so that it can recurse; depth counts from 1 for files
        // directly in the folder.
        scan(scan, folder, QString(), 1);
        // QHash keys come out in no fixed order, hence the sort; preferredFor's last fallback
        // depends on this order.
        localizations = localizedIndex.keys();
        localizations.sort();
    }

    QStringList preferredFor(const QStringList& languages) const;

    // For example, preferred ["de"] with development region "fr" gives ["de","fr","Base","en"],
    // and with region "en" it gives ["de","en","Base"].
    QStringList lookupLocalizations(const QStringList& preferred) const
    {
        QStringList order = preferred;
        if (!developmentRegion.isEmpty() && !order.contains(developmentRegion))
            order << developmentRegion;
        for (const QString& fallback : {QStringLiteral("Base"), QStringLiteral("en")})
            if (!order.contains(fallback))
                order << fallback;
        return order;
    }

    // Caches empty results too, so a missing or unreadable table is not looked for again. The
    // reference stays valid because std::map never moves its nodes. Callers must hold the
    // exclusive lock, since this fills the cache.
    const QHash<QString, QString>& table(const QString& localization, const QString& tableName) const
    {
        const QString cacheKey = localization + u'/' + tableName;
        auto it = tables.find(cacheKey);
        if (it != tables.end())
            return it->second;
        QHash<QString, QString> strings;
        const QString path = localizedIndex.value(localization).value(tableName + QStringLiteral(".strings"));
        if (!path.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                parseStringsTable(file.readAll(), &strings); // a broken table keeps what it read
        }
        return tables.emplace(cacheKey, std::move(strings)).first->second;
    }
};

Bundle::Bundle(const QString& identifier, const QString& folder)
    : d(std::make_unique<Private>())
{
    d->identifier = identifier;
    reset(folder);
}

Bundle::~Bundle() = default;

// The development region comes from Info.plist and is "en" when the folder is empty or names none.
// The index is then rebuilt under the same exclusive lock.
void Bundle::reset(const QString& folder)
{
    std::unique_lock lock(d->lock);
    d->folder = folder;
    QString region;
    if (!folder.isEmpty())
        readIdentifier(folder, &region);
    d->developmentRegion = region.isEmpty() ? QStringLiteral("en") : region;
    d->index();
}

// A failed search is not cached, so a later call searches again, for example after addSearchPath.
// The search reads Info.plist files while holding the registry mutex.
Bundle* Bundle::bundleWithIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (Bundle* bundle = r.bundles.value(identifier))
        return bundle;
    QString folder = r.registered.value(identifier);
    if (folder.isEmpty())
        folder = findFolder(identifier, searchFolders(r.searchPaths));
    if (folder.isEmpty())
        return nullptr;
    // Made once per identifier and never freed, so callers may keep the pointer for the life of
    // the process.
    auto* bundle = new Bundle(identifier, folder);
    r.bundles.insert(identifier, bundle);
    return bundle;
}

// Created on first call from the executable's folder. A first call before the application object
// exists fixes a bundle with no folder and no identifier for the rest of the process.
Bundle* Bundle::mainBundle()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.main) {
        const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
        QString identifier = folder.isEmpty() ? QString() : readIdentifier(folder);
        r.main = new Bundle(identifier, folder);
    }
    return r.main;
}

// A bundle already made is re-indexed in place, so pointers handed out earlier see the new folder;
// with an empty folder its indexes become empty. Bundles not yet made pick the folder up in
// bundleWithIdentifier.
void Bundle::registerBundle(const QString& identifier, const QString& folder)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const QString absolute = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    r.registered.insert(identifier, absolute);
    if (Bundle* existing = r.bundles.value(identifier))
        existing->reset(absolute);
}

// Duplicates are ignored, and bundles already made are not looked up again.
void Bundle::addSearchPath(const QString& folder)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.searchPaths.contains(folder))
        r.searchPaths << folder;
}

QString Bundle::bundleIdentifier() const { return d->identifier; }
QString Bundle::bundlePath() const
{
    std::shared_lock lock(d->lock);
    return d->folder;
}

namespace {

// The path of the first of the files name.type that the bundle has, for
// the types in order (name itself for an empty type): for each, the
// unlocalised resource first, then those of the localisations in order
// (worked out only when a file is not found unlocalised).
template <class Private, class Types>
QString firstResource(const Private& d, const QStringList& languages, const QString& name, const Types& types)
{
    // The localisation order is worked out at most once, and only when some type misses in the
    // unlocalised index.
    QStringList order;
    bool ordered = false;
    // Types are tried in order, each first unlocalised and then per localisation. For example,
    // with logo.svg unlocalised and logo.png only in fr.lproj, and "fr" preferred, "png" misses
    // globally but fr has logo.png, which is returned before any svg is tried.
    for (const auto& type : types) {
        const QString file = type.isEmpty() ? name : name + u'.' + type;
        const auto global = d.globalIndex.constFind(file);
        if (global != d.globalIndex.constEnd())
            return *global;
        if (!ordered) {
            order = d.lookupLocalizations(d.preferredFor(languages));
            ordered = true;
        }
        for (const QString& localization : std::as_const(order)) {
            const auto index = d.localizedIndex.constFind(localization);
            if (index == d.localizedIndex.constEnd())
                continue;
            const auto path = index->constFind(file);
            if (path != index->constEnd())
                return *path;
        }
    }
    return {};
}

} // namespace

// An empty type looks up name itself as the file name.
QString Bundle::pathForResource(const QString& name, const QString& type) const
{
    if (name.isEmpty())
        return {};
    // The languages are read before the bundle lock is taken, because preferredLanguages takes the
    // registry mutex and registerBundle holds that mutex while reset takes this lock; taking them
    // the other way round could deadlock.
    const QStringList languages = preferredLanguages();
    std::shared_lock lock(d->lock);
    return firstResource(*d, languages, name, std::initializer_list<QString>{type});
}

QString Bundle::pathForImageResource(const QString& name) const
{
    if (name.isEmpty())
        return {};
    // The order of these types decides which file wins when several exist.
    static constexpr QLatin1StringView kTypes[] = {QLatin1StringView("png"), QLatin1StringView("ico"),
                                                   QLatin1StringView("jpg"), QLatin1StringView("jpeg"),
                                                   QLatin1StringView("bmp"), QLatin1StringView("gif"),
                                                   QLatin1StringView("svg"), QLatin1StringView("tiff")};
    const QStringList languages = preferredLanguages();
    std::shared_lock lock(d->lock);
    return firstResource(*d, languages, name, kTypes);
}

// A null key gives value, or an empty non-null text when value is null too. A key found in no
// table gives value, or the key itself when value is empty: key "Save" with empty value and no
// entry gives "Save".
QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const
{
    if (key.isNull())
        return value.isNull() ? QStringLiteral("") : value;
    const QString tableName = table.isEmpty() ? QStringLiteral("Localizable") : table;
    const QStringList languages = preferredLanguages();
    std::unique_lock lock(d->lock); // the caches below are filled on first use
    // Chains depend on the preferred languages, so all are rebuilt when these change. The tables
    // stay cached, since they depend only on localisation and table name.
    if (languages != d->chainLanguages) {
        d->chains.clear();
        d->chainLanguages = languages;
    }
    auto chain = d->chains.find(tableName);
    if (chain == d->chains.end()) {
        QList<const QHash<QString, QString>*> tables;
        // Missing tables are kept in the chain as empty ones, so each lookup is one hash probe per
        // localisation.
        for (const QString& localization : d->lookupLocalizations(d->preferredFor(languages)))
            tables << &d->table(localization, tableName);
        chain = d->chains.insert(tableName, tables);
    }
    for (const QHash<QString, QString>* strings : std::as_const(*chain)) {
        auto it = strings->constFind(key);
        if (it != strings->constEnd())
            return *it;
    }
    return value.isEmpty() ? key : value;
}

QStringList Bundle::localizations() const
{
    std::shared_lock lock(d->lock);
    return d->localizations;
}

QString Bundle::developmentLocalization() const
{
    std::shared_lock lock(d->lock);
    return d->developmentRegion;
}

QStringList Bundle::preferredLocalizations() const
{
    const QStringList languages = preferredLanguages();
    std::shared_lock lock(d->lock);
    return d->preferredFor(languages);
}

// With no localisations, each language's primary subtag is taken once: ["de-DE","de-AT","en-US"]
// gives ["de","en"], and an empty result gives the development region. Otherwise each language
// tries its exact form, its underscored form, then its primary subtag, and the first one present
// is added once. With localisations ["de","pt_BR"], ["pt-BR","de-CH"] gives ["pt_BR","de"]. When
// nothing matches, the development region is used if it is a localisation, else the alphabetically
// first localisation.
QStringList Bundle::Private::preferredFor(const QStringList& languages) const
{
    if (localizations.isEmpty()) {
        QStringList result;
        for (const QString& language : languages) {
            const QString primary = primaryLanguage(language);
            if (!primary.isEmpty() && !result.contains(primary))
                result << primary;
        }
        return result.isEmpty() ? QStringList{developmentRegion} : result;
    }
    QStringList result;
    for (const QString& language : languages) {
        QString underscored = language;
        underscored.replace(u'-', u'_');
        for (const QString& candidate : {language, underscored, primaryLanguage(language)}) {
            if (localizations.contains(candidate)) {
                if (!result.contains(candidate))
                    result << candidate;
                break;
            }
        }
    }
    if (result.isEmpty()) {
        if (localizations.contains(developmentRegion))
            result << developmentRegion;
        else
            result << localizations.first();
    }
    return result;
}

// The override is copied out under the registry mutex. The system list is read once, on the first
// call that finds no override, and becomes ["en"] when the system reports none; later changes to
// the system locale are not seen.
QStringList preferredLanguages()
{
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (!r.preferredLanguages.isEmpty())
            return r.preferredLanguages;
    }
    static const QStringList system = [] {
        const QStringList languages = QLocale::system().uiLanguages();
        return languages.isEmpty() ? QStringList{QStringLiteral("en")} : languages;
    }();
    return system;
}

// An empty list brings back the system languages. Bundles rebuild their string chains on their
// next localizedString, because it compares the languages it is given.
void setPreferredLanguages(const QStringList& languages)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.preferredLanguages = languages;
}

namespace {

// A small reader of the old-style strings format: "key" = "value"; pairs,
// /* */ and // comments, and the escapes \n \t \" \\ \Uxxxx.
class StringsReader {
public:
    explicit StringsReader(QString text) : m_text(std::move(text)) {}

    // A pair without "= value", as in "key";, maps the key to itself, and a later duplicate key
    // replaces the earlier one. On the first syntax error this returns false, and the pairs read
    // so far stay in table.
    bool read(QHash<QString, QString>* table)
    {
        for (;;) {
            if (!skipBlanks())
                return false;
            if (atEnd())
                return true;
            QString key;
            if (!token(&key))
                return false;
            if (!skipBlanks())
                return false;
            QString value = key;
            if (peek() == u'=') {
                ++m_pos;
                if (!skipBlanks() || !token(&value) || !skipBlanks())
                    return false;
            }
            if (peek() != u';')
                return false;
            ++m_pos;
            table->insert(key, value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }

    bool skipBlanks()
    {
        while (!atEnd()) {
            const QChar c = peek();
            const QChar next = m_pos + 1 < m_text.size() ? m_text.at(m_pos + 1) : QChar();
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'/' && next == u'*') {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else if (c == u'/' && next == u'/') {
                const qsizetype end = m_text.indexOf(u'\n', m_pos);
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    // An unquoted token must have at least one allowed character. A quoted token fails when its
    // closing quote or the character after a backslash is missing.
    bool token(QString* out)
    {
        out->clear();
        if (peek() != u'"') {
            // Unquoted tokens: letters, digits and a few punctuation marks.
            const qsizetype start = m_pos;
            while (!atEnd() && (peek().isLetterOrNumber() || QStringLiteral("_$+/:.-").contains(peek())))
                ++m_pos;
            *out = m_text.mid(start, m_pos - start);
            return m_pos > start;
        }
        ++m_pos;
        while (!atEnd()) {
            // Plain characters up to the next quote or escape go in one piece.
            qsizetype run = m_pos;
            while (run < m_text.size() && m_text.at(run) != u'"' && m_text.at(run) != u'\\')
                ++run;
            out->append(QStringView(m_text).mid(m_pos, run - m_pos));
            m_pos = run;
            if (atEnd())
                break;
            const QChar c = m_text.at(m_pos++);
            if (c == u'"')
                return true;
            if (atEnd())
                return false;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n': out->append(u'\n'); break;
            case 't': out->append(u'\t'); break;
            case 'r': out->append(u'\r'); break;
            // The next four characters are read as one hexadecimal UTF-16 unit, so \U00E9 gives é;
            // a group that is not hexadecimal fails the whole table.
            case 'U':
            case 'u': {
                bool ok = false;
                const char16_t code = char16_t(m_text.mid(m_pos, 4).toUInt(&ok, 16));
                if (!ok)
                    return false;
                out->append(QChar(code));
                m_pos += 4;
                break;
            }
            default: out->append(e); break;
            }
        }
        return false; // unterminated string
    }

    QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

// A UTF-16 byte-order mark picks little- or big-endian UTF-16; otherwise the text is UTF-8 with
// any UTF-8 byte-order mark dropped. Property-list content is handed to PropertyList::read as raw
// bytes, and its root must be a dictionary. Each value becomes its toString text, so a number
// keeps its digits and a list becomes empty.
bool parseStringsTable(const QByteArray& data, QHash<QString, QString>* table)
{
    QString text;
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        auto decode = QStringDecoder(data.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decode(data.mid(2));
    } else {
        text = QString::fromUtf8(data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data);
    }
    const QString trimmed = text.trimmed();
    // The binary check looks at the raw bytes, because decoding them as text would not keep the
    // binary header.
    if (trimmed.startsWith(QLatin1String("<?xml")) || trimmed.startsWith(QLatin1String("<plist")) || data.startsWith("bplist")) {
        const QVariant root = PropertyList::read(data);
        if (root.metaType().id() != QMetaType::QVariantMap)
            return false;
        const QVariantMap map = root.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            table->insert(it.key(), it.value().toString());
        return true;
    }
    return StringsReader(text).read(table);
}

} // namespace cocoa
