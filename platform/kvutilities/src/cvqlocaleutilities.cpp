/*
 * Reads the first weekday and the language code from Qt's default locale.
 */
#include "kvutilities/cvqlocaleutilities.h"

#include <QLocale>

int CvqLocaleUtilities::GetFirstDayOfWeek()
{
    // Qt numbers Monday 1 to Sunday 7.
    return int(QLocale().firstDayOfWeek()) % 7 + 1;
}

CString CvqLocaleUtilities::GetLanguageCode()
{
    const QString name = QLocale().name();
    // For "de_DE" the left part is "de"; a name without "_" gives indexOf -1, and left(-1) returns
    // the whole name.
    return CString(name.left(name.indexOf(u'_')));
}
