#include "CvqDescriptionCheck.h"

#include "ribbondeck/RibbonDataVocabulary.h"

#include <QDebug>
#include <QHash>

#include <climits>
#include <cmath>
#include <optional>

namespace Quillmap {

namespace {

struct Range {
    qlonglong low;
    qlonglong high;
};

const Range kPixels{0, CvqDescriptionCheck::kMaxPixels};
const Range kInt{INT_MIN, INT_MAX};
const Range kLong{LLONG_MIN, LLONG_MAX};

// The numeric keys the builders read, and the range each may hold. Asked
// for every key of every description: a table made once, no copies.
std::optional<Range> rangeOf(const QString& key)
{
    static const QHash<QString, Range> ranges = [] {
        QHash<QString, Range> table;
        for (const QString& size : {widthKey, heightKey, galleryWidthKey, galleryHeightKey, galleryItemWidthKey,
                                    galleryItemHeightKey, menuWidthKey, menuHeightKey, menuItemHeightKey})
            table.insert(size, kPixels);
        // "state" is a marker's check state in the host's marker groups.
        for (const QString& integer : {tagKey, countKey, stateMenuItemKey, QStringLiteral("state")})
            table.insert(integer, kInt);
        table.insert(markerIdKey, kLong);
        return table;
    }();
    const auto it = ranges.constFind(key);
    if (it == ranges.constEnd())
        return std::nullopt;
    return *it;
}

// Whether value reads as an integer inside range (a number, a boolean or a
// numeric string), so that the builders' conversions are exact and defined.
bool integerIn(const QVariant& value, Range range)
{
    qlonglong n = 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return range.low <= 0 && range.high >= 1;
    case QMetaType::Int:
    case QMetaType::LongLong:
        n = value.toLongLong();
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(LLONG_MAX))
            return false;
        n = qlonglong(u);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Reals are rounded by the conversions; outside the range that is undefined.
        const double d = value.toDouble();
        return std::isfinite(d) && d > double(range.low) - 0.5 && d < double(range.high) + 0.5
               && std::fabs(d) < 9.0e18;
    }
    case QMetaType::QString: {
        bool ok = false;
        n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        break;
    }
    default:
        return false;
    }
    return n >= range.low && n <= range.high;
}

// Strings, 64-bit integers and null are all a represented object may be.
bool isRepresentedObject(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QString || type == QMetaType::LongLong || type == QMetaType::Nullptr;
}

QString shown(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QVariantMap)
        return QStringLiteral("a dictionary");
    if (value.metaType().id() == QMetaType::QVariantList)
        return QStringLiteral("an array");
    const QString text = value.toString();
    if (text.isEmpty() && !value.canConvert<QString>())
        return QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName()));
    return QStringLiteral("\"%1\"").arg(text.left(40));
}

// Where a value sits in the description, for warnings: made into text only
// when one is written, as most descriptions have nothing to warn about.
struct Path {
    const Path* parent = nullptr;
    const QString* key = nullptr; // a dictionary entry; else an array element
    qsizetype index = 0;

    QString text() const
    {
        if (!parent)
            return QString();
        const QString up = parent->text();
        if (key)
            return up.isEmpty() ? *key : up + QLatin1Char('.') + *key;
        return QStringLiteral("%1[%2]").arg(up).arg(index);
    }
};

class Walk {
public:
    Walk(const QString& source, QStringList* warnings)
        : m_source(source)
        , m_warnings(warnings)
    {
    }

