// CvqLogSettings: the filters of CvqLogWriter, read once from the log
// settings file when constructed and never changed afterwards, so any
// thread may read them without a lock. The file is XML whose root holds
// "ls:Enable", "ls:StdOut", "ls:Level" (first of each counts),
// "ls:IncludeCategory" ("*" for all) and "ls:ExcludeCategory" (every one).
// Texts are compared exactly: no trimming, case-sensitive. A missing or
// malformed file leaves every default (logging disabled). No DTD or
// external entity is ever loaded.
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
