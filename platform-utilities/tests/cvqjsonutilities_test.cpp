#include <gtest/gtest.h>

#include "kvplatformutilities/cvqjsonutilities.h"

#include <testsupport.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

using J = CvqJsonUtilities;

TEST(CvqJsonUtilities, ParseTopLevelObjectsAndArraysOnly)
{
    const QVariant a = J::Parse("{\"a\":1}");
    ASSERT_TRUE(J::isDictionary(a));
    EXPECT_EQ(a.toMap().value("a").toLongLong(), 1);
    EXPECT_TRUE(J::isLongLong(a.toMap().value("a")));
    EXPECT_FALSE(J::isInt(a.toMap().value("a")));

    const QVariant empty = J::Parse("[]");
    ASSERT_TRUE(J::isArray(empty));
    EXPECT_TRUE(empty.toList().isEmpty());

    for (const char* bad : {"42", "", "\"text\"", "true", "null", "{\"a\":", "{'a':1}", "[1,]"})
        EXPECT_FALSE(J::Parse(bad).isValid()) << bad;
}

CString bytes(const char* data, std::size_t size)
{
    return CString::FromUtf8(data, std::ptrdiff_t(size));
}

// Text that is not JSON gives no value, whatever a lenient reader would make of it.
TEST(CvqJsonUtilities, ParseRefusesWhatIsNotJson)
{
    struct Case { const char* fault; CString text; };
    const Case cases[] = {
        {"number", "[1.]"}, {"number", "[.123]"}, {"number", "[-2.]"}, {"number", "[2.e3]"},
        {"number", "[0.e1]"}, {"number", "[-.5]"}, {"number", "[01]"}, {"number", "[+1]"},
        {"number", "[1e]"}, {"number", "[0x10]"}, {"number", "[NaN]"}, {"number", "[-Infinity]"},
        {"escape", R"(["\a"])"}, {"escape", R"(["\x00"])"}, {"escape", R"(["\'"])"},
        {"escape", R"(["\u00G0"])"}, {"escape", R"(["\u12"])"}, {"escape", bytes("[\"\\\t\"]", 6)},
        {"control character", bytes("[\"a\nb\"]", 7)}, {"control character", bytes("[\"a\tb\"]", 7)},
        {"control character", bytes("[\"a\x01z\"]", 7)}, {"control character", bytes("[\"a\x1fz\"]", 7)},
        {"control character", bytes("[\"a\0b\"]", 7)}, {"control character", bytes("{\"a\rb\":1}", 9)},
        {"surrogate", R"(["\uD800\uD800\x"])"}, {"surrogate", R"(["\uD800\u12"])"}, {"surrogate", R"(["\uDC0"])"},
        {"surrogate", R"(["\uD800)"}, {"surrogate", R"({"\uD800":})"},
        {"structure", "[1,]"}, {"structure", R"({"a":1,})"}, {"structure", "[1] x"}, {"structure", "[1][2]"},
        {"structure", "{'a':1}"}, {"structure", "[1 /* note */]"}, {"structure", "[1\f]"},
        {"structure", R"({"a" 1})"}, {"structure", R"({1:1})"}, {"structure", "[[]"},
        {"top level", "42"}, {"top level", "-0.5"}, {"top level", R"("text")"}, {"top level", "true"},
        {"top level", "null"}, {"top level", ""}, {"top level", " \n"},
        {"range", "[1e400]"}, {"range", "[-1e400]"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(J::Parse(c.text).isValid()) << c.fault << ": " << c.text.ToUtf8();
}

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text += QChar(unit);
    return text;
}

// The grammar allows an escape of a lone surrogate, and the writer makes one
// for a string cut inside a pair: it reads back as that one unit, wherever
// it stands among pairs, escapes and multi-byte characters.
TEST(CvqJsonUtilities, LoneSurrogateEscapesAreReadAsTheyStand)
{
    struct Case { const char* text; QVariant value; };
    const Case cases[] = {
        {R"(["\uD800"])", QVariantList{units({0xD800})}},
        {R"(["\uDC00"])", QVariantList{units({0xDC00})}},
        {R"(["\uD800\u0041"])", QVariantList{units({0xD800, u'A'})}},
        {R"(["\uDBFF\uDBFF"])", QVariantList{units({0xDBFF, 0xDBFF})}},
        {R"(["\udfff\ud800\udc00\udc00"])", QVariantList{units({0xDFFF, 0xD800, 0xDC00, 0xDC00})}},
        {R"(["\uD800\uD800\uDC00x"])", QVariantList{units({0xD800, 0xD800, 0xDC00, u'x'})}},
        {R"({"\ud800x":1})", QVariantMap{{units({0xD800, u'x'}), qlonglong(1)}}},
        // Counted after an escaped backslash and quote, two- and four-byte characters, and in the right string.
        {R"(["\\u", "\"\uDC00", "é\uD800", "😀\uDC00z"])",
         QVariantList{QStringLiteral("\\u"), units({u'"', 0xDC00}), units({0xE9, 0xD800}),
                      units({0xD83D, 0xDE00, 0xDC00, u'z'})}},
        {R"({"a":"\uDFFF","\uD800":["x","\uDBFF"],"b\t":"\uDC01"})",
         QVariantMap{{"a", units({0xDFFF})}, {units({0xD800}), QVariantList{"x", units({0xDBFF})}},
                     {"b\t", units({0xDC01})}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(J::Parse(c.text), c.value) << c.text;
}

// The same value with the same kinds, down to the sign of a zero.
bool sameJson(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType())
        return false;
    switch (a.metaType().id()) {
    case QMetaType::Double:
        return a.toDouble() == b.toDouble() && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        return x.size() == y.size() && std::equal(x.cbegin(), x.cend(), y.cbegin(), sameJson);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        return x.keys() == y.keys() && std::equal(x.cbegin(), x.cend(), y.cbegin(), sameJson);
    }
    default:
        return a == b;
    }
}

// Values as the reader makes them: whatever Dump writes, Parse and a saved
// file read back as the same value of the same kinds.
const QList<QVariant>& roundTripValues()
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    static const QList<QVariant> values{
        QVariantList{1.0}, QVariantList{-0.0}, QVariantList{0.0}, QVariantList{100.0}, QVariantList{30.0},
        QVariantList{9007199254740992.0}, QVariantList{1e16}, QVariantList{-1e300}, QVariantList{1e-7},
        QVariantList{5e-324}, QVariantList{std::numeric_limits<double>::max()}, QVariantList{0.1}, QVariantList{-2.5},
        QVariantList{9223372036854775808.0}, QVariantList{qlonglong(0)}, QVariantList{qlonglong(-1)},
        QVariantList{std::numeric_limits<qlonglong>::max()}, QVariantList{std::numeric_limits<qlonglong>::min()},
        QVariantMap{{"k", units({0xD800, u'x'})}},
        QVariantMap{{units({0xD800, u'x'}), QStringLiteral("v")}},
        QVariantMap{{emoji.left(1), emoji.mid(1)}, {"cut", (QStringLiteral("ab") + emoji).left(3)}},
        QVariantList{units({0xDC00, 0xD800}), units({0xDBFF, 0xDFFF}), QStringLiteral("\x01\x1f\x7f\"\\/\b\f\n\r\t")},
        // A string that begins with U+FEFF keeps it (a byte order mark only at the start of a text),
        // and the lone surrogates after it stay where they were.
        QVariantMap{{units({0xFEFF, u'k'}), units({0xFEFF})}, {"v", units({0xFEFF, 0xD800, u'x'})}},
        QVariantList{units({0xFEFF, 0xDC00}), units({0xFEFF, 0xFEFF, 0xDFFF})},
        QVariantMap{{"nested", QVariantList{QVariantMap{{"d", 1.0}, {"i", qlonglong(1)}, {"z", -0.0}}, true,
                                            QVariant::fromValue(nullptr), QString()}}},
    };
    return values;
}

