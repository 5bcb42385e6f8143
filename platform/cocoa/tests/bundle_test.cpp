/*
 * Tests how a registered bundle folder answers resource and localised string lookups. The fixture
 * builds a temporary bundle, registers it under an identifier and sets the preferred languages.
 * The tests then drive pathForResource, pathForImageResource, localizedString and the localisation
 * lists through language changes, registering again, symbolic links, concurrent readers and search
 * folders. The strings-table parser is also tested on its own, with its error and escape cases.
 */
#include <gtest/gtest.h>

#include "cocoa/bundle.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Info.plist template. %1 is replaced by the fixture's identifier, and the development region en
// is the fallback used when no preferred language matches.
const char* kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>%1</string>
<key>CFBundleDevelopmentRegion</key><string>en</string>
</dict></plist>)";

// A bundle folder with English and German tables, resources at the top, in a
// subfolder and in a localisation.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.filePath("Fixture.bundle");
        // Info.plist goes first, so the bundle read at registration carries this fixture's
        // identifier.
        write("Info.plist", QString::fromLatin1(kInfo).arg(identifier()).toUtf8());
        write("Root.plist", "<plist><dict/></plist>");
        write("images/light/cut16.png", "png");
        write("images/dark/cut16.png", "dark png");   // deeper than nothing, same depth: first by path
        write("cut32.ico", "ico");
        write("en.lproj/Localizable.strings",
              "/* comment */\n\"ID_CUT\" = \"Cut\";\n// line comment\n\"ID_QUOTE\" = \"Say \\\"hi\\\"\\n\";\n"
              "\"ID_ONLY_EN\" = \"English only\";\n");
        // The two leading bytes are the UTF-16 little-endian byte order mark. The text's UTF-16
        // code units follow in host order, so the parser has to see this table is not UTF-8.
        QByteArray german = QByteArray("\xFF\xFE");
        const QString text = QString::fromUtf8("\"ID_CUT\" = \"Ausschneiden\";\n\"ID_UMLAUT\" = \"Grüße\";\n");
        german.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        write("de.lproj/Localizable.strings", german);
        write("de.lproj/Flag.png", "de flag");
        write("en.lproj/Flag.png", "en flag");
        // Registers after every file is written, because the lookups below rely on what the folder
        // held at registration.
        cocoa::Bundle::registerBundle(identifier(), m_root);
        // en-US has no lproj of its own, so it must resolve to en.lproj.
        cocoa::setPreferredLanguages({"en-US"});
    }
    // Clears the languages so one test's choice does not leak into the next.
    void TearDown() override { cocoa::setPreferredLanguages({}); }

    // Built from the fixture object's address, so fixtures that exist at the same time use
    // different identifiers.
    QString identifier() const { return QStringLiteral("com.example.fixture.%1").arg(quintptr(this)); }
    void write(const QString& relative, const QByteArray& data)
    {
        ASSERT_TRUE(testsupport::writeFile(QDir(m_root).filePath(relative), data));
    }
    cocoa::Bundle* bundle() const { return cocoa::Bundle::bundleWithIdentifier(identifier()); }

    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(BundleTest, FindsResourcesByNameAndType)
{
    cocoa::Bundle* b = bundle();
    ASSERT_NE(b, nullptr);
    // A second lookup must return the same pointer. The threads test later keeps one pointer
    // across many registrations.
    EXPECT_EQ(b, bundle()) << "one object per identifier";
    EXPECT_EQ(b->bundlePath(), QDir(m_root).absolutePath());
    EXPECT_EQ(b->pathForResource("Root", "plist"), QDir(m_root).absoluteFilePath("Root.plist"));
    // The whole file name with an empty type finds the same file as name plus type.
    EXPECT_EQ(b->pathForResource("Root.plist", ""), QDir(m_root).absoluteFilePath("Root.plist"));
    // Both cut16.png files lie two folders deep, so the tie goes to images/dark, which sorts
    // before images/light.
    EXPECT_EQ(b->pathForResource("cut16", "png"), QDir(m_root).absoluteFilePath("images/dark/cut16.png"));
    // No type is given, yet the .ico file is found, so image lookups try image extensions on their
    // own.
    EXPECT_EQ(b->pathForImageResource("cut32"), QDir(m_root).absoluteFilePath("cut32.ico"));
    EXPECT_TRUE(b->pathForResource("Missing", "plist").isEmpty());
    EXPECT_TRUE(b->pathForResource("", "plist").isEmpty());
    // With en-US preferred, the en.lproj copy of Flag.png wins over the German one.
    EXPECT_EQ(b->pathForResource("Flag", "png"), QDir(m_root).absoluteFilePath("en.lproj/Flag.png"));
    cocoa::setPreferredLanguages({"de-DE"});
    // The same Bundle object follows a language change made after it was created.
    EXPECT_EQ(b->pathForResource("Flag", "png"), QDir(m_root).absoluteFilePath("de.lproj/Flag.png"));
}

