/*
 * Defines the category names that callers pass to CvqLogWriter::Log. A settings file's
 * IncludeCategory and ExcludeCategory texts are compared with these by exact match, case and
 * spaces included.
 */
#include "kvplatformutilities/cvqlogtypes.h"

const CString CvqLogTypes::LogTypeObjectModel(u"ObjectModel");
const CString CvqLogTypes::LogTypeCom(u"COM");
const CString CvqLogTypes::LogTypeVerboseCom(u"VerboseCOM");
const CString CvqLogTypes::LogTypeKestrunDomain(u"KestrunDomain");
const CString CvqLogTypes::LogTypeProgressiveLoad(u"ProgressiveLoad");
const CString CvqLogTypes::LogTypeAsyncAction(u"AsyncAction");
const CString CvqLogTypes::LogTypeCache(u"Cache");
const CString CvqLogTypes::LogTypeNotification(u"Notification");
const CString CvqLogTypes::LogTypeConnection(u"Connection");
// These two names contain a space, which a settings file must write as is for them to match.
const CString CvqLogTypes::LogTypeApplicationStart(u"Application Start");
const CString CvqLogTypes::LogTypeApplicationExit(u"Application Exit");
const CString CvqLogTypes::LogTypeComAddIn(u"COMAddIn");
const CString CvqLogTypes::LogTypeOpInBrief(u"CoEditOpInBrief");
const CString CvqLogTypes::LogTypeOpOutBrief(u"CoEditOpOutBrief");
const CString CvqLogTypes::LogTypeOpInFull(u"CoEditOpInFull");
const CString CvqLogTypes::LogTypeOpOutFull(u"CoEditOpOutFull");
const CString CvqLogTypes::LogTypeSelectionIn(u"CoEditSelectionIn");
const CString CvqLogTypes::LogTypeSelectionOut(u"CoEditSelectionOut");
const CString CvqLogTypes::LogTypeCursorIn(u"CoEditCursorIn");
const CString CvqLogTypes::LogTypeCursorOut(u"CoEditCursorOut");
const CString CvqLogTypes::LogTypeOtherIn(u"CoEditOtherIn");
const CString CvqLogTypes::LogTypeOtherOut(u"CoEditOtherOut");