TEST(CvqJsonUtilities, DumpReadsBackAsTheSameValueOfTheSameKinds)
{
    for (const QVariant& value : roundTripValues()) {
        const CString text = J::Dump(value);
        ASSERT_FALSE(text.IsEmpty()) << QVariant(value).toString().toStdString();
        EXPECT_TRUE(sameJson(J::Parse(text), value)) << text.ToUtf8();
        EXPECT_EQ(J::Dump(J::Parse(text)), text);
    }
}

// A double is written with a fraction or an exponent, so it stays a double.
TEST(CvqJsonUtilities, DoublesAreWrittenAsDoubles)
{
    struct Case { const char* text; const char* written; };
    const Case cases[] = {
        {"[1.0]", "[1.0]"}, {"[-0.0]", "[-0.0]"}, {"[0.0]", "[0.0]"}, {"[1e2]", "[100.0]"}, {"[3.0e1]", "[30.0]"},
        {"[9007199254740993.0]", "[9007199254740992.0]"}, {"[1E16]", "[1e+16]"}, {"[-2.50]", "[-2.5]"},
        {"[1e-400]", "[0.0]"}, {"[-1e-400]", "[-0.0]"}, {"[18446744073709551616]", "[18446744073709551616.0]"},
        {"[1,-0,0.5]", "[1,0,0.5]"},
    };
    for (const Case& c : cases) {
        const QVariant value = J::Parse(c.text);
        ASSERT_TRUE(value.isValid()) << c.text;
        EXPECT_EQ(J::Dump(value), CString(c.written)) << c.text;
    }
    // Values built by a caller: an int reads back as a 64-bit integer, a float as its double.
    EXPECT_EQ(J::Dump(QVariantList{-0.0, 2.0, 7, 0.5f, qulonglong(18446744073709551615ULL)}),
              CString("[-0.0,2.0,7,0.5,18446744073709551615]"));
}

