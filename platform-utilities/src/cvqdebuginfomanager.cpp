/*
 * Forwards debug log entries, either text or co-edit events, to one static host; each call does
 * nothing while s_pHost is null.
 */
#include "kvplatformutilities/cvqdebuginfomanager.h"

CvqDebugInfoHost* CvqDebugInfoManager::s_pHost = nullptr;

void CvqDebugInfoManager::LogDebugInfo(const CString& text, EvqDebugInfoType type)
{
    if (CvqDebugInfoHost* host = s_pHost)
        host->LogDebugInfo(text, type);
}

void CvqDebugInfoManager::LogDebugInfo(const SvqCoEditEventEntry& entry, EvqDebugInfoType type)
{
    if (CvqDebugInfoHost* host = s_pHost)
        host->LogDebugInfo(entry, type);
}
