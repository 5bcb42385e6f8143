/*
 * Reads a logging settings file once, at construction, and answers filter questions from it
 * afterwards. readRootChildren collects each direct child of the root element as a name and its
 * whole text, and ReadSettingsFromConfigurationFile turns the ls:-prefixed names into the enabled
 * flag, the standard-output echo, the level and two category tables. Enable, StdOut and Level take
 * their first occurrence only, while category elements accumulate, and an include of "*" turns on
 * every category. A missing, unreadable or malformed file leaves the settings untouched.
 */
#include "kvplatformutilities/cvqlogsettings.h"

#include "kvplatformutilities/cvqpathutilities.h"

#include <QFile>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace {

constexpr std::size_t kCategoryBuckets = 64;

// The direct children of the root element as (qualified name, whole text);
// false when the file cannot be read, is not well-formed or has no root.
bool readRootChildren(const QString& path, std::vector<std::pair<QString, QString>>& children)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    // Prefixes are matched as written, declared or not.
    reader.setNamespaceProcessing(false);
    // No resolver is set, so external entities are never fetched; this
    // bounds what internal entity declarations may expand to.
    reader.setEntityExpansionLimit(4096);
    // depth is 1 inside the root and 2 inside one of its children; text at any deeper level is
    // added to the current child, so <ls:Level><x>LogInfo</x></ls:Level> yields "LogInfo".
    int depth = 0;
    bool sawRoot = false;
    QString name;
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                sawRoot = true;
            } else if (depth == 2) {
                name = reader.qualifiedName().toString();
                text.clear();
            }
            break;
        case QXmlStreamReader::EndElement:
            // Children are recorded in document order when they close, duplicates included.
            if (depth == 2)
                children.emplace_back(name, text);
            --depth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (depth >= 2)
                text += reader.text();
            break;
        default:
            break;
        }
    }
    // A parse error after some children were collected still returns false, and the caller then
    // ignores everything collected.
    return !reader.hasError() && sawRoot;
}

// A name's position in the list becomes the level value, so LogEmergency gives 0 and LogDebug
// gives 6; an unknown name leaves level unchanged.
bool levelFromName(const QString& name, CvqLogWriter::EvqLogLevel& level)
{
    static const char16_t* const names[] = {u"LogEmergency", u"LogCritical", u"LogError", u"LogWarning",
                                            u"LogNotice",    u"LogInfo",     u"LogDebug"};
    for (int i = 0; i < 7; ++i) {
        if (name == QStringView(names[i])) {
            level = static_cast<CvqLogWriter::EvqLogLevel>(i);
            return true;
        }
    }
    return false;
}

} // namespace

CvqLogSettings::CvqLogSettings(const CString& path)
{
    // Both tables are sized before any lookup; a path that is absent or names a folder is never
    // read.
    m_includedCategories.InitHashTable(kCategoryBuckets);
    m_excludedCategories.InitHashTable(kCategoryBuckets);
    if (CvqPathUtilities::FileNotDirectoryExists(path))
        ReadSettingsFromConfigurationFile(path);
}

CvqLogSettings::~CvqLogSettings()
{
    m_includedCategories.RemoveAll();
    m_excludedCategories.RemoveAll();
}

const CRuntimeClass* CvqLogSettings::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass{"CvqLogSettings"};
    return &runtimeClass;
}

void CvqLogSettings::ReadSettingsFromConfigurationFile(const CString& path)
{
    std::vector<std::pair<QString, QString>> children;
    // An empty path or a failed read keeps every setting as it was; nothing is applied partially.
    if (path.IsEmpty() || !readRootChildren(path.ToQString(), children))
        return;
    // These flags make the first Enable, StdOut and Level win; later duplicates are skipped.
    bool enableSeen = false;
    bool stdOutSeen = false;
    bool levelSeen = false;
    for (const auto& [name, text] : children) {
        if (name == u"ls:Enable" && !enableSeen) {
            enableSeen = true;
            // Only the exact text "true" enables; "True" or " true " with surrounding whitespace
            // gives false.
            m_enabled = text == u"true";
        } else if (name == u"ls:StdOut" && !stdOutSeen) {
            stdOutSeen = true;
            m_stdOut = text == u"true";
        } else if (name == u"ls:Level" && !levelSeen) {
            levelSeen = true;
            // An unrecognised level name still counts as seen, so a later valid Level is ignored
            // and m_level keeps its earlier value.
            levelFromName(text, m_level);
        } else if (name == u"ls:IncludeCategory") {
            // "*" sets the all-categories flag and is not stored, so IsCategoryIncluded never
            // matches it.
            if (text == u"*")
                m_includeAllCategories = true;
            else
                m_includedCategories.SetAt(CString(text), true);
        } else if (name == u"ls:ExcludeCategory") {
            // CvqLogWriter tests exclusion before inclusion, so a category listed in both is not
            // logged.
            m_excludedCategories.SetAt(CString(text), true);
        }
    }
}

bool CvqLogSettings::IsCategoryIncluded(const CString& category) const
{
    return m_includedCategories.Contains(category);
}

bool CvqLogSettings::IsCategoryExcluded(const CString& category) const
{
    return m_excludedCategories.Contains(category);
}