TEST_F(BundleTest, UnknownIdentifierGivesNoBundle)
{
    EXPECT_EQ(cocoa::Bundle::bundleWithIdentifier("com.example.nothing.here"), nullptr);
    EXPECT_EQ(cocoa::Bundle::bundleWithIdentifier(""), nullptr);
}

TEST_F(BundleTest, LocalisedStringsFollowThePreferredLocalisation)
{
    cocoa::Bundle* b = bundle();
    ASSERT_NE(b, nullptr);
    // languages is set before each lookup. value is the default handed to localizedString.
    struct Row { QStringList languages; QString key; QString value; QString expected; };
    const Row rows[] = {
        {{"en"}, "ID_CUT", "", "Cut"},
        {{"en"}, "ID_QUOTE", "", "Say \"hi\"\n"},
        {{"de-AT", "en"}, "ID_CUT", "", "Ausschneiden"},
        {{"de"}, "ID_UMLAUT", "", QString::fromUtf8("Grüße")},
        {{"de"}, "ID_ONLY_EN", "", "English only"},           // falls back to the development region
        {{"fr"}, "ID_CUT", "", "Cut"},                        // no French: development region
        {{"en"}, "ID_MISSING", "", "ID_MISSING"},             // a missing id comes back unchanged
        {{"en"}, "ID_MISSING", "Default", "Default"},
        {{"en"}, QString(), "", ""},                          // nil gives ""
    };
    for (const Row& row : rows) {
        // Each row replaces the whole language list, so rows do not depend on each other.
        cocoa::setPreferredLanguages(row.languages);
        EXPECT_EQ(b->localizedString(row.key, row.value), row.expected)
            << row.languages.join(',').toStdString() << " " << row.key.toStdString();
    }
}

TEST_F(BundleTest, EachStringsTableIsReadOncePerLocalisationUntilTheBundleIsRegisteredAgain)
{
    cocoa::Bundle* b = bundle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->localizedString("ID_CUT", ""), "Cut");
    // Overwrites both tables on disk after English was read. Only registering again may make the
    // bundle read them anew.
    write("en.lproj/Localizable.strings", "\"ID_CUT\" = \"Changed\";\n");
    write("de.lproj/Localizable.strings", "\"ID_CUT\" = \"Neu\";\n");
    EXPECT_EQ(b->localizedString("ID_CUT", ""), "Cut") << "the table read first is kept";
    cocoa::setPreferredLanguages({"de"});
    // German was never read before the overwrite, so its first read sees the new file.
    EXPECT_EQ(b->localizedString("ID_CUT", ""), "Neu") << "another language reads its own table";
    cocoa::setPreferredLanguages({"en"});
    EXPECT_EQ(b->localizedString("ID_CUT", ""), "Cut") << "switching back reads nothing again";
    EXPECT_EQ(b->localizedString("ID_ONLY_EN", ""), "English only");

    // Registering again drops the cached tables.
    cocoa::Bundle::registerBundle(identifier(), m_root);
    EXPECT_EQ(b->localizedString("ID_CUT", ""), "Changed");
    // The new English table has no ID_ONLY_EN, so the key comes back unchanged.
    EXPECT_EQ(b->localizedString("ID_ONLY_EN", ""), "ID_ONLY_EN");
}

