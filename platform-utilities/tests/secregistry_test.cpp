/*
 * Tests SECRegistry against the cocoa::Preferences store it reads and writes, each test in a fresh
 * temporary folder. The fixture points Preferences at that folder and application id before every
 * test and clears both after. The tests show that key paths do not separate values, that reads
 * convert only numbers to booleans, and that a machine root adds a host layer. A second process,
 * run through probe(), checks that writes are visible across processes straight away.
 */
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqregistry.h>
#include <kvplatformutilities/secregistry.h>

#include "testsupport.h"

#include <cocoa/preferences.h>

#include <QTemporaryDir>

namespace {

// Hands the UTF-16 literals to the registry calls, which take unsigned short pointers; it casts
// the pointer and does not copy the text.
const unsigned short* n(const char16_t* text)
{
    return reinterpret_cast<const unsigned short*>(text);
}

// The fixture and every probe run pass this same id, so both processes address one preference
// store.
const char* const kAppId = "quillmap-registry-test";

class RegistryTest : public ::testing::Test {
protected:
    // Every test starts from an empty store in its own temporary folder.
    void SetUp() override
    {
        cocoa::Preferences::setFolder(m_dir.path());
        cocoa::Preferences::setCurrentApplicationId(QString::fromLatin1(kAppId));
    }
    // Clears the folder and id so nothing stays pointed at the directory, which QTemporaryDir
    // deletes with the fixture.
    void TearDown() override
    {
        cocoa::Preferences::setFolder(QString());
        cocoa::Preferences::setCurrentApplicationId(QString());
    }
    // The probe gets this test's folder and application id ahead of the command words, and has
    // 20000 ms to finish.
    testsupport::ProcessResult probe(const QStringList& args)
    {
        return testsupport::runProcess(SECREGISTRY_PROBE, QStringList{m_dir.path(), QString::fromLatin1(kAppId)} + args,
                                       QProcessEnvironment::systemEnvironment(), 20000);
    }

    QTemporaryDir m_dir;
};

} // namespace

