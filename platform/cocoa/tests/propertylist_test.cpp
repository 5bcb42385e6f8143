/*
 * Exercises cocoa::PropertyList's read, write, readFile and writeFile against hand-built XML and
 * binary property lists. Small builders assemble binary lists byte by byte (object table, offset
 * table, trailer), so tests can feed strings holding NUL characters and deeply nested or
 * self-containing arrays that a writer would not produce. Reading tests check which Qt type each
 * plist type maps to. They check that a refused input gives an invalid QVariant plus a non-empty
 * error. They also check that warnings go to a caller's list or, without one, to the Qt message
 * log, which LogCapture intercepts.
 */
#include <gtest/gtest.h>

#include "cocoa/propertylist.h"

#include <QDateTime>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>

namespace {

using cocoa::PropertyList::Format;

// Every XML element type appears once. The value 9000000000 needs more than 32 bits, so reading it
// intact shows integers arrive as 64-bit; the "&amp;" entity must come back as a plain "&".
TEST(PropertyList, ReadsEveryXmlTypeWithItsQtType)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>string</key><string>Grüße &amp; more</string>
  <key>int</key><integer>42</integer>
  <key>negative</key><integer>-7</integer>
  <key>big</key><integer>9000000000</integer>
  <key>real</key><real>2.5</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>data</key><data>AAEC</data>
  <key>date</key><date>2020-01-02T03:04:05Z</date>
  <key>array</key><array><string>a</string><integer>1</integer></array>
  <key>empty</key><dict/>
</dict></plist>)";
    QString error;
    const QVariantMap map = cocoa::PropertyList::read(xml, &error).toMap();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(map.value("string").toString(), QString::fromUtf8("Grüße & more"));
    EXPECT_EQ(map.value("int").metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(map.value("int").toLongLong(), 42);
    EXPECT_EQ(map.value("negative").toLongLong(), -7);
    EXPECT_EQ(map.value("big").toLongLong(), 9000000000LL);
    EXPECT_EQ(map.value("real").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(map.value("real").toDouble(), 2.5);
    EXPECT_EQ(map.value("yes").metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(map.value("yes").toBool());
    EXPECT_FALSE(map.value("no").toBool());
    // The base64 text AAEC carries the three bytes 0, 1 and 2.
    EXPECT_EQ(map.value("data").toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(map.value("date").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    EXPECT_EQ(map.value("array").toList(), (QVariantList{QString("a"), qlonglong(1)}));
    // An empty <dict/> must still read as a map, not as an invalid or list value.
    EXPECT_EQ(map.value("empty").metaType().id(), QMetaType::QVariantMap);
}

TEST(PropertyList, RoundTripsThroughXmlAndBinary)
{
    // One value of each writable kind, including a map nested in a list and a QStringList inside a
    // list.
    const QVariantMap value{
        {"s", QString("text")}, {"i", qlonglong(-3)}, {"b", true}, {"d", 1.25},
        {"data", QByteArray("xyz")},
        {"when", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc())},
        {"list", QVariantList{QVariantMap{{"k", QString("v")}}, QStringList{"x"}}},
    };
    // Each format is written and read back. read gets no error pointer, so only the write's error
    // text can explain a failure.
    for (Format format : {Format::Xml, Format::Binary}) {
        QString error;
        const QByteArray bytes = cocoa::PropertyList::write(value, format, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        QVariantMap back = cocoa::PropertyList::read(bytes).toMap();
        // A QStringList comes back as the list of strings it is.
        QVariantMap expected = value;
        expected["list"] = QVariantList{QVariantMap{{"k", QString("v")}}, QVariantList{QString("x")}};
        EXPECT_EQ(back, expected) << (format == Format::Xml ? "xml" : "binary");
    }
}

TEST(PropertyList, IntsAreWrittenAsIntegersAndReadBackAs64Bit)
{
    // write is given only a value, so its default format is used; a plain int and a uint must
    // still come back as qlonglong.
    const QVariant back = cocoa::PropertyList::read(cocoa::PropertyList::write(QVariantList{int(5), uint(6)}));
    EXPECT_EQ(back.toList().value(0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(back.toList().value(1).toLongLong(), 6);
}

TEST(PropertyList, RefusesWhatItCannotRepresentOrParse)
{
    struct Case { const char* name; QVariant value; };
    // Each unwritable value must make write return no bytes and fill the error: an invalid
    // variant, a null stored in a dictionary, and a type with no plist counterpart.
    const Case unwritable[] = {
        {"invalid", QVariant()},
        {"null inside a dictionary", QVariantMap{{"k", QVariant::fromValue(nullptr)}}},
        {"a point", QVariantList{QVariant(QPoint(1, 2))}},
    };
    for (const Case& c : unwritable) {
        QString error;
        EXPECT_TRUE(cocoa::PropertyList::write(c.value, Format::Xml, &error).isEmpty()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // Empty input, plain text, an XML list cut off inside its dictionary, and a binary header
    // followed by junk must all read as an invalid QVariant with an error.
    const QByteArray unreadable[] = {"", "hello", "<plist><dict><key>a</key>", "bplist00garbage"};
    for (const QByteArray& data : unreadable) {
        QString error;
        EXPECT_FALSE(cocoa::PropertyList::read(data, &error).isValid()) << data.constData();
        EXPECT_FALSE(error.isEmpty()) << data.constData();
    }
}

// A binary property list from its objects (object 0 is the root), with
// one-byte offsets and references.
QByteArray binaryPlist(const QList<QByteArray>& objects)
{
    // Offsets and the object count are stored in one byte each, so the whole body and the count
    // must stay below 256.
    QByteArray out("bplist00");
    QByteArray offsets;
    for (const QByteArray& object : objects) {
        offsets.append(char(out.size()));
        out.append(object);
    }
    const qsizetype table = out.size();
    out.append(offsets);
    // The 32-byte trailer is zero except bytes 6 and 7 (the one-byte offset and reference sizes),
    // byte 15 (the object count) and byte 31 (where the offset table starts).
    QByteArray trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[31] = char(table);
    return out + trailer;
}

// Encodes text as a binary string object. Under 15 UTF-16 units, the length sits in the marker
// byte's low bits. Longer texts take a fixed two-byte prefix and one length byte, so they hold at
// most 255 units. Each unit follows, high byte first.
QByteArray utf16Object(const QString& text)
{
    QByteArray object;
    if (text.size() < 15) {
        object.append(char(0x60 | text.size()));
    } else {
        object.append("\x6F\x10", 2);
        object.append(char(text.size()));
    }
    for (QChar c : text) {
        object.append(char(c.unicode() >> 8));
        object.append(char(c.unicode() & 0xFF));
    }
    return object;
}

TEST(PropertyList, StringsWithANulKeepTheTextBeforeIt)
{
    // longText is 16 characters, a NUL and "tail", 21 units in all, so utf16Object writes it in
    // its long form; the read keeps just the first 16.
    const QString nul(QChar(0));
    const QString longText = QStringLiteral("0123456789abcdef") + nul + QStringLiteral("tail");
    // The length comes from sizeof minus the terminator; building the QByteArray from the pointer
    // alone would stop at the embedded NUL.
    static const char xml[] = "<plist><dict><key>a</key><string>x\0y</string><key>b</key><string>ok</string></dict></plist>";
    struct Case { const char* name; QByteArray data; QVariantMap expected; };
    // In each binary case, object 0 is the root dictionary, with object 1 as its key and object 2
    // as its value, as the expected maps show. "\x51""a" is split so the a is not taken as another
    // hex digit of the escape.
    const Case cases[] = {
        {"xml string", QByteArray(xml, sizeof xml - 1), {{"a", QString("x")}, {"b", QString("ok")}}},
        {"binary string",
         binaryPlist({"\xD1\x01\x02", "\x51""a", utf16Object("x" + nul + "y")}), {{"a", QString("x")}}},
        {"binary string starting with the NUL",
         binaryPlist({"\xD1\x01\x02", "\x51""a", utf16Object(nul + "y")}), {{"a", QString("")}}},
        {"long binary string", binaryPlist({"\xD1\x01\x02", "\x51""a", utf16Object(longText)}),
         {{"a", QString("0123456789abcdef")}}},
        {"binary key", binaryPlist({"\xD1\x01\x02", utf16Object("k" + nul + "z"), "\x51v"}),
         {{"k", QString("v")}}},
    };
    for (const Case& c : cases) {
        QString error;
        const QVariant value = cocoa::PropertyList::read(c.data, &error);
        EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        EXPECT_EQ(value.toMap(), c.expected) << c.name;
    }
}

// Appends value as four bytes, most significant first.
void appendBigEndian32(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift & 0xFF));
}

// Arrays nested `levels` deep as a binary list (four-byte offsets and
// references): object i holds object i + 1; the last is empty, or holds the
// first when cyclic.
QByteArray nestedBinaryArrays(int levels, bool cyclic = false)
{
    QByteArray out("bplist00");
    QByteArray offsets;
    for (int i = 0; i < levels; ++i) {
        appendBigEndian32(offsets, quint32(out.size()));
        // The last object is an empty array unless cyclic, in which case it refers back to object
        // 0; with levels 3, the chain runs 0 to 1 to 2 to 0.
        if (i == levels - 1 && !cyclic) {
            out.append(char(0xA0));
        } else {
            out.append(char(0xA1));
            appendBigEndian32(out, quint32(i == levels - 1 ? 0 : i + 1));
        }
    }
    const qsizetype table = out.size();
    out.append(offsets);
    // Six zero bytes, then offset and reference sizes of 4, then six 32-bit words. The words form
    // three 64-bit fields with zero high halves: the object count, the root object 0 and the
    // offset table's position, 32 bytes in all.
    QByteArray trailer(6, '\0');
    trailer.append(char(4)).append(char(4));
    for (quint32 field : {0u, quint32(levels), 0u, 0u, 0u, quint32(table)})
        appendBigEndian32(trailer, field);
    return out + trailer;
}

// Counts the non-empty lists along the path of first elements; an empty list or a non-list ends
// the count. So nestedBinaryArrays(100) gives 99, since its innermost array is empty, while
// nestedXml(100) gives 100, since its innermost holds <true/>.
int depthOf(const QVariant& value)
{
    int depth = 0;
    for (QVariant at = value; at.metaType().id() == QMetaType::QVariantList && !at.toList().isEmpty(); at = at.toList().first())
        ++depth;
    return depth;
}

QByteArray nestedXml(int levels, const QByteArray& open = "<array>", const QByteArray& close = "</array>")
{
    return "<plist>" + open.repeated(levels) + "<true/>" + close.repeated(levels) + "</plist>";
}

// Deep nesting would overflow the stack in libplist's binary parser, in its
// freeing of any tree, and in the conversion: such a list is refused.
TEST(PropertyList, DeepNestingIsRefusedNotFatal)
{
    // 200000 levels is far past the limit; each case must fail with exactly the "nested too
    // deeply" error rather than crash.
    constexpr int levels = 200000;
    // The comment case puts 200000 closing tags inside <!-- -->, then the nested list minus its
    // first 7 characters, the "<plist>" already written. The closers inside the comment must not
    // offset the count of open arrays.
    const std::pair<const char*, QByteArray> deep[] = {
        {"xml arrays", nestedXml(levels)},
        {"xml arrays after closing tags in comments",
         "<plist><!--" + QByteArray("</array>").repeated(levels) + "-->" + nestedXml(levels).mid(7)},
        {"xml dictionaries", nestedXml(levels, "<dict><key>k</key>", "</dict>")},
        {"binary arrays", nestedBinaryArrays(levels)},
        {"binary array within itself", nestedBinaryArrays(3, true)},
    };
    for (const auto& [name, data] : deep) {
        QString error;
        EXPECT_FALSE(cocoa::PropertyList::read(data, &error).isValid()) << name;
        EXPECT_EQ(error, QStringLiteral("nested too deeply")) << name;
    }

    // Nesting as deep as real lists go comes back whole; so do tags that
    // only look alike, and empty containers, which nest nothing.
    QString error;
    EXPECT_EQ(depthOf(cocoa::PropertyList::read(nestedBinaryArrays(100), &error)), 99) << error.toStdString();
    EXPECT_EQ(depthOf(cocoa::PropertyList::read(nestedXml(100), &error)), 100) << error.toStdString();
    // Each repeat adds an empty array, an empty dictionary and a string whose escaped text reads
    // like a tag. That makes three items, so 1000 repeats give 3000 top-level entries and no
    // nesting.
    const QByteArray alike = "<plist><array>" + QByteArray("<array/><dict/><string>&lt;array></string>").repeated(1000)
        + "</array></plist>";
    EXPECT_EQ(cocoa::PropertyList::read(alike, &error).toList().size(), 3000) << error.toStdString();
}

// The warnings logged while it lives; the previous handler comes back after.
class LogCapture {
public:
    // s_previous keeps whatever handler was installed, so the destructor can put it back; all
    // state is static and shared by every instance.
    LogCapture() { s_previous = qInstallMessageHandler(capture); }
    ~LogCapture()
    {
        qInstallMessageHandler(s_previous);
        // Clearing here keeps a later capture from seeing this one's lines.
        s_lines.clear();
    }
    QStringList lines() const { return s_lines; }

private:
    // Only warnings are kept; other message types are neither kept nor passed to the previous
    // handler while the capture lives.
    static void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            s_lines << message;
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// A reader on a worker thread leaves the logging to whoever takes its
// result: given a list, the warnings go there, in order, and nowhere else.
TEST(PropertyList, WarningsGoToTheCallersListWhenGiven)
{
    // Two strings each hold a NUL, so reading gives "x" and "a" with one warning apiece.
    // nestedXml(600) passes the 512 limit named in the third warning.
    static const char xml[] = "<plist><array><string>x\0y</string><string>a\0b</string></array></plist>";
    const QByteArray data(xml, sizeof xml - 1);
    LogCapture logged;
    QStringList warnings;
    EXPECT_EQ(cocoa::PropertyList::read(data, nullptr, &warnings).toList(), (QVariantList{QString("x"), QString("a")}));
    EXPECT_EQ(cocoa::PropertyList::read(nestedXml(600), nullptr, &warnings), QVariant());
    // Nothing may reach the message log while a list is given.
    EXPECT_TRUE(logged.lines().isEmpty()) << logged.lines().join('\n').toStdString();
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_EQ(warnings.at(0), "Property list: a string holds a NUL character; only the text before it is kept");
    EXPECT_EQ(warnings.at(1), warnings.at(0));
    EXPECT_EQ(warnings.at(2), "Property list: containers nested more than 512 deep or within themselves; not read");
    // Without a list, the same lines are logged.
    cocoa::PropertyList::read(data);
    // The read without a list logs its two NUL warnings, matching the first two entries collected
    // earlier.
    EXPECT_EQ(logged.lines(), warnings.mid(0, 2));
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndReadBack)
{
    // QTemporaryDir removes the directory and its file when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.plist");
    ASSERT_TRUE(cocoa::PropertyList::writeFile(path, QVariantMap{{"k", qlonglong(1)}}));
    EXPECT_EQ(cocoa::PropertyList::readFile(path).toMap().value("k").toLongLong(), 1);
    // A failed write leaves the old file alone.
    EXPECT_FALSE(cocoa::PropertyList::writeFile(path, QVariant()));
    EXPECT_EQ(cocoa::PropertyList::readFile(path).toMap().value("k").toLongLong(), 1);
    QString error;
    // A path that does not exist reads as an invalid QVariant with an error.
    EXPECT_FALSE(cocoa::PropertyList::readFile(dir.filePath("missing.plist"), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
