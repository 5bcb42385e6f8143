// Checks the ribbon bundle as the ribbon reads it: every description loads as a
// property list and keeps to the description format, every text id has an
// English and a German translation, and every image it names exists, loads
// through Qt's image readers (PNG and ICO), has the size it is used at, and
// comes in both appearances where the ribbon switches icons.
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace {

// QUILLMAP_SOURCE_DIR is joined by string-literal concatenation, so tests read the files in the
// source tree, not copies.
const QString kBundleDir = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck");
const QString kSampleDir = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/sample");
const QString kResources = kBundleDir + QStringLiteral("/Resources");

// --- Property lists -------------------------------------------------------------

QVariant toVariant(plist_t node)
{
    // Converts a libplist node tree into nested QVariants: booleans to bool, integers to
    // qlonglong, reals to double, strings to QString, arrays to QVariantList and dictionaries to
    // QVariantMap. Other node types give an invalid QVariant. Integers always come back typed
    // LongLong, which the representedObject check in actionEntry relies on.
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qlonglong(int64_t(v)); // negative integers come back in two's complement
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        QString result = QString::fromUtf8(s);
        // plist_get_string_val hands back an allocated copy; it is released once QString has
        // copied its contents.
        free(s);
        return result;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        // The iterator yields one key and value per call; a null key means the end. Each key is an
        // allocated copy freed after insertion; the iterator itself is freed after the loop.
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return QVariant(); // data, dates and keys do not occur in descriptions
    }
}

// The top dictionary of a property-list file; nullopt when it is missing or broken.
std::optional<QVariantMap> loadDictionary(const QString& path, const QString& name, QString* error)
{
    // Every failure returns nullopt and puts a message starting with name in error; a file that
    // parses but has an array or string at the top gets its own message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = name + QStringLiteral(": cannot be read");
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root) {
        *error = name + QStringLiteral(": not a property list");
        return std::nullopt;
    }
    const QVariant value = toVariant(root);
    // The root can be freed here because toVariant has copied every value out of the tree.
    plist_free(root);
    if (value.typeId() != QMetaType::QVariantMap) {
        *error = name + QStringLiteral(": top object is not a dictionary");
        return std::nullopt;
    }
    return value.toMap();
}

std::optional<QVariantMap> loadDescription(const QString& name, QString* error)
{
    // Description "X" is read from Resources/X.plist, and errors name just "X".
    return loadDictionary(kResources + QLatin1Char('/') + name + QStringLiteral(".plist"), name, error);
}

// --- String tables ---------------------------------------------------------------