// The folder is indexed from its directory entries: what counts is what a
// QDirIterator over QDir::Files with Subdirectories lists.
TEST_F(BundleTest, IndexHoldsVisibleFilesAndLinksToFilesOnly)
{
    QTemporaryDir outside;
    ASSERT_TRUE(testsupport::writeFile(outside.filePath("only.png"), "outside"));
    write("deep/er/target.png", "target");
    write(".hidden.png", "hidden");
    write(".git/inside.png", "in a hidden folder");
    const QDir root(m_root);
    ASSERT_TRUE(QFile::link(root.filePath("deep/er/target.png"), root.filePath("alias.png")));
    // door is a link to a folder outside the bundle. If the indexer followed it, only.png would be
    // found.
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath("door")));
    // The link target is never created, so broken.png points at nothing.
    ASSERT_TRUE(QFile::link(root.filePath("nowhere.png"), root.filePath("broken.png")));
    cocoa::Bundle::registerBundle(identifier(), m_root);
    cocoa::Bundle* b = bundle();
    ASSERT_NE(b, nullptr);
    // The link's own path is returned, not its target's.
    EXPECT_EQ(b->pathForResource("alias", "png"), root.absoluteFilePath("alias.png")) << "a link to a file counts";
    EXPECT_EQ(b->pathForResource("target", "png"), root.absoluteFilePath("deep/er/target.png"));
    EXPECT_TRUE(b->pathForResource("only", "png").isEmpty()) << "a link to a folder is not entered";
    EXPECT_TRUE(b->pathForResource(".hidden", "png").isEmpty());
    EXPECT_TRUE(b->pathForResource("inside", "png").isEmpty()) << "a hidden folder is not entered";
    EXPECT_TRUE(b->pathForResource("broken", "png").isEmpty());
}

// Readers of the ribbon's descriptions look resources up on worker threads
// while the main thread may register the bundle again or read its strings.
TEST_F(BundleTest, LookupsOnSeveralThreadsMeetRegistrationSafely)
{
    cocoa::Bundle* b = bundle();
    ASSERT_NE(b, nullptr);
    const QString root = QDir(m_root).absoluteFilePath("Root.plist");
    const QString flag = QDir(m_root).absoluteFilePath("en.lproj/Flag.png");
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Three readers look files up without locks while the main thread registers the same
    // identifier again and again.
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                const QString found = b->pathForResource("Root", "plist");
                // Between a registration's index and the next, either the file or nothing.
                if (!found.isEmpty() && found != root)
                    ++wrong;
                const QString image = b->pathForImageResource("Flag");
                if (!image.isEmpty() && image != flag)
                    ++wrong;
                // The results are not checked. These calls only read bundle state while
                // registrations run.
                b->bundlePath();
                b->preferredLocalizations();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // Even i registers an empty root and odd i the real one, so readers also see a bundle with
        // no folder, which must find nothing.
        cocoa::Bundle::registerBundle(identifier(), i % 2 ? m_root : QString());
        b->localizedString("ID_CUT", "");
    }
    // Ends on the real folder, so the checks after the join see a full index.
    cocoa::Bundle::registerBundle(identifier(), m_root);
    done = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(b->pathForResource("Root", "plist"), root);
    // The registrations dropped the English table, so this reads it again from disk, which still
    // says Cut.
    EXPECT_EQ(b->localizedString("ID_CUT", ""), "Cut");
}