    // The value with its broken parts removed; nothing when the whole
    // element is to be skipped. parentKey is the key of the array or
    // dictionary that holds it, which decides what the element is. changed
    // tells whether anything was removed: a sound value is handed back as it
    // came, shared, rather than rebuilt.
    std::optional<QVariant> clean(const QVariant& value, const Path& path, int depth, const QString& parentKey,
                                  bool& changed)
    {
        changed = false;
        const int type = value.metaType().id();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList)
            return value;
        if (depth > CvqDescriptionCheck::kMaxDepth) {
            warn(path.text(), QStringLiteral("nested deeper than %1 levels; skipped").arg(CvqDescriptionCheck::kMaxDepth));
            return std::nullopt;
        }
        if (type == QMetaType::QVariantList) {
            const QVariantList input = value.toList();
            QVariantList list;
            for (qsizetype i = 0; i < input.size(); ++i) {
                bool elementChanged = false;
                const auto element = clean(input.at(i), Path{&path, nullptr, i}, depth + 1, parentKey, elementChanged);
                if ((!element || elementChanged) && !changed) {
                    changed = true;
                    list = input.first(i);
                }
                if (changed && element)
                    list.append(*element);
            }
            return changed ? QVariant(list) : value;
        }
        const QVariantMap input = value.toMap();
        QVariantMap map = input; // shared until something is removed
        for (auto it = input.cbegin(); it != input.cend(); ++it) {
            const Path at{&path, &it.key()};
            const std::optional<Range> range = rangeOf(it.key());
            if (range && !integerIn(it.value(), *range)) {
                warn(at.text(), QStringLiteral("%1 is not an integer from %2 to %3; ignored")
                                    .arg(shown(it.value()))
                                    .arg(range->low)
                                    .arg(range->high));
                map.remove(it.key());
                changed = true;
                continue;
            }
            if (it.key() == representedObjectKey && !isRepresentedObject(it.value())) {
                warn(at.text(), QStringLiteral("%1 is not a string, an integer or null; ignored").arg(shown(it.value())));
                map.remove(it.key());
                changed = true;
                continue;
            }
            bool childChanged = false;
            const auto child = clean(it.value(), at, depth + 1, it.key(), childChanged);
            if (!child)
                map.remove(it.key());
            else if (childChanged)
                map.insert(it.key(), *child);
            changed = changed || !child || childChanged;
        }
        if (!acceptElement(map, path, parentKey))
            return std::nullopt;
        return changed ? QVariant(map) : value;
    }

private:
    bool acceptElement(const QVariantMap& map, const Path& at, const QString& parentKey)
    {
        const QString type = map.value(typeKey).toString();
        if (parentKey == galleryPopupKey) {
            if (type != GALLERY_GROUP_VALUE && type != GALLERY_GROUP_MAP_VALUE) {
                warn(at.text() + QStringLiteral(".type"),
                     QStringLiteral("\"%1\" is not a gallery group type; group skipped").arg(type));
                return false;
            }
            if (map.value(countKey).toInt() > 0 && map.value(menuKey).metaType().id() != QMetaType::QVariantList) {
                warn(at.text() + QStringLiteral(".menu"), QStringLiteral("missing for a group of %1 items; group skipped")
                                                         .arg(map.value(countKey).toInt()));
                return false;
            }
        } else if (parentKey == groupItemsKey && type == CONTROL_VALUE
                   && map.value(identifierKey).toString() != ID_RIBBON_FONT_ITEM_VALUE) {
            warn(at.text() + QStringLiteral(".identifier"),
                 QStringLiteral("\"%1\" names no control; item skipped").arg(map.value(identifierKey).toString()));
            return false;
        }
        return true;
    }

    void warn(const QString& path, const QString& what)
    {
        CvqDescriptionCheck::warn(QStringLiteral("Ribbon description \"%1\": %2: %3").arg(m_source, path, what),
                                  m_warnings);
    }

    QString m_source;
    QStringList* m_warnings;
};

} // namespace

QVariantMap CvqDescriptionCheck::checkedDescription(const QVariant& description, const QString& source,
                                                    QStringList* warnings)
{
    if (description.metaType().id() != QMetaType::QVariantMap) {
        if (description.isValid())
            warn(QStringLiteral("Ribbon description \"%1\": the top object is not a dictionary; skipped").arg(source),
                 warnings);
        return {};
    }
    bool changed = false;
    return Walk(source, warnings).clean(description, Path(), 0, QString(), changed).value_or(QVariant()).toMap();
}

void CvqDescriptionCheck::warn(const QString& line, QStringList* warnings)
{
    if (warnings)
        warnings->append(line);
    else
        qWarning().noquote() << line;
}

QVariantList CvqDescriptionCheck::checkedEntries(const QVariant& entries, const QString& source)
{
    if (entries.metaType().id() != QMetaType::QVariantList)
        return {};
    bool changed = false;
    return Walk(source, nullptr).clean(entries, Path(), 0, QString(), changed).value_or(QVariant()).toList();
}

} // namespace Quillmap