// JSON has no NaN or infinity: a document holding one is not written at all,
// rather than read back as another kind (null) or not read back.
TEST(CvqJsonUtilities, NonFiniteDoublesAreNotWritten)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(J::Dump(QVariantList{bad}), CString()) << bad;
        EXPECT_EQ(J::Dump(QVariantMap{{"k", QVariantList{1, bad}}}), CString()) << bad;
    }
}

// An integer literal gives an integer, a number with a fraction or exponent a
// double, as the platform's reader gives them.
TEST(CvqJsonUtilities, ParseKeepsTheKindOfNumbers)
{
    struct Case { const char* text; int type; double value; };
    const Case cases[] = {
        {"[1E2]", QMetaType::Double, 100},
        {"[1.0]", QMetaType::Double, 1},
        {"[1e-2]", QMetaType::Double, 0.01},
        {"[2.5E+1]", QMetaType::Double, 25},
        {"[0]", QMetaType::LongLong, 0},
        {"[-7]", QMetaType::LongLong, -7},
        {"[9223372036854775807]", QMetaType::LongLong, 9223372036854775807.0},
        {"[-9223372036854775808]", QMetaType::LongLong, -9223372036854775808.0},
        // Beyond the 64-bit range an integer can only be held as a double.
        {"[9223372036854775808]", QMetaType::Double, 9223372036854775808.0},
        {"[18446744073709551616]", QMetaType::Double, 18446744073709551616.0},
        {"[-9223372036854775809]", QMetaType::Double, -9223372036854775809.0},
        {"[123456789012345678901234567890]", QMetaType::Double, 123456789012345678901234567890.0},
    };
    for (const Case& c : cases) {
        const QVariantList list = J::Parse(c.text).toList();
        ASSERT_EQ(list.size(), 1) << c.text;
        EXPECT_EQ(list[0].metaType().id(), c.type) << c.text;
        EXPECT_EQ(list[0].toDouble(), c.value) << c.text;
        EXPECT_TRUE(J::isNumber(list[0])) << c.text;
    }
    EXPECT_EQ(J::Parse("[9223372036854775807]").toList().value(0).toLongLong(), 9223372036854775807LL);

    const QVariant negativeZero = J::Parse("[-0.0]").toList().value(0);
    EXPECT_EQ(negativeZero.metaType().id(), QMetaType::Double);
    EXPECT_TRUE(std::signbit(negativeZero.toDouble()));
}

TEST(CvqJsonUtilities, ParseOfValidEdgeDocuments)
{
    // A surrogate pair and an escaped NUL are good text.
    const QVariantList strings = J::Parse(R"(["\uD834\uDD1E","a\u0000b","\/\b\f\n\r\t\"\\"])").toList();
    ASSERT_EQ(strings.size(), 3);
    EXPECT_EQ(strings[0].toString(), QString::fromUcs4(U"\U0001D11E"));
    EXPECT_EQ(strings[1].toString(), QString::fromUtf8("a\0b", 3));
    EXPECT_EQ(strings[2].toString(), QStringLiteral("/\b\f\n\r\t\"\\"));
    // A later duplicate key replaces the earlier member.
    EXPECT_EQ(J::Parse(R"({"a":1,"b":true,"a":"last"})"), QVariant(QVariantMap{{"a", "last"}, {"b", true}}));
    // Blanks around the document, and an empty key.
    EXPECT_EQ(J::Parse(" \t\r\n{\"\":[ ]} \n"), QVariant(QVariantMap{{"", QVariantList{}}}));
}

