#include "kvutilities/cvqlocaleutilities.h"

#include <QLocale>

int CvqLocaleUtilities::GetFirstDayOfWeek()
{
    // Qt numbers Monday 1 to Sunday 7.
    return int(QLocale::system().firstDayOfWeek()) % 7 + 1;
}

CString CvqLocaleUtilities::GetLanguageCode()
{
    const QString name = QLocale::system().name();
    return CString(name.left(name.indexOf(u'_')));
}