// Parses the "key" = "value"; form with /* */ and // comments and the usual
// backslash escapes. Returns nullopt and a message on a syntax error.
std::optional<QMap<QString, QString>> parseStrings(const QString& text, QString* error)
{
    // All lambdas below share the cursor i, so each one continues where the last stopped. The
    // table is returned only once the whole text has been read; an empty text, or one holding only
    // comments, gives an empty table.
    QMap<QString, QString> table;
    int i = 0;
    const int n = text.size();
    auto skipSpace = [&]() {
        for (;;) {
            while (i < n && text[i].isSpace())
                ++i;
            if (text.mid(i, 2) == QLatin1String("/*")) {
                const int end = text.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else if (text.mid(i, 2) == QLatin1String("//")) {
                const int end = text.indexOf(QLatin1Char('\n'), i);
                i = end < 0 ? n : end + 1;
            } else {
                return;
            }
        }
    };
    auto fail = [&](const QString& what) {
        *error = QStringLiteral("line %1: %2").arg(text.left(i).count(QLatin1Char('\n')) + 1).arg(what);
        return std::nullopt;
    };
    auto quoted = [&](QString* out) {
        if (i >= n || text[i] != QLatin1Char('"'))
            return false;
        ++i;
        while (i < n && text[i] != QLatin1Char('"')) {
            QChar c = text[i++];
            if (c == QLatin1Char('\\') && i < n) {
                const QChar e = text[i++];
                c = e == QLatin1Char('n') ? QChar(u'\n') : e == QLatin1Char('t') ? QChar(u'\t') : e;
            }
            out->append(c);
        }
        if (i >= n)
            return false;
        ++i;
        return true;
    };
    for (;;) {
        skipSpace();
        if (i >= n)
            return table;
        QString key, value;
        if (!quoted(&key))
            return fail(QStringLiteral("expected a quoted key"));
        skipSpace();
        if (i >= n || text[i++] != QLatin1Char('='))
            return fail(QStringLiteral("expected '=' after \"%1\"").arg(key));
        skipSpace();
        if (!quoted(&value))
            return fail(QStringLiteral("expected a quoted value for \"%1\"").arg(key));
        skipSpace();
        if (i >= n || text[i++] != QLatin1Char(';'))
            return fail(QStringLiteral("expected ';' after \"%1\"").arg(key));
        // A repeated key fails the whole table instead of overwriting, so two conflicting
        // translations cannot hide each other.
        if (table.contains(key))
            return fail(QStringLiteral("\"%1\" defined twice").arg(key));
        table.insert(key, value);
    }
}

// --- Walking the descriptions ------------------------------------------------------

// An image the descriptions name, with what the reader will do with it.
struct ImageUse {
    // Together with type and the minimum width, the name forms the key under which
    // EveryImageNamedExistsAtItsSize checks each image once.
    QString name;
    QString type;      // "png" or "ico"
    QSize minimumSize; // at least this big (sprites), or exactly it for icons
    // When exact is set, checkImage compares a PNG's height with minimumSize's height only;
    // otherwise both width and height must reach the minimum. ICO files are checked by their
    // frames, not by this size.
    bool exact = false;
    QString where;
};

// Walks every page description the way the ribbon reads it, gathering what other tests need: text
// ids, images, identifiers, dynamic-menu names and counts. Problems are collected as "where: what"
// lines rather than stopping at the first, so one run reports them all.
struct Walk {
    QStringList errors;
    QMap<QString, QString> textIds; // id -> where first used
    QList<ImageUse> images;
    QSet<QString> identifiers;
    QSet<QString> menuActions; // what dynamic menus ask the host for
    int groups = 0;
    int commands = 0;

    void error(const QString& where, const QString& what) { errors << where + QStringLiteral(": ") + what; }

    // A missing key is fine; an empty id is an error; "-" marks a separator and needs no
    // translation. Only the first place an id is used is kept, for the error message.
    void useText(const QVariantMap& entry, const QString& key, const QString& where)
    {
        if (!entry.contains(key))
            return;
        const QString id = entry.value(key).toString();
        if (id.isEmpty())
            error(where, key + QStringLiteral(" is empty"));
        else if (id != QLatin1String("-") && !textIds.contains(id))
            textIds.insert(id, where);
    }

    // Icons must be square at exactly the size they are shown at, e.g. icon16 "bold16" at 16x16.
    void usePng(const QString& name, int size, const QString& where)
    {
        images.append({name, QStringLiteral("png"), QSize(size, size), true, where});
    }

    // The icon keys of one entry; returns the names, for the light/dark pairing.
    QStringList iconOf(const QVariantMap& entry, const QString& where)
    {
        // An ICO entry needs both imageType and icon and returns at once, so the icon16/icon32
        // rules below do not apply to it; its ICO file must hold 16 and 32 pixel frames.
        QStringList names;
        if (entry.contains(QStringLiteral("imageType")) && entry.contains(QStringLiteral("icon"))) {
            const QString name = entry.value(QStringLiteral("icon")).toString();
            if (entry.value(QStringLiteral("imageType")).toString() != QLatin1String("ico"))
                error(where, QStringLiteral("imageType other than \"ico\""));
            images.append({name, QStringLiteral("ico"), QSize(16, 16), false, where});
            names << name;
            return names;
        }
        // These keys are reported as errors wherever they appear, even next to valid icon16/icon32
        // keys.
        for (const char* key : {"icon16Off", "icon32Off", "image16", "image32", "imagePath", "icon64"}) {
            if (entry.contains(QLatin1String(key)))
                error(where, QStringLiteral("uses %1; the bundle keeps to icon16/icon32 and ICO icons").arg(QLatin1String(key)));
        }
        for (int size : {16, 32}) {
            const QString key = QStringLiteral("icon%1").arg(size);
            if (entry.contains(key)) {
                const QString name = entry.value(key).toString();
                if (!name.endsWith(QString::number(size)))
                    error(where, QStringLiteral("%1 \"%2\" does not end in its size").arg(key, name));
                usePng(name, size, where);
                names << name;
            }
        }
        // Names are listed 16 before 32, and an entry must give both sizes or neither; a lone
        // icon16 or icon32 is an error.
        if (names.size() == 1)
            error(where, QStringLiteral("has only one of icon16 and icon32"));
        return names;
    }

    // Own icon = dark appearance, "appearenceModeLight" = light appearance.
    void appearanceIcons(const QVariantMap& entry, const QString& where)
    {
        // Example: a dark icon16 "darkmode_bold16" and icon32 "darkmode_bold32" need a light entry
        // naming exactly "bold16" and "bold32", in that order. The light entry is walked with
        // iconOf too, so its images are also recorded and checked.
        const QStringList dark = iconOf(entry, where);
        const bool hasLight = entry.contains(QStringLiteral("appearenceModeLight"));
        if (dark.isEmpty()) {
            if (hasLight)
                error(where, QStringLiteral("light icon without a dark one"));
            return;
        }
        if (!hasLight) {
            error(where, QStringLiteral("icon without a light-appearance variant"));
            return;
        }
        const QVariantMap lightEntry = entry.value(QStringLiteral("appearenceModeLight")).toMap();
        const QStringList light = iconOf(lightEntry, where + QStringLiteral(" (light)"));
        QStringList expected;
        for (const QString& name : dark) {
            if (!name.startsWith(QLatin1String("darkmode_")))
                error(where, QStringLiteral("dark icon \"%1\" lacks the darkmode_ prefix").arg(name));
            // The expected light name is the dark name with the first nine characters removed, as
            // many as "darkmode_" has.
            expected << name.mid(int(qstrlen("darkmode_")));
        }
        if (light != expected)
            error(where, QStringLiteral("light icons %1 do not match dark icons %2").arg(light.join(u','), dark.join(u',')));
    }

    // An action entry (button, menu entry) and its menu.
    void actionEntry(const QVariantMap& entry, const QString& where, int menuDepth)
    {
        // Only a non-empty identifier is recorded, so the customize test can match commands
        // against identifiers that really exist.
        const QString id = entry.value(QStringLiteral("identifier")).toString();
        if (!id.isEmpty())
            identifiers.insert(id);
        const QString action = entry.value(QStringLiteral("action")).toString();
        // Counts only entries that send a command; DescriptionsKeepToTheFormat asks for more than
        // 150 in all.
        if (!action.isEmpty())
            ++commands;
        useText(entry, QStringLiteral("title"), where);
        useText(entry, QStringLiteral("toolTip"), where);
        useText(entry, QStringLiteral("titleUnchecked"), where);
        if (entry.contains(QStringLiteral("titleUnchecked")) && !entry.value(QStringLiteral("checkable")).toBool())
            error(where, QStringLiteral("titleUnchecked on an entry that is not checkable"));
        // A title of "-" marks a separator: its icons, representedObject and menu are not read.
        if (entry.value(QStringLiteral("title")).toString() == QLatin1String("-"))
            return; // a plain separator: nothing else is read
        appearanceIcons(entry, where);
        if (entry.contains(QStringLiteral("representedObject"))) {
            const int type = entry.value(QStringLiteral("representedObject")).typeId();
            // An integer arrives as LongLong through toVariant; a real or a boolean is rejected.
            if (type != QMetaType::QString && type != QMetaType::LongLong)
                error(where, QStringLiteral("representedObject must be a string or an integer"));
        }
        for (int size : {16, 32}) {
            const QString key = QStringLiteral("stateIcon%1").arg(size);
            if (entry.contains(key))
                usePng(entry.value(key).toString(), size, where);
        }
        // The depth rises by one per menu level: an item's own menu is level 1, the menu of an
        // entry inside it level 2, and so on.
        if (entry.contains(QStringLiteral("menu")))
            menu(entry, where, menuDepth + 1);
    }

    void menu(const QVariantMap& owner, const QString& where, int depth)
    {
        if (owner.contains(QStringLiteral("menuAction")))
            menuActions.insert(owner.value(QStringLiteral("menuAction")).toString());
        const QVariantList entries = owner.value(QStringLiteral("menu")).toList();
        // A menu with a type is filled by the host at run time, so only an untyped one must list
        // entries itself.
        if (entries.isEmpty() && owner.value(QStringLiteral("type")).toString().isEmpty())
            error(where, QStringLiteral("empty menu"));
        for (int i = 0; i < entries.size(); ++i) {
            const QVariantMap entry = entries[i].toMap();
            // The location of an entry uses its identifier if it has one, else its index, e.g.
            // "Home > ID_X > 2".
            const QString at = where + QStringLiteral(" > ") +
                               entry.value(QStringLiteral("identifier"), QString::number(i)).toString();
            const QString type = entry.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("GALLERY_POPUP") || type == QLatin1String("SEPARATOR")) {
                // Only the first level of a group item's menu examines these types.
                if (depth != 1)
                    error(at, type + QStringLiteral(" inside a submenu is not recognised there"));
                if (type == QLatin1String("SEPARATOR"))
                    useText(entry, QStringLiteral("title"), at);
                else
                    galleryPopup(entry, at);
                continue;
            }
            // The empty type is a plain entry; the DYNAMIC_MENU_ITEM kinds are listed so they pass
            // the type check, and all of them are then walked as action entries.
            static const QSet<QString> kEntryTypes = {QString(), QStringLiteral("DYNAMIC_MENU_ITEM"),
                                                      QStringLiteral("DYNAMIC_MENU_ITEM_START"),
                                                      QStringLiteral("DYNAMIC_MENU_ITEM_END")};
            if (!kEntryTypes.contains(type))
                error(at, QStringLiteral("unknown menu entry type \"%1\"").arg(type));
            actionEntry(entry, at, depth);
        }
    }

    void galleryGroup(const QVariantMap& group, const QString& where)
    {
        const QString type = group.value(QStringLiteral("type")).toString();
        // count must be positive and no more than the items listed; e.g. count 5 with 4 items is
        // an error.
        const int count = group.value(QStringLiteral("count")).toInt();
        const QVariantList items = group.value(QStringLiteral("menu")).toList();
        const QSize cell(group.value(QStringLiteral("width")).toInt(), group.value(QStringLiteral("height")).toInt());
        useText(group, QStringLiteral("caption"), where);
        if (count <= 0 || items.size() < count)
            error(where, QStringLiteral("count %1 with %2 items").arg(count).arg(items.size()));
        if (cell.isEmpty())
            error(where, QStringLiteral("gallery group without an image size"));
        // A map group draws all cells from one sprite strip, at least cell width times count wide:
        // cells of 32x32 with count 6 need an image of at least 192x32.
        if (type == QLatin1String("GALLERY_GROUP_MAP")) {
            images.append({group.value(QStringLiteral("image")).toString(), QStringLiteral("png"),
                           QSize(cell.width() * count, cell.height()), false, where});
        } else if (type != QLatin1String("GALLERY_GROUP")) {
            error(where, QStringLiteral("gallery group of type \"%1\"").arg(type));
        }
        const bool ico = group.value(QStringLiteral("imageType")).toString() == QLatin1String("ico");
        for (int i = 0; i < items.size(); ++i) {
            const QVariantMap entry = items[i].toMap();
            const QString at = where + QStringLiteral(" > item %1").arg(i);
            useText(entry, QStringLiteral("title"), at);
            useText(entry, QStringLiteral("toolTip"), at);
            // In a plain group each item has its own image at least the cell size, ICO when the
            // group says so, and must send a command; in a map group items only add their texts.
            if (type == QLatin1String("GALLERY_GROUP")) {
                if (!entry.contains(QStringLiteral("image")))
                    error(at, QStringLiteral("gallery item without an image"));
                images.append({entry.value(QStringLiteral("image")).toString(),
                               ico ? QStringLiteral("ico") : QStringLiteral("png"), cell, false, at});
                if (entry.value(QStringLiteral("action")).toString().isEmpty())
                    error(at, QStringLiteral("gallery item without a command"));
            }
            // Every item counts as a command, in map groups as well as plain ones.
            ++commands;
        }
    }

    void galleryPopup(const QVariantMap& entry, const QString& where)
    {
        identifiers.insert(entry.value(QStringLiteral("identifier")).toString());
        for (const QVariant& group : entry.value(QStringLiteral("galleryPopup")).toList())
            galleryGroup(group.toMap(), where);
    }

    void inRibbonGallery(const QVariantMap& item, const QString& where)
    {
        identifiers.insert(item.value(QStringLiteral("identifier")).toString());
        // The cell size lives on the gallery item itself; it is copied into each sprite group
        // below because galleryGroup reads width and height from the group.
        const QSize cell(item.value(QStringLiteral("width")).toInt(), item.value(QStringLiteral("height")).toInt());
        if (cell.isEmpty() || !item.contains(QStringLiteral("galleryItemWidth")) ||
            !item.contains(QStringLiteral("galleryItemHeight")))
            error(where, QStringLiteral("in-ribbon gallery without image and item sizes"));
        for (const QVariant& v : item.value(QStringLiteral("GalleryItems")).toList()) {
            const QVariantMap entry = v.toMap();
            const QString type = entry.value(QStringLiteral("type")).toString();
            if (type == QLatin1String("GALLERY_GROUP_MAP")) {
                QVariantMap group = entry;
                group.insert(QStringLiteral("width"), cell.width());
                group.insert(QStringLiteral("height"), cell.height());
                galleryGroup(group, where);
                if (entry.value(QStringLiteral("action")).toString().isEmpty())
                    error(where, QStringLiteral("sprite gallery without a command"));
            } else if (type == QLatin1String("GALLERY_GROUP")) {
                if (entry.value(QStringLiteral("action")).toString().isEmpty())
                    error(where, QStringLiteral("map-style gallery without a command"));
            } else if (type != QLatin1String("SEPARATOR")) {
                // Any other entry is an ordinary action entry at depth 1, so a menu it carries is
                // walked at depth 2, where GALLERY_POPUP and SEPARATOR are reported.
                actionEntry(entry, where + QStringLiteral(" > ") + entry.value(QStringLiteral("identifier")).toString(), 1);
            }
        }
    }

    void fontControl(const QVariantMap& item, const QString& where)
    {
        identifiers.insert(item.value(QStringLiteral("identifier")).toString());
        useText(item, QStringLiteral("title"), where);
        useText(item, QStringLiteral("toolTip"), where);
        appearanceIcons(item, where);
        const QVariantMap controls = item.value(QStringLiteral("controls")).toMap();
        static const QStringList kParts = {
            QStringLiteral("ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY"), QStringLiteral("ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE"),
            QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_INCREASE"), QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_DECREASE"),
            QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_BOLD"), QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_ITALIC"),
            QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_UNDERLINE"), QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH"),
            QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_COLOR"), QStringLiteral("ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT"),
            QStringLiteral("ID_RIBBON_FONT_MENU_ALIGNMENT")};
        static const QStringList kAlignments = {QStringLiteral("ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT"),
                                                QStringLiteral("ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER"),
                                                QStringLiteral("ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT")};
        // Each named part must be present and non-empty. Every part must send a command except the
        // alignment part, which only opens its menu of three alignments.
        auto part = [&](const QVariantMap& table, const QString& key) {
            const QVariantMap entry = table.value(key).toMap();
            if (entry.isEmpty()) {
                error(where, QStringLiteral("font control lacks %1").arg(key));
                return;
            }
            useText(entry, QStringLiteral("title"), where + QStringLiteral(" > ") + key);
            useText(entry, QStringLiteral("toolTip"), where + QStringLiteral(" > ") + key);
            const QString action = entry.value(QStringLiteral("action")).toString();
            if (action.isEmpty() && key != QLatin1String("ID_RIBBON_FONT_MENU_ALIGNMENT"))
                error(where, key + QStringLiteral(" has no command"));
            if (!action.isEmpty())
                ++commands;
        };
        for (const QString& key : kParts)
            part(controls, key);
        // The alignment items are looked up by key in a dictionary named "menu", not read from a
        // list as ordinary menus are.
        const QVariantMap alignments =
            controls.value(QStringLiteral("ID_RIBBON_FONT_MENU_ALIGNMENT")).toMap().value(QStringLiteral("menu")).toMap();
        for (const QString& key : kAlignments)
            part(alignments, key);
        // The comparison is exact: "setFontSize" without the colon fails.
        if (controls.value(QStringLiteral("ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE")).toMap().value(QStringLiteral("action")) !=
            QStringLiteral("setFontSize:"))
            error(where, QStringLiteral("the size list must send \"setFontSize:\" to get the host's size data"));
    }

    void contextualControls(const QVariantMap& item, const QString& where)
    {
        useText(item, QStringLiteral("caption"), where);
        for (const QVariant& v : item.value(QStringLiteral("controls")).toList()) {
            const QVariantMap control = v.toMap();
            const QString at = where + QStringLiteral(" > ") + control.value(QStringLiteral("identifier")).toString();
            // A SMALL_BUTTON is walked as an ordinary action entry; any control with a menu counts
            // as a combo box and its menu is walked at depth 1.
            if (control.value(QStringLiteral("type")).toString() == QLatin1String("SMALL_BUTTON")) {
                actionEntry(control, at, 0);
            } else if (control.contains(QStringLiteral("menu"))) {
                identifiers.insert(control.value(QStringLiteral("identifier")).toString());
                useText(control, QStringLiteral("toolTip"), at);
                menu(control, at, 1);
            } else {
                error(at, QStringLiteral("contextual control that is neither a combo box nor a small button"));
            }
        }
    }

    void group(const QVariantMap& group, const QString& where, bool contextual)
    {
        // Every group is counted, with or without errors; DescriptionsKeepToTheFormat asks for
        // more than 20.
        ++groups;
        useText(group, QStringLiteral("title"), where);
        const QString groupId = group.value(QStringLiteral("identifier")).toString();
        identifiers.insert(groupId);
        const QVariantList items = group.value(QStringLiteral("GroupItems")).toList();
        if (items.isEmpty())
            error(where, QStringLiteral("group without items"));
        for (int i = 0; i < items.size(); ++i) {
            const QVariantMap item = items[i].toMap();
            const QString type = item.value(QStringLiteral("type")).toString();
            const QString at = where + QStringLiteral(" > ") +
                               item.value(QStringLiteral("identifier"), QString::number(i)).toString();
            if (type == QLatin1String("GALLERY")) {
                inRibbonGallery(item, at);
            } else if (type == QLatin1String("CONTROL")) {
                // Only the font control may be a CONTROL; it is still walked after the error so
                // its texts and commands are collected.
                if (item.value(QStringLiteral("identifier")) != QStringLiteral("ID_RIBBON_FONT_ITEM"))
                    error(at, QStringLiteral("a CONTROL item must be the font control"));
                fontControl(item, at);
            } else if (type == QLatin1String("SEPARATOR")) {
                continue;
            } else if (item.contains(QStringLiteral("controls"))) {
                // Contextual controls are allowed only in a group whose identifier ends in
                // "_VIEW_GROUP" on one of the three contextual pages.
                if (!contextual || !groupId.endsWith(QLatin1String("_VIEW_GROUP")))
                    error(at, QStringLiteral("contextual controls outside a contextual page's group"));
                contextualControls(item, at);
            } else {
                // An empty type is a plain button; the two DYNAMIC types have menus the host
                // fills, so they must name a menuAction to ask it for.
                static const QSet<QString> kButtonTypes = {QString(), QStringLiteral("DYNAMIC_MENU"),
                                                           QStringLiteral("DYNAMIC_QMENU")};
                if (!kButtonTypes.contains(type))
                    error(at, QStringLiteral("unknown group item type \"%1\"").arg(type));
                if (!type.isEmpty() && item.value(QStringLiteral("menuAction")).toString().isEmpty())
                    error(at, QStringLiteral("dynamic menu without menuAction"));
                actionEntry(item, at, 0);
            }
        }
    }

    void page(const QVariantMap& page, const QString& name, bool contextual)
    {
        useText(page, QStringLiteral("title"), name);
        useText(page, QStringLiteral("contextualTitle"), name);
        // The page identifier is recorded even when it is empty.
        identifiers.insert(page.value(QStringLiteral("identifier")).toString());
        const QVariantList groups = page.value(QStringLiteral("Groups")).toList();
        if (groups.isEmpty())
            error(name, QStringLiteral("page without groups"));
        for (const QVariant& g : groups)
            group(g.toMap(), name + QStringLiteral(" > ") + g.toMap().value(QStringLiteral("identifier")).toString(),
                  contextual);
    }
};

