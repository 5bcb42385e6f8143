// CvqLogSettings: the filters of CvqLogWriter, read once from the log
// settings file when constructed and never changed afterwards, so any
// thread may read them without a lock. The file is XML; only the direct
// children of its root element count, by these names (prefix "ls"):
//
//   element              counts         value                  default
//   ls:Enable            the first one  "true" turns logging   false
//                                       on; any other text off
//   ls:StdOut            the first one  "true" echoes each     false
//                                       entry to stderr
//   ls:Level             the first one  LogEmergency (0),      LogDebug
//                                       LogCritical, LogError,
//                                       LogWarning, LogNotice,
//                                       LogInfo, LogDebug (6);
//                                       an entry is written when its level
//                                       is at most this; other texts change
//                                       nothing
//   ls:IncludeCategory   every one      a category written,    none
//                                       or "*" for all
//   ls:ExcludeCategory   every one      a category never       none
//                                       written ("*" is a
//                                       name like any other)
//
// For example:
//   <LogSettings xmlns:ls="urn:quillmap:logsettings">
//     <ls:Enable>true</ls:Enable>
//     <ls:Level>LogWarning</ls:Level>
//     <ls:IncludeCategory>*</ls:IncludeCategory>
//     <ls:ExcludeCategory>Cache</ls:ExcludeCategory>
//   </LogSettings>
// Texts are compared exactly: no trimming (a line break around "true" does
// not enable), case-sensitive. With logging on but no ls:IncludeCategory,
// no category passes. A missing or malformed file leaves every default
// (logging disabled). No DTD or external entity is ever loaded.
#pragma once

#include "kvplatformutilities_export.h"
#include "kvplatformutilities/cvqlogwriter.h"

#include <tarnwick/atlcoll.h>
#include <tarnwick/cobject.h>

class KVPLATFORMUTILITIES_EXPORT CvqLogSettings : public CObject {
public:
    explicit CvqLogSettings(const CString& path);
    ~CvqLogSettings() override;
    const CRuntimeClass* GetRuntimeClass() const override;

    void ReadSettingsFromConfigurationFile(const CString& path);
    bool IsCategoryIncluded(const CString& category) const;
    bool IsCategoryExcluded(const CString& category) const;

    bool IsEnabled() const { return m_enabled; }
    bool IsStdOut() const { return m_stdOut; }
    bool IncludesAllCategories() const { return m_includeAllCategories; }
    CvqLogWriter::EvqLogLevel GetLevel() const { return m_level; }

private:
    bool m_enabled = false;
    bool m_stdOut = false;
    bool m_includeAllCategories = false;
    CAtlMap<CString, bool> m_includedCategories;
    CAtlMap<CString, bool> m_excludedCategories;
    CvqLogWriter::EvqLogLevel m_level = CvqLogWriter::LogDebug;
};
