#include <kvplatformutilities/cvqdebuginfomanager.h>
#include <kvplatformutilities/cvqsystemutilities.h>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

// The host's types, as a host defines them.
enum EvqDebugInfoType : std::int32_t { DebugInfoGeneral = 0, DebugInfoCoEdit = 3 };
struct SvqCoEditEventEntry {
    int sequence;
};

namespace {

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
    CvqDebugInfoManager::s_pHost = &host;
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
    EXPECT_TRUE(guid.isEmpty()
                || QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                       .match(guid).hasMatch())
        << guid.toStdString();
    EXPECT_EQ(CvqSystemUtilities::GetMachineGuid(), CvqSystemUtilities::GetMachineGuid());
    EXPECT_FALSE(CvqSystemUtilities::GetOperatingSystemName().IsEmpty());
    EXPECT_TRUE(CvqSystemUtilities::Is64BitOs());
    EXPECT_FALSE(CvqSystemUtilities::IsARM64());
}
