/*
 * Tests for the debug-info forwarding and the system identity queries. The first test puts a
 * recording host into the process-wide CvqDebugInfoManager::s_pHost pointer and checks that
 * messages reach it only while the pointer is set. It clears the pointer before the host is
 * destroyed. The last test writes candidate id files into a temporary directory and points
 * QUILLMAP_MACHINE_ID_FILES at them, one row at a time. It then restores the variable as it was
 * found.
 */
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqdebuginfomanager.h>
#include <kvplatformutilities/cvqsystemutilities.h>

#include "testsupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

// The host's types, as a host defines them.
enum EvqDebugInfoType : std::int32_t { DebugInfoGeneral = 0, DebugInfoCoEdit = 3 };
struct SvqCoEditEventEntry {
    int sequence;
};

namespace {

// Keeps every call so the test can check what the manager forwarded; entries are stored by
// address, so they stay valid only while the logged object lives.
class RecordingHost : public CvqDebugInfoHost {
public:
    void LogDebugInfo(const CString& text, EvqDebugInfoType type) override { texts.push_back({text, type}); }
    void LogDebugInfo(const SvqCoEditEventEntry& entry, EvqDebugInfoType type) override
    {
        entries.push_back({&entry, type});
    }
    std::vector<std::pair<CString, EvqDebugInfoType>> texts;
    std::vector<std::pair<const SvqCoEditEventEntry*, EvqDebugInfoType>> entries;
};

} // namespace

TEST(CvqDebugInfoManager, ForwardsToTheHostOnlyWhileOneIsSet)
{
    const SvqCoEditEventEntry entry{7};
    CvqDebugInfoManager::LogDebugInfo(CString("dropped"), DebugInfoGeneral);
    CvqDebugInfoManager::LogDebugInfo(entry, DebugInfoCoEdit);

    RecordingHost host;
    // s_pHost is static and shared by every caller, so it must be reset to null before host leaves
    // scope, or a later log call would reach a destroyed object.
    CvqDebugInfoManager::s_pHost = &host;
    // The percent sign checks that the text arrives exactly as given.
    CvqDebugInfoManager::LogDebugInfo(CString("100% kept"), DebugInfoGeneral);
    CvqDebugInfoManager::LogDebugInfo(entry, DebugInfoCoEdit);
    CvqDebugInfoManager::s_pHost = nullptr;
    CvqDebugInfoManager::LogDebugInfo(CString("dropped again"), DebugInfoGeneral);

    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].first, CString("100% kept"));
    EXPECT_EQ(host.texts[0].second, DebugInfoGeneral);
    ASSERT_EQ(host.entries.size(), 1u);
    EXPECT_EQ(host.entries[0].first, &entry);   // passed through, not copied
    EXPECT_EQ(host.entries[0].second, DebugInfoCoEdit);
}

TEST(CvqSystemUtilities, IdentityAndVersionAsThePlatformGivesThem)
{
    const QString guid = CvqSystemUtilities::GetMachineGuid().ToQString();
    // An empty GUID passes; any other value must be five uppercase hexadecimal groups of 8, 4, 4,
    // 4 and 12 digits.
    EXPECT_TRUE(guid.isEmpty()
                || QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                       .match(guid).hasMatch())
        << guid.toStdString();
    EXPECT_EQ(CvqSystemUtilities::GetMachineGuid(), CvqSystemUtilities::GetMachineGuid());
    EXPECT_FALSE(CvqSystemUtilities::GetOperatingSystemName().IsEmpty());
    // These two checks hold only on a 64-bit host that is not ARM64.
    EXPECT_TRUE(CvqSystemUtilities::Is64BitOs());
    EXPECT_FALSE(CvqSystemUtilities::IsARM64());
}

// Only a file of 32 hexadecimal digits holds a machine id; anything else
// (systemd's first-boot "uninitialized", a cut or padded line) is none.
TEST(CvqSystemUtilities, MachineGuidOnlyFromARealId)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The mixed case shows the input case is accepted: the lowercase "ab" and "cdef" come back as
    // "89AB" and "CDEF" in the second and third groups.
    const QByteArray id = "0123456789abcdef0123456789ABCDEF";
    const char* const guid = "01234567-89AB-CDEF-0123-456789ABCDEF";
    struct Row { QByteArray first; QByteArray second; const char* want; };
    const Row rows[] = {
        {id + "\n", {}, guid},
        {id, {}, guid},
        {"uninitialized\n", {}, ""},
        {"abc\n", {}, ""},
        {"", {}, ""},
        {"\n", {}, ""},
        {id.left(31) + "\n", {}, ""},
        {id + "0\n", {}, ""},
        {id.left(31) + "g\n", {}, ""},
        {id.left(16) + " " + id.mid(17) + "\n", {}, ""},
        {"00000000000000000000000000000000\n", {}, ""},
        {id + "\n" + id + "\n", {}, ""},
        // The first file holds no id: the second is asked.
        {"uninitialized\n", id + "\n", guid},
        {"uninitialized\n", "abc", ""},
    };
    // Saved so the variable can be restored at the end; a null value means it was unset and is
    // removed again.
    const QByteArray saved = qgetenv("QUILLMAP_MACHINE_ID_FILES");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first.toStdString() + " / " + row.second.toStdString());
        const QString first = dir.filePath("first");
        const QString second = dir.filePath("second");
        ASSERT_TRUE(testsupport::writeFile(first, row.first));
        // Removed on every row so a second file left by an earlier row cannot answer for a row
        // that has none.
        QFile::remove(second);
        // A default-constructed QByteArray is null, so those rows write no second file, while an
        // empty first file is still written.
        if (!row.second.isNull()) {
            ASSERT_TRUE(testsupport::writeFile(second, row.second));
        }
        // The variable holds a colon-separated list of paths, asked in order.
        qputenv("QUILLMAP_MACHINE_ID_FILES", (first + ":" + second).toUtf8());
        EXPECT_EQ(CvqSystemUtilities::GetMachineGuid(), CString(row.want));
    }
    // No file at all: no id.
    qputenv("QUILLMAP_MACHINE_ID_FILES", dir.filePath("missing").toUtf8());
    EXPECT_TRUE(CvqSystemUtilities::GetMachineGuid().IsEmpty());
    if (saved.isNull())
        qunsetenv("QUILLMAP_MACHINE_ID_FILES");
    else
        qputenv("QUILLMAP_MACHINE_ID_FILES", saved);
}