// Nesting is bounded: outside text cannot exhaust the stack, and whatever
// Dump writes, Parse reads.
TEST(CvqJsonUtilities, NestingIsBounded)
{
    const auto nested = [](int depth) {
        return CString(QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']')));
    };
    const QVariant deepest = J::Parse(nested(512));
    ASSERT_TRUE(J::isArray(deepest));
    EXPECT_EQ(J::Dump(deepest), nested(512));
    EXPECT_FALSE(J::Parse(nested(513)).isValid());
    EXPECT_FALSE(J::Parse(nested(200000)).isValid());
    EXPECT_FALSE(J::Parse(CString(QString(200000, QLatin1Char('[')))).isValid());
    EXPECT_EQ(J::Dump(QVariantList{deepest}), CString());
}

TEST(CvqJsonUtilities, ParsedValueTypes)
{
    const QVariantMap m = J::Parse(R"({"s":"x","t":true,"i":9007199254740993,"d":1.5,"n":null,"o":{},"l":[1]})")
                              .toMap();
    EXPECT_TRUE(J::isString(m["s"]));
    EXPECT_TRUE(J::isBool(m["t"]));
    EXPECT_FALSE(J::isNumber(m["t"]));
    EXPECT_TRUE(J::isNumber(m["i"]));
    EXPECT_EQ(m["i"].toLongLong(), 9007199254740993LL); // beyond double precision, kept exact
    EXPECT_TRUE(J::isNumber(m["d"]));
    EXPECT_FALSE(J::isLongLong(m["d"]));
    EXPECT_EQ(J::JsonToString(m["n"]), CString());
    EXPECT_TRUE(J::isDictionary(m["o"]));
    EXPECT_TRUE(J::isArray(m["l"]));
    for (const QVariant& none : {QVariant(), QVariant::fromValue(nullptr)}) {
        EXPECT_FALSE(J::isString(none) || J::isArray(none) || J::isDictionary(none) || J::isBool(none)
                     || J::isNumber(none) || J::isLongLong(none) || J::isInt(none));
    }
    EXPECT_TRUE(J::isInt(QVariant(3)));
}