TEST_F(BundleTest, PreferredLocalisationsAreTheBundlesInUserOrder)
{
    cocoa::Bundle* b = bundle();
    ASSERT_NE(b, nullptr);
    // Localisations come from the lproj folders, listed as de before en.
    EXPECT_EQ(b->localizations(), (QStringList{"de", "en"}));
    cocoa::setPreferredLanguages({"fr-FR", "de-CH", "en"});
    // fr-FR matches nothing and is skipped, and de-CH falls back to de. The user's order is kept.
    EXPECT_EQ(b->preferredLocalizations(), (QStringList{"de", "en"}));
    cocoa::setPreferredLanguages({"ja"});
    // With only Japanese, the development region en is what remains.
    EXPECT_EQ(b->preferredLocalizations(), (QStringList{"en"}));
    // The host's own bundle has no localisations: the languages themselves.
    cocoa::setPreferredLanguages({"fr-FR", "de"});
    EXPECT_EQ(cocoa::Bundle::mainBundle()->preferredLocalizations().value(0), "fr");
}

TEST_F(BundleTest, FoundThroughASearchFolderByItsInfoPlist)
{
    QTemporaryDir other;
    // A new identifier, so the bundle can only be found by searching the folder.
    const QString id = identifier() + ".searched";
    ASSERT_TRUE(testsupport::writeFile(other.filePath("X.bundle/Info.plist"), QString::fromLatin1(kInfo).arg(id).toUtf8()));
    ASSERT_TRUE(testsupport::writeFile(other.filePath("X.bundle/a.txt"), "a"));
    // After the folder is added, the lookup by identifier finds X.bundle through the
    // CFBundleIdentifier in its Info.plist.
    cocoa::Bundle::addSearchPath(other.path());
    cocoa::Bundle* b = cocoa::Bundle::bundleWithIdentifier(id);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->pathForResource("a", "txt").isEmpty());
}

TEST(StringsTable, ParsesTheFormatAndStopsAtErrors)
{
    QHash<QString, QString> table;
    // Covers quoted pairs, an unquoted bare pair and a \U escape made of four hex digits.
    EXPECT_TRUE(cocoa::parseStringsTable("\"a\" = \"1\";\nb = c;\n\"u\" = \"\\U00e9\";", &table));
    EXPECT_EQ(table.value("a"), "1");
    EXPECT_EQ(table.value("b"), "c");
    EXPECT_EQ(table.value("u"), QString::fromUtf8("é"));
    QHash<QString, QString> broken;
    // Parsing fails at the unterminated string, but pairs read before the error stay in the table.
    EXPECT_FALSE(cocoa::parseStringsTable("\"a\" = \"1\";\n\"b\" = \"unterminated;", &broken));
    EXPECT_EQ(broken.value("a"), "1");
    // Plain runs between escapes, comments beside slashes in bare tokens.
    struct Row { QByteArray text; bool ok; QString key; QString value; };
    const Row rows[] = {
        {"\"k\" = \"one\\ttwo \\\\ three\\\"\";", true, "k", "one\ttwo \\ three\""},
        {"/* c */ path = a/b; // end", true, "path", "a/b"},
        {"\"k\" = \"v\"; /* never closed", false, "k", "v"},
        {"\"k\" = \"ends in \\", false, "k", QString()},
        {"\"\" = \"empty key\";", true, "", "empty key"},
    };
    for (const Row& row : rows) {
        QHash<QString, QString> parsed;
        EXPECT_EQ(cocoa::parseStringsTable(row.text, &parsed), row.ok) << row.text.constData();
        EXPECT_EQ(parsed.value(row.key), row.value) << row.text.constData();
    }
    QHash<QString, QString> xml;
    // A table in XML plist form is read as well.
    EXPECT_TRUE(cocoa::parseStringsTable("<?xml version=\"1.0\"?><plist><dict><key>k</key><string>v</string></dict></plist>", &xml));
    EXPECT_EQ(xml.value("k"), "v");
}

} // namespace
