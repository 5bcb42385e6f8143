/*
 * Parses and prints numbers through Qt's C locale, so results do not depend on the user's decimal
 * separator.
 */
#include "kvutilities/cvqstringconversionutilities.h"

#include <QLocale>

bool CvqStringConversionUtilities::StringToDouble(const CString& text, double& value)
{
    bool ok = false;
    // Blanks are trimmed first; on failure ok stays false and value keeps its old content.
    const double parsed = QLocale::c().toDouble(text.ToQString().trimmed(), &ok);
    if (ok)
        value = parsed;
    return ok;
}

bool CvqStringConversionUtilities::StringToInt(const CString& text, int& value)
{
    bool ok = false;
    // Text outside int range fails the parse in the same way.
    const int parsed = QLocale::c().toInt(text.ToQString().trimmed(), &ok);
    if (ok)
        value = parsed;
    return ok;
}

CString CvqStringConversionUtilities::DoubleToString(double value)
{
    // Seventeen significant digits let a double read back exactly; 0.1 prints as
    // 0.10000000000000001.
    return CString(QString::number(value, 'g', 17));
}

CString CvqStringConversionUtilities::IntToString(long long value)
{
    return CString(QString::number(value));
}