// Listed in sorted order because RootListsOrdinaryAndContextualPages compares it with a sorted
// list.
const QStringList kContextualPages = {QStringLiteral("ID_RIBBON_ICON_VIEW"), QStringLiteral("ID_RIBBON_TAG_VIEW"),
                                      QStringLiteral("ID_RIBBON_TIME_VIEW")};

// Everything read once for all cases.
struct Bundle {
    QString error;
    QVariantMap root;
    QList<QPair<QString, QVariantMap>> pages; // resource name, description
    // id to translated text, one table per language.
    QMap<QString, QString> english, german;
    Walk walk;
};

const Bundle& bundle()
{
    // Built on the first call only, with the thread-safe initialisation of a function-local
    // static. The first failure stores a message and returns at once, leaving the rest empty; each
    // fixture's SetUp then fails on that message instead of each test reporting missing data.
    static const std::unique_ptr<Bundle> loaded = [] {
        auto b = std::make_unique<Bundle>();
        const auto root = loadDescription(QStringLiteral("QtitanRibbonToolbarConfig"), &b->error);
        if (!root)
            return b;
        b->root = *root;
        // The root's "Pages" list names each page's resource, which is loaded in that order; pages
        // keeps the same order.
        for (const QVariant& name : b->root.value(QStringLiteral("Pages")).toList()) {
            const auto page = loadDescription(name.toString(), &b->error);
            if (!page)
                return b;
            b->pages.append({name.toString(), *page});
        }
        // Each pair holds a language code and a pointer to its table, so the copy made by the
        // binding still writes into the Bundle.
        for (auto [language, table] : {std::pair{"en", &b->english}, std::pair{"de", &b->german}}) {
            QFile file(kResources + QStringLiteral("/%1.lproj/Localizable.strings").arg(QLatin1String(language)));
            if (!file.open(QIODevice::ReadOnly)) {
                b->error = file.fileName() + QStringLiteral(": cannot be read");
                return b;
            }
            QString error;
            const auto parsed = parseStrings(QString::fromUtf8(file.readAll()), &error);
            if (!parsed) {
                b->error = file.fileName() + QStringLiteral(": ") + error;
                return b;
            }
            *table = *parsed;
        }
        // The walk starts only after both string tables loaded, and a page is walked as contextual
        // when its identifier is one of the three.
        for (const auto& [name, page] : b->pages)
            b->walk.page(page, name, kContextualPages.contains(page.value(QStringLiteral("identifier")).toString()));
        return b;
    }();
    return *loaded;
}

class RibbonBundleFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(bundle().error.isEmpty()) << bundle().error.toStdString(); }
};

TEST_F(RibbonBundleFiles, InfoPlistNamesTheBundleIdentifier)
{
    // Info.plist sits at the bundle's top level, not under Resources, so it is read here rather
    // than through loadDescription.
    QFile file(kBundleDir + QStringLiteral("/Info.plist"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    ASSERT_NE(root, nullptr);
    const QVariantMap info = toVariant(root).toMap();
    plist_free(root);
    EXPECT_EQ(info.value(QStringLiteral("CFBundleIdentifier")).toString(), QStringLiteral("com.tarnwick.quillmap.RibbonDeck"));
}

TEST_F(RibbonBundleFiles, RootListsOrdinaryAndContextualPages)
{
    const Bundle& b = bundle();
    EXPECT_GT(b.root.value(QStringLiteral("menuItemHeight")).toInt(), 0);

    int ordinary = 0;
    QStringList contextual;
    for (const auto& [name, page] : b.pages) {
        const QString id = page.value(QStringLiteral("identifier")).toString();
        if (kContextualPages.contains(id))
            contextual << id;
        else
            ++ordinary;
    }
    // The contextual list must equal the three ids after sorting, so each contextual page appears
    // exactly once; a duplicate would make four.
    EXPECT_GE(ordinary, 6);
    contextual.sort();
    EXPECT_EQ(contextual, kContextualPages);
}

TEST_F(RibbonBundleFiles, ContextualPagesCarryTheirHelpersNamesAndControls)
{
    // page identifier -> resource name and combo identifier the page helper expects
    const QMap<QString, QPair<QString, QString>> expected = {
        {QStringLiteral("ID_RIBBON_ICON_VIEW"),
         {QStringLiteral("QtitanRibbonContextIconViewConfig"), QStringLiteral("ID_RIBBON_ICON_VIEW_CMB_ICONS")}},
        {QStringLiteral("ID_RIBBON_TAG_VIEW"),
         {QStringLiteral("QtitanRibbonContextTagViewConfig"), QStringLiteral("ID_RIBBON_TAG_VIEW_CMB_TAGS")}},
        {QStringLiteral("ID_RIBBON_TIME_VIEW"),
         {QStringLiteral("QtitanRibbonContextTimeViewConfig"), QStringLiteral("ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO")}},
    };
    int seen = 0;
    for (const auto& [name, page] : bundle().pages) {
        const QString id = page.value(QStringLiteral("identifier")).toString();
        if (!expected.contains(id))
            continue;
        ++seen;
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(name, expected[id].first);
        EXPECT_TRUE(page.value(QStringLiteral("hidden")).toBool()) << "contextual pages start detached";
        EXPECT_FALSE(page.value(QStringLiteral("contextualTitle")).toString().isEmpty());
        // A combo box is any contextual control with a menu, and each contextual page must carry
        // exactly the one its helper expects.
        QStringList combos;
        for (const QVariant& g : page.value(QStringLiteral("Groups")).toList()) {
            for (const QVariant& i : g.toMap().value(QStringLiteral("GroupItems")).toList()) {
                for (const QVariant& c : i.toMap().value(QStringLiteral("controls")).toList()) {
                    if (c.toMap().contains(QStringLiteral("menu")))
                        combos << c.toMap().value(QStringLiteral("identifier")).toString();
                }
            }
        }
        EXPECT_EQ(combos, QStringList{expected[id].second});
    }
    EXPECT_EQ(seen, 3);
}

TEST_F(RibbonBundleFiles, DescriptionsKeepToTheFormat)
{
    const Walk& walk = bundle().walk;
    EXPECT_TRUE(walk.errors.isEmpty()) << walk.errors.join(u'\n').toStdString();
    // These lower bounds catch a walk that runs without errors but visits almost nothing, e.g.
    // after a key is renamed.
    EXPECT_GT(walk.groups, 20);
    EXPECT_GT(walk.commands, 150);
}

TEST_F(RibbonBundleFiles, CustomizeItemsNameTheThreeCategoriesAndExistingCommands)
{
    const Bundle& b = bundle();
    const QVariantList items = b.root.value(QStringLiteral("CustomizeItems")).toList();
    ASSERT_EQ(items.size(), 1);
    const QVariantMap dialog = items[0].toMap();
    EXPECT_EQ(dialog.value(QStringLiteral("identifier")).toString(), QStringLiteral("ID_CUSTOMIZE_RIBBON"));
    EXPECT_FALSE(dialog.value(QStringLiteral("title")).toString().isEmpty());
    QStringList categories;
    for (const QVariant& v : dialog.value(QStringLiteral("ChooseCommandsFrom")).toList()) {
        const QVariantMap category = v.toMap();
        categories << category.value(QStringLiteral("identifier")).toString();
        EXPECT_TRUE(b.english.contains(category.value(QStringLiteral("title")).toString()));
        // Each command listed must be an identifier met during the walk, so the dialog names
        // nothing that is absent from the ribbon.
        for (const QVariant& command : category.value(QStringLiteral("commands")).toList())
            EXPECT_TRUE(b.walk.identifiers.contains(command.toString())) << command.toString().toStdString();
    }
    EXPECT_EQ(categories, (QStringList{QStringLiteral("ID_CUSTOMIZE_RIBBON_MAIN_TABS"),
                                       QStringLiteral("ID_CUSTOMIZE_RIBBON_ALL_COMMANDS"),
                                       QStringLiteral("ID_CUSTOMIZE_RIBBON_COMMANDS_NOT_IN_RIBBON")}));
}

TEST_F(RibbonBundleFiles, EveryTextHasAnEnglishAndAGermanTranslation)
{
    const Bundle& b = bundle();
    QStringList missing;
    for (auto it = b.walk.textIds.cbegin(); it != b.walk.textIds.cend(); ++it) {
        // An id missing from a table and an id with an empty text count alike, since value() gives
        // an empty string for both.
        if (b.english.value(it.key()).isEmpty() || b.german.value(it.key()).isEmpty())
            missing << it.key() + QStringLiteral(" (") + it.value() + u')';
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
    // Both tables translate the same ids, so no language silently falls back to ids.
    EXPECT_EQ(b.english.keys(), b.german.keys());
}

TEST_F(RibbonBundleFiles, TextsTheFrameworkAsksForByIdAreTranslated)
{
    const Bundle& b = bundle();
    // These ids are not named in any description, so the walk never collects them; they are
    // checked here one by one.
    for (const char* id : {"IDS_CURRENT_THEME", "IDS_CURRENT_THEME_GROUP", "IDS_RIBBON_FONT_GROUP",
                           "IDS_CUSTOM_RIBBON_CHOOSE_COMMANDS_FROM", "IDS_CUSTOM_RIBBON_CUSTOMIZE_RIBBON",
                           "IDS_CUSTOM_RIBBON_CUSTOMIZATION", "IDS_CUSTOM_RIBBON_ADD_BUTTON",
                           "IDS_CUSTOM_RIBBON_REMOVE_BUTTON", "IDS_CUSTOM_RIBBON_NEW_TAB_BUTTON",
                           "IDS_CUSTOM_RIBBON_NEW_GROUP_BUTTON", "IDS_CUSTOM_RIBBON_RENAME_BUTTON",
                           "IDS_CUSTOM_RIBBON_RESET_BUTTON", "IDS_CANCEL_BUTTON", "IDS_NEW_CUSTOM_TAB",
                           "IDS_NEW_CUSTOM_GROUP", "IDS_BCGBARRES_RIBBON_CUSTOMIZE_ADD_CONTROL_ERROR",
                           "ID_RIBBON_ACCOUNT_INFO", "ID_RIBBON_ACCOUNT_INFO_TITLE"}) {
        EXPECT_FALSE(b.english.value(QLatin1String(id)).isEmpty()) << id;
        EXPECT_FALSE(b.german.value(QLatin1String(id)).isEmpty()) << id;
    }
}

// Loads one image resource and checks it against its use.
QString checkImage(const ImageUse& use)
{
    // The file is the resource name plus the use's type as extension, e.g. "bold16" used as png
    // reads Resources/bold16.png.
    const QString path = kResources + QLatin1Char('/') + use.name + QLatin1Char('.') + use.type;
    QImageReader reader(path);
    if (!reader.canRead())
        return use.where + QStringLiteral(": %1.%2 missing or unreadable").arg(use.name, use.type);
    if (use.type == QLatin1String("ico")) {
        // Frames for normal and double-density screens, read as the ribbon reads them.
        QSet<int> widths;
        // The first frame is read before jumpToNextImage is asked, so a file with a single frame
        // is read too; frames that fail to decode are skipped.
        do {
            const QImage frame = reader.read();
            if (!frame.isNull())
                widths.insert(frame.width());
        } while (reader.jumpToNextImage());
        if (!widths.contains(16) || !widths.contains(32))
            return use.where + QStringLiteral(": %1.ico lacks a 16 or 32 pixel frame").arg(use.name);
        return {};
    }
    // reader.size() comes from the header alone, so the decode check below is still needed to
    // catch a broken body.
    const QSize size = reader.size();
    if (use.exact ? size.height() != use.minimumSize.height()
                  : (size.width() < use.minimumSize.width() || size.height() < use.minimumSize.height()))
        return use.where + QStringLiteral(": %1.png is %2x%3").arg(use.name).arg(size.width()).arg(size.height());
    if (reader.read().isNull())
        return use.where + QStringLiteral(": %1.png does not decode").arg(use.name);
    return {};
}

TEST_F(RibbonBundleFiles, EveryImageNamedExistsAtItsSize)
{
    QStringList problems;
    QSet<QString> checked;
    for (const ImageUse& use : bundle().walk.images) {
        // The key joins name, type and minimum width, so an icon used by many entries at one size
        // is checked once, while one used at two sizes is checked at each.
        const QString key = use.name + use.type + QString::number(use.minimumSize.width());
        if (checked.contains(key))
            continue;
        checked.insert(key);
        const QString problem = checkImage(use);
        if (!problem.isEmpty())
            problems << problem;
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // More than 200 distinct images shows that the walk reached the icons at all.
    EXPECT_GT(checked.size(), 200);
}

TEST_F(RibbonBundleFiles, FontControlImagesExistInBothAppearances)
{
    QStringList problems;
    int count = 0;
    // The font control's images are not named in the descriptions, so they are checked here: 11
    // designs at 16 and 32, each light and dark, gives 44 images.
    for (const char* base : {"aligncenter", "alignleft", "alignright", "bold", "color", "fontclear", "fontgrow",
                             "fontshrink", "italic", "strikethrough", "textunder"}) {
        for (int size : {16, 32}) {
            for (const QString& prefix : {QString(), QStringLiteral("darkmode_")}) {
                const QString name = prefix + QLatin1String(base) + QString::number(size);
                const QString problem =
                    checkImage({name, QStringLiteral("png"), QSize(size, size), true, QStringLiteral("font control")});
                if (!problem.isEmpty())
                    problems << problem;
                ++count;
            }
        }
    }
    EXPECT_EQ(count, 44);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(RibbonBundleFiles, EveryImageInTheBundleIsUsed)
{
    // Images the framework's code names itself rather than a description.
    QSet<QString> used = {QStringLiteral("AccountProfile_2x.png"), QStringLiteral("insert_tags_16.png"),
                          QStringLiteral("insert_tags_32.png")};
    // Font control images are added here for the same reason: no description names them, so the
    // walk never records them.
    for (const char* base : {"aligncenter", "alignleft", "alignright", "bold", "color", "fontclear", "fontgrow",
                             "fontshrink", "italic", "strikethrough", "textunder"}) {
        for (const char* size : {"16", "32"}) {
            used.insert(QLatin1String(base) + QLatin1String(size) + QStringLiteral(".png"));
            used.insert(QStringLiteral("darkmode_") + QLatin1String(base) + QLatin1String(size) + QStringLiteral(".png"));
        }
    }
    for (const ImageUse& use : bundle().walk.images)
        used.insert(use.name + QLatin1Char('.') + use.type);
    QStringList unused;
    // Any PNG or ICO file in Resources that is not in the set is reported as unused.
    for (const QString& file : QDir(kResources).entryList({QStringLiteral("*.png"), QStringLiteral("*.ico")}, QDir::Files)) {
        if (!used.contains(file))
            unused << file;
    }
    EXPECT_TRUE(unused.isEmpty()) << "not named anywhere: " << unused.join(u' ').toStdString();
}

// A dark icon is its light twin's design in light ink: the two cover the
// same pixels (a dark icon copied from another command's would not).
TEST_F(RibbonBundleFiles, EveryDarkIconDrawsTheDesignOfItsLightTwin)
{
    QStringList problems;
    int compared = 0;
    for (const QString& file : QDir(kResources).entryList({QStringLiteral("darkmode_*.png")}, QDir::Files)) {
        const QImage dark(kResources + u'/' + file);
        // The light twin is the same file name with the "darkmode_" prefix removed; a dark file
        // with no light twin is skipped.
        const QImage light(kResources + u'/' + file.mid(int(qstrlen("darkmode_"))));
        if (light.isNull())
            continue;
        // ASSERT stops the whole test at the first size mismatch, since the pixel loop below needs
        // equal sizes.
        ASSERT_EQ(dark.size(), light.size()) << file.toStdString();
        int either = 0, differ = 0;
        for (int y = 0; y < dark.height(); ++y)
            for (int x = 0; x < dark.width(); ++x) {
                // A pixel counts as drawn when its alpha is above 128. Example: 100 pixels drawn
                // in either icon with 26 of them in only one gives 26 x 4 = 104 > 100, so a
                // problem; 25 would pass.
                const bool inDark = qAlpha(dark.pixel(x, y)) > 128;
                const bool inLight = qAlpha(light.pixel(x, y)) > 128;
                either += inDark || inLight;
                differ += inDark != inLight;
            }
        ++compared;
        if (either > 0 && differ * 4 > either)
            problems << QStringLiteral("%1: %2 of %3 pixels differ from its light twin").arg(file).arg(differ).arg(either);
    }
    EXPECT_GT(compared, 200);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The sample host's marker pictures show in menus of either appearance: on
// the light menu's white and on the dark menu's grey each has pixels that
// stand out (the black flag is black by name).
TEST(SampleHostData, MarkerPicturesReadOnLightAndDarkMenus)
{
    QStringList problems;
    const QStringList files = QDir(kSampleDir + QStringLiteral("/markers")).entryList({QStringLiteral("*.png")}, QDir::Files);
    for (const QString& file : files) {
        // Converted to ARGB32 so pixel() and qAlpha read every file alike, whatever its stored
        // format.
        const QImage image = QImage(kSampleDir + QStringLiteral("/markers/") + file).convertToFormat(QImage::Format_ARGB32);
        for (const QColor& menu : {QColor(Qt::white), QColor(0x36, 0x36, 0x36)}) {
            int best = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    const int a = qAlpha(p);
                    // Colour counts too: a red flag reads on grey of its own lightness.
                    const auto over = [a](int ink, int back) { return (ink * a + back * (255 - a)) / 255; };
                    best = std::max({best, std::abs(over(qRed(p), menu.red()) - menu.red()),
                                     std::abs(over(qGreen(p), menu.green()) - menu.green()),
                                     std::abs(over(qBlue(p), menu.blue()) - menu.blue())});
                }
            if (best < 90 && !file.startsWith(QLatin1String("flag_black")))
                problems << QStringLiteral("%1 on %2: %3").arg(file, menu.name()).arg(best);
        }
    }
    EXPECT_GT(files.size(), 20);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(RibbonBundleFiles, AccountPictureFitsTheAccountDisc)
{
    QImageReader reader(kResources + QStringLiteral("/AccountProfile_2x.png"));
    ASSERT_TRUE(reader.canRead());
    const QSize size = reader.size();
    EXPECT_GT(size.width(), 0);
    // The picture may be at most 64 pixels in each dimension to fit the account disc.
    EXPECT_LE(size.width(), 64);
    EXPECT_LE(size.height(), 64);
}

TEST(RibbonBundleStringsChecker, ParsesEscapesAndCommentsAndRejectsBrokenLines)
{
    struct Case {
        const char* text;
        bool ok;
        QString key;
        QString value;
    };
    // The cases cover a block comment, a line comment with escaped quotes and \n, non-ASCII text,
    // a missing ';', a missing '=', a repeated key and an unquoted key; each broken case must fail
    // with a message.
    const Case cases[] = {
        {"/* c */ \"a\" = \"b\";", true, QStringLiteral("a"), QStringLiteral("b")},
        {"// line\n\"q\" = \"say \\\"hi\\\"\\n\";", true, QStringLiteral("q"), QStringLiteral("say \"hi\"\n")},
        {"\"ü\" = \"Grüße\";", true, QStringLiteral("ü"), QStringLiteral("Grüße")},
        {"\"a\" = \"b\"", false, {}, {}},
        {"\"a\" \"b\";", false, {}, {}},
        {"\"a\" = \"b\"; \"a\" = \"c\";", false, {}, {}},
        {"a = \"b\";", false, {}, {}},
    };
    for (const Case& c : cases) {
        QString error;
        const auto table = parseStrings(QString::fromUtf8(c.text), &error);
        EXPECT_EQ(table.has_value(), c.ok) << c.text;
        if (table && c.ok) {
            EXPECT_EQ(table->value(c.key), c.value) << c.text;
        }
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty()) << c.text;
        }
    }
}

// --- Sample host data ------------------------------------------------------------

class RibbonSampleHostData : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // The host data is loaded again for each test, unlike the bundle, which is loaded once.
        const auto data = loadDictionary(kSampleDir + QStringLiteral("/host-data.plist"), QStringLiteral("host-data"), &error);
        ASSERT_TRUE(data.has_value()) << error.toStdString();
        m_data = *data;
        // Tests here compare against the walk, so they also need the bundle loaded without error.
        ASSERT_TRUE(bundle().error.isEmpty()) << bundle().error.toStdString();
    }

    // Unlike checkImage, the size must match exactly in both dimensions; the path is relative to
    // the sample directory.
    static QString readableImage(const QString& relative, const QSize& size)
    {
        QImageReader reader(kSampleDir + QLatin1Char('/') + relative);
        if (!reader.canRead())
            return relative + QStringLiteral(" missing or unreadable");
        if (reader.size() != size)
            return relative + QStringLiteral(" is %1x%2").arg(reader.size().width()).arg(reader.size().height());
        return {};
    }

    QVariantMap m_data;
};

TEST_F(RibbonSampleHostData, AnswersEveryDynamicMenuOfTheBundle)
{
    const QVariantMap menus = m_data.value(QStringLiteral("menus")).toMap();
    QStringList unanswered;
    // menuActions is a QSet with no fixed order, so the unanswered list is sorted before the exact
    // comparison.
    for (const QString& menuAction : bundle().walk.menuActions) {
        if (!menus.contains(menuAction))
            unanswered << menuAction;
    }
    unanswered.sort();
    // Menus without a rebuild rule ("mapThemes", "numberingStyles") keep their
    // own entries; the host may leave them unanswered.
    EXPECT_EQ(unanswered, (QStringList{QStringLiteral("mapThemes"), QStringLiteral("numberingStyles")}));
}

TEST_F(RibbonSampleHostData, MarkerGroupsHaveTheFourKeysAndTheirIcons)
{
    const QVariantMap menus = m_data.value(QStringLiteral("menus")).toMap();
    QStringList problems;
    int markers = 0;
    for (const char* menuAction : {"iconMarkers", "taskPriorities", "taskProgress"}) {
        for (const QVariant& v : menus.value(QLatin1String(menuAction)).toList()) {
            const QVariantMap group = v.toMap();
            // An entry giving the icon gallery's item size is not a marker group and is skipped.
            if (group.contains(QStringLiteral("galleryItemWidth")) || group.contains(QStringLiteral("galleryItemHeight")))
                continue; // the icon gallery's item size
            // QVariantMap keys come back sorted, so this demands exactly these four keys, no more
            // and no fewer.
            if (group.keys() != (QStringList{QStringLiteral("action"), QStringLiteral("groupItems"),
                                             QStringLiteral("groupName"), QStringLiteral("tag")}))
                problems << QLatin1String(menuAction) + QStringLiteral(": a group with keys ") + group.keys().join(u',');
            for (const QVariant& m : group.value(QStringLiteral("groupItems")).toList()) {
                const QVariantMap marker = m.toMap();
                ++markers;
                // Every marker icon is 32x32 exactly, and every marker has a name.
                const QString problem = readableImage(marker.value(QStringLiteral("iconPath")).toString(), QSize(32, 32));
                if (!problem.isEmpty())
                    problems << problem;
                if (marker.value(QStringLiteral("markerName")).toString().isEmpty())
                    problems << QLatin1String(menuAction) + QStringLiteral(": a marker without a name");
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_GT(markers, 20);
}

TEST_F(RibbonSampleHostData, MapStylesHaveOnePreviewAndStyleFilePerPath)
{
    const QVariantMap styles = m_data.value(QStringLiteral("mapStyle")).toMap();
    EXPECT_EQ(styles.value(QStringLiteral("identifier")).toString(), QStringLiteral("ID_RIBBON_GALLERY_MAP_STYLE"));
    const QVariantList names = styles.value(QStringLiteral("groupNames")).toList();
    // names, paths and images are parallel lists: group g's name, its style files and its previews
    // sit at index g, and each preview must be 64x48.
    const QVariantList paths = styles.value(QStringLiteral("groupPaths")).toList();
    const QVariantList images = styles.value(QStringLiteral("groupImages")).toList();
    ASSERT_EQ(paths.size(), names.size());
    ASSERT_EQ(images.size(), names.size());
    for (int g = 0; g < names.size(); ++g) {
        const QVariantList groupPaths = paths[g].toList();
        const QVariantList groupImages = images[g].toList();
        ASSERT_EQ(groupImages.size(), groupPaths.size()) << names[g].toString().toStdString();
        for (int i = 0; i < groupPaths.size(); ++i) {
            EXPECT_TRUE(QFile::exists(kSampleDir + QLatin1Char('/') + groupPaths[i].toString())) << groupPaths[i].toString().toStdString();
            const QString problem = readableImage(groupImages[i].toString(), QSize(64, 48));
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
    }
}

TEST_F(RibbonSampleHostData, AccountAndResourcesAreShapedAsTheRibbonReadsThem)
{
    const QVariantMap account = m_data.value(QStringLiteral("account")).toMap();
    EXPECT_EQ(account.value(QStringLiteral("identifier")).toString(), QStringLiteral("ID_RIBBON_BUTTON_ACCOUNT"));
    EXPECT_FALSE(account.value(QStringLiteral("name")).toString().isEmpty());
    EXPECT_FALSE(account.value(QStringLiteral("menu")).toList().isEmpty());
    const QVariantMap resources = m_data.value(QStringLiteral("resources")).toMap();
    // Property-list dictionary keys are strings, so the two sources are looked up as "0" and "1".
    for (const char* source : {"0", "1"}) {
        const QVariantMap reply = resources.value(QLatin1String(source)).toMap();
        EXPECT_FALSE(reply.value(QStringLiteral("menuItemTitleKey")).toString().isEmpty()) << source;
        EXPECT_FALSE(reply.value(QStringLiteral("menuItemsKey")).toList().isEmpty()) << source;
    }
}

} // namespace