TEST(CvqJsonUtilities, JsonToStringTable)
{
    struct Case { QVariant value; const char* expected; };
    const Case cases[] = {
        {QVariant(QStringLiteral("a\"b")), "a\"b"}, // bare, unescaped
        {QVariant(true), "true"},
        {QVariant(false), "false"},
        {QVariant(42), "42"},
        {QVariant(qlonglong(-7)), "-7"},
        {QVariant(1.5), "1.5"},
        {QVariant(0.1), "0.1"},
        {QVariant::fromValue(nullptr), ""},
        {QVariant(), ""},
        {QVariantMap{{"k", QVariantList{1, "x", QVariant::fromValue(nullptr), true}}}, R"({"k":[1,"x",null,true]})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(J::JsonToString(c.value), CString(c.expected)) << c.expected;
    EXPECT_EQ(J::SerializeValue(QVariant()), CString());
    EXPECT_EQ(J::SerializeValue(QVariant(5)), CString("5"));
}

TEST(CvqJsonUtilities, DumpRefusesWhatJsonCannotCarry)
{
    EXPECT_EQ(J::Dump(QVariantMap{{"when", QDateTime::currentDateTimeUtc()}}), CString());
    EXPECT_EQ(J::Dump(QVariantList{std::nan("")}), CString());
    EXPECT_EQ(J::Dump(QVariant(5)), CString()); // not a container
    EXPECT_EQ(J::Dump(QVariantMap{}), CString("{}"));
}

TEST(CvqJsonUtilities, MemberAccess)
{
    QVariant o = J::Parse(R"({"zero":0,"two":2,"t":true,"str":"true","num":5,"half":0.5})");
    EXPECT_FALSE(J::GetBoolValue(o, "zero"));
    EXPECT_TRUE(J::GetBoolValue(o, "two"));
    EXPECT_TRUE(J::GetBoolValue(o, "t"));
    EXPECT_TRUE(J::GetBoolValue(o, "half"));
    EXPECT_FALSE(J::GetBoolValue(o, "str")); // a string, not a number
    EXPECT_FALSE(J::GetBoolValue(o, "missing"));
    EXPECT_EQ(J::GetStringValue(o, "str"), CString("true"));
    EXPECT_EQ(J::GetStringValue(o, "num"), CString()); // a number gives nothing
    EXPECT_EQ(J::GetStringValue(QVariantList{"x"}, "0"), CString());

    J::SetStringValue(&o, "str", "changed");
    J::SetJsonValue(&o, "list", QVariantList{1, 2});
    EXPECT_EQ(J::GetStringValue(o, "str"), CString("changed"));
    EXPECT_EQ(J::Dump(o.toMap().value("list")), CString("[1,2]"));

    QVariant array = QVariantList{1};
    J::SetStringValue(&array, "k", "v");
    EXPECT_EQ(array, QVariant(QVariantList{1}));
    QVariant text = QStringLiteral("x");
    J::SetJsonValue(&text, "k", 1);
    EXPECT_EQ(text, QVariant(QStringLiteral("x")));
    J::SetJsonValue(nullptr, "k", 1);
}

class CvqJsonFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    CString path(const char* name) const { return CString(dir.filePath(QString::fromUtf8(name))); }
};

TEST_F(CvqJsonFiles, RoundTripOfADocument)
{
    const QVariant doc = J::Parse(R"({"name":"Grüße ✓","n":3,"r":2.25,"b":false,"l":[null,{"x":[]}]})");
    ASSERT_TRUE(doc.isValid());
    ASSERT_TRUE(J::SaveToFile(path("doc.json"), doc));
    const QByteArray raw = testsupport::readFile(path("doc.json").ToQString());
    // Compact UTF-8, no trailing newline.
    EXPECT_EQ(raw, QByteArray(R"({"b":false,"l":[null,{"x":[]}],"n":3,"name":"Grüße ✓","r":2.25})"));
    EXPECT_EQ(J::ParseFromFile(path("doc.json")), doc);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.json"});
}

// Whatever is saved reads back, lone surrogates and doubles included; a
// document that could not be read back is not saved, and the old file stays.
TEST_F(CvqJsonFiles, SavedDocumentsReadBackAsTheSameValue)
{
    int n = 0;
    for (const QVariant& value : roundTripValues()) {
        const CString file = path(QByteArray::number(++n).append(".json").constData());
        ASSERT_TRUE(J::SaveToFile(file, value)) << n;
        EXPECT_TRUE(sameJson(J::ParseFromFile(file), value)) << testsupport::readFile(file.ToQString()).toStdString();
    }
    ASSERT_TRUE(J::SaveToFile(path("keep.json"), QVariantMap{{"v", 1.5}}));
    EXPECT_FALSE(J::SaveToFile(path("keep.json"), QVariantMap{{"v", std::numeric_limits<double>::infinity()}}));
    EXPECT_EQ(testsupport::readFile(path("keep.json").ToQString()), QByteArray(R"({"v":1.5})"));
}

TEST_F(CvqJsonFiles, ScalarsAreStoredBare)
{
    ASSERT_TRUE(J::SaveToFile(path("s.json"), QStringLiteral("hello")));
    EXPECT_EQ(testsupport::readFile(path("s.json").ToQString()), QByteArray("hello"));
    EXPECT_FALSE(J::ParseFromFile(path("s.json")).isValid());
    ASSERT_TRUE(J::SaveToFile(path("n.json"), QVariant::fromValue(nullptr)));
    EXPECT_TRUE(testsupport::readFile(path("n.json").ToQString()).isEmpty());
}

TEST_F(CvqJsonFiles, FailuresAreReportedAndKeepTheOldFile)
{
    ASSERT_TRUE(J::SaveToFile(path("keep.json"), QVariantMap{{"v", 1}}));
    // A document JSON cannot carry does not empty the file.
    EXPECT_FALSE(J::SaveToFile(path("keep.json"), QVariantMap{{"when", QDateTime::currentDateTimeUtc()}}));
    EXPECT_EQ(testsupport::readFile(path("keep.json").ToQString()), QByteArray(R"({"v":1})"));
    // A folder that does not exist, and a path that is a folder.
    EXPECT_FALSE(J::SaveToFile(path("no/such/folder/x.json"), QVariantMap{{"v", 1}}));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_FALSE(J::SaveToFile(path("sub"), QVariantMap{{"v", 1}}));
}

TEST_F(CvqJsonFiles, BadFiles)
{
    EXPECT_FALSE(J::ParseFromFile(path("missing.json")).isValid());
    struct Case { const char* name; QByteArray bytes; bool valid; };
    const Case cases[] = {
        {"empty.json", QByteArray(), false},
        {"broken.json", QByteArray("{\"a\":[1,2"), false},
        {"number.json", QByteArray("12"), false},
        {"binary.json", QByteArray("\xff\xfe\x00\x01", 4), false},
        // The text ends at a NUL byte: what precedes it is the document.
        {"nul.json", QByteArray("{\"a\":1}\0garbage", 15), true},
        {"bom-less.json", QByteArray("  [1, 2]\n"), true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::writeFile(path(c.name).ToQString(), c.bytes));
        EXPECT_EQ(J::ParseFromFile(path(c.name)).isValid(), c.valid) << c.name;
    }
    EXPECT_FALSE(J::ParseFromFile(CString(dir.path())).isValid()); // a folder
}

} // namespace