// The writer creates Software\A and the reader opens Other\B read-only, yet every value comes
// back, so the path does not split the store. 0xFFFFFFFE, near the top of the unsigned range,
// survives unchanged.
TEST_F(RegistryTest, EachTypeRoundTripsAndKeysDoNotSeparateValues)
{
    SECRegistry writer;
    EXPECT_TRUE(writer.Connect(0));
    EXPECT_TRUE(writer.Create(n(u"Software\\A")));
    EXPECT_TRUE(writer.SetValue(n(u"Flag"), true));
    EXPECT_TRUE(writer.SetValue(n(u"Count"), 0xFFFFFFFEu));
    EXPECT_TRUE(writer.SetDoubleWordValue(n(u"Small"), 7u));
    EXPECT_TRUE(writer.SetValue(n(u"Name"), CString("Zoë's map")));
    EXPECT_TRUE(writer.SetStringValue(n(u"Empty"), CString()));
    EXPECT_TRUE(writer.Close());

    SECRegistry reader;
    reader.Connect(0);
    reader.Open(n(u"Other\\B"), SECRegistry::KeyRead);
    bool flag = false;
    unsigned int count = 0;
    unsigned int small = 0;
    CString name;
    // Starts as "x" so the check proves an empty string was really read, not just left in place.
    CString empty("x");
    EXPECT_TRUE(reader.GetValue(n(u"Flag"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(reader.GetValue(n(u"Count"), count));
    EXPECT_EQ(count, 0xFFFFFFFEu);
    EXPECT_TRUE(reader.GetDoubleWordValue(n(u"Small"), small));
    EXPECT_EQ(small, 7u);
    EXPECT_TRUE(reader.GetStringValue(n(u"Name"), name));
    EXPECT_EQ(name, CString("Zoë's map"));
    EXPECT_TRUE(reader.GetValue(n(u"Empty"), empty));
    EXPECT_EQ(empty, CString());
    // The full key is the bare value name, with no path in front.
    EXPECT_EQ(reader.GetFullKey(n(u"Name")), CString("Name"));
    CString key("unchanged");
    // There are no subkeys to list, and the output is left untouched.
    EXPECT_FALSE(reader.EnumerateKeys(0, key));
    EXPECT_EQ(key, CString("unchanged"));
    // The same store the SDK's user defaults use.
    EXPECT_EQ(cocoa::Preferences().value("Name").toString(), QString("Zoë's map"));
}

// Integer 5 reads as true and 0 as false. The text "true" counts as not found, and a stored
// boolean is found. Each value starts true, so a row that is not found shows it was left alone.
TEST_F(RegistryTest, ReadsConvertOnlyNumbersToBooleans)
{
    cocoa::Preferences store;
    ASSERT_TRUE(store.setValue("Five", 5));
    ASSERT_TRUE(store.setValue("Zero", 0));
    ASSERT_TRUE(store.setValue("Text", QString("true")));
    ASSERT_TRUE(store.setValue("Yes", true));
    SECRegistry registry;
    struct Row { const char16_t* name; bool found; bool value; };
    for (const Row& row : {Row{u"Five", true, true}, Row{u"Zero", true, false}, Row{u"Text", false, true},
                           Row{u"Yes", true, true}, Row{u"None", false, true}}) {
        bool value = true;
        EXPECT_EQ(registry.GetValue(n(row.name), value), row.found);
        EXPECT_EQ(value, row.value);
    }
    // Starts at 42 so the failed reads below are seen to leave it unchanged.
    unsigned int number = 42;
    EXPECT_FALSE(registry.GetValue(n(u"Yes"), number));    // a boolean is not a number
    EXPECT_FALSE(registry.GetValue(n(u"Text"), number));
    EXPECT_EQ(number, 42u);
    CString text("kept");
    EXPECT_FALSE(registry.GetValue(n(u"Five"), text));
    EXPECT_EQ(text, CString("kept"));
    EXPECT_FALSE(registry.GetValue(nullptr, text));
}

TEST_F(RegistryTest, SvgSwitchAndStringHelpers)
{
    // The switch reads as a boolean: the string "true" is ignored, while integer 1 turns it on. A
    // false written under "Settings" turns it off again, because all keys share one store.
    EXPECT_FALSE(CvqRegistry::GetEnableSvgBackwardCompatibility());
    cocoa::Preferences store;
    ASSERT_TRUE(store.setValue("EnableSvgBackwardCompatibility", QString("true")));
    EXPECT_FALSE(CvqRegistry::GetEnableSvgBackwardCompatibility());
    ASSERT_TRUE(store.setValue("EnableSvgBackwardCompatibility", 1));
    EXPECT_TRUE(CvqRegistry::GetEnableSvgBackwardCompatibility());
    SECRegistry registry;
    registry.Open(n(u"Settings"));
    registry.SetValue(n(u"EnableSvgBackwardCompatibility"), false);
    EXPECT_FALSE(CvqRegistry::GetEnableSvgBackwardCompatibility());

    // A missing name and a blank string both give an empty result and clear fromUser; only a
    // non-empty value sets it.
    bool fromUser = true;
    EXPECT_EQ(CvqRegistry::GetUserOrMachineRegKeyString(n(u"K"), n(u"Missing"), &fromUser), CString());
    EXPECT_FALSE(fromUser);
    ASSERT_TRUE(store.setValue("Blank", QString("")));
    fromUser = true;
    EXPECT_EQ(CvqRegistry::GetUserOrMachineRegKeyString(n(u"K"), n(u"Blank"), &fromUser), CString());
    EXPECT_FALSE(fromUser);
    ASSERT_TRUE(store.setValue("Server", QString("maps.example")));
    EXPECT_EQ(CvqRegistry::GetUserOrMachineRegKeyString(n(u"K"), n(u"Server"), &fromUser), CString("maps.example"));
    EXPECT_TRUE(fromUser);
    // Root 7 and any path still find the same value.
    EXPECT_EQ(CvqRegistry::GetRegKeyString(7, n(u"Any\\Path"), n(u"Server")), CString("maps.example"));
}

// The machine-root value is read before the user value, but Preferences itself sees only the user
// layer.
TEST_F(RegistryTest, MachineRootWritesAHostLayerReadFirst)
{
    SECRegistry user;
    user.Connect(0);
    user.SetValue(n(u"Where"), CString("any host"));
    SECRegistry machine;
    machine.Connect(SECRegistry::kLocalMachineRoot);
    machine.SetValue(n(u"Where"), CString("this host"));
    CString where;
    EXPECT_TRUE(user.GetValue(n(u"Where"), where));
    EXPECT_EQ(where, CString("this host"));
    EXPECT_EQ(cocoa::Preferences().value("Where").toString(), QString("any host"));
}

// The probe reads Number (12) as boolean 1, reading text as unsigned gives "missing", and
// 4294967295, the unsigned maximum, comes back whole.
TEST_F(RegistryTest, ValuesCrossProcessesAtOnce)
{
    SECRegistry registry;
    registry.SetValue(n(u"FromTest"), CString("written here"));
    registry.SetValue(n(u"Number"), 12u);
    // No Close: every write is on disk already.
    auto got = probe({"get-string", "FromTest"});
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    EXPECT_EQ(got.out.trimmed(), QByteArray("found:written here"));
    got = probe({"get-bool", "Number"});
    EXPECT_EQ(got.out.trimmed(), QByteArray("found:1"));
    got = probe({"get-uint", "FromTest"});
    EXPECT_EQ(got.out.trimmed(), QByteArray("missing"));

    got = probe({"set-string", "FromProbe", "written there"});
    ASSERT_EQ(got.exitCode, 0) << got.err.toStdString();
    got = probe({"set-uint", "Big", "4294967295"});
    ASSERT_EQ(got.exitCode, 0);
    CString text;
    EXPECT_TRUE(registry.GetValue(n(u"FromProbe"), text));
    EXPECT_EQ(text, CString("written there"));
    unsigned int big = 0;
    EXPECT_TRUE(registry.GetValue(n(u"Big"), big));
    EXPECT_EQ(big, 4294967295u);
}
