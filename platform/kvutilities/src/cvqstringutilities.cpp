/*
 * Implements the CString helpers by converting to QString and back. nextReference finds
 * environment references: it scans from a position and reports each reference's start, length and
 * name. FindEnvironmentVariable asks it for the first reference only. ReplaceEnvironmentVariables
 * walks all of them, copying the text in between.
 */
#include "kvutilities/cvqstringutilities.h"

#include <QString>

#include <cstdlib>

namespace {

// Only ASCII letters count, so a name with accented letters is not a reference.
bool isNameStart(QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetter()); }
bool isNameChar(QChar c) { return c == u'_' || (c.unicode() < 128 && c.isLetterOrNumber()); }

// The reference at or after from: its start, its length and the name.
int nextReference(const QString& text, int from, int& length, QString& name)
{
    for (int i = from; i < text.size(); ++i) {
        // A "$" at the very end starts nothing.
        if (text.at(i) != u'$' || i + 1 >= text.size())
            continue;
        if (text.at(i + 1) == u'{') {
            const int close = int(text.indexOf(u'}', i + 2));
            // An unclosed "${" is skipped, and the scan goes on from the next character.
            if (close < 0)
                continue;
            const QString candidate = text.mid(i + 2, close - i - 2);
            // A braced name must be non-empty and start with a letter or "_", so "${1x}" is passed
            // over.
            bool valid = !candidate.isEmpty() && isNameStart(candidate.at(0));
            for (QChar c : candidate)
                valid = valid && isNameChar(c);
            if (!valid)
                continue;
            name = candidate;
            length = close - i + 1;
            return i;
        }
        // A bare "$" must be followed by a name start, so "$1" and "$-" are skipped.
        if (!isNameStart(text.at(i + 1)))
            continue;
        int end = i + 1;
        while (end < text.size() && isNameChar(text.at(end)))
            ++end;
        // For "$HOME/b", this branch returns 0 with length 5, the name ending at "/". For
        // "a/${HOME}/b", the braced branch returns 2 with length 7.
        name = text.mid(i + 1, end - i - 1);
        length = end - i;
        return i;
    }
    return -1;
}

} // namespace

int CvqStringUtilities::FindCaseInsensitive(const CString& text, const CString& find, int start)
{
    // start may equal the length; beyond it, or below zero, the result is -1.
    if (start < 0 || start > text.GetLength())
        return -1;
    return int(text.ToQString().indexOf(find.ToQString(), start, Qt::CaseInsensitive));
}

CString CvqStringUtilities::RemoveCRLF(const CString& text)
{
    CString result = text;
    result.Remove(u'\r');
    result.Remove(u'\n');
    return result;
}

CString CvqStringUtilities::UnicodeToUtf8(const CString& text)
{
    // Each UTF-8 byte becomes one unit from 0 to 255: "é" becomes the two units 0xC3 and 0xA9.
    return CString(QString::fromLatin1(text.ToQString().toUtf8()));
}

CString CvqStringUtilities::Utf8ToUnicode(const CString& bytes)
{
    // Reverses UnicodeToUtf8: each unit is taken as one byte, and the bytes are decoded as UTF-8.
    return CString(QString::fromUtf8(bytes.ToQString().toLatin1()));
}

int CvqStringUtilities::FindEnvironmentVariable(const CString& path, CString& name)
{
    int length = 0;
    QString found;
    const int pos = nextReference(path.ToQString(), 0, length, found);
    if (pos >= 0)
        name = CString(found);
    return pos;
}

CString CvqStringUtilities::ReplaceEnvironmentVariables(const CString& path)
{
    const QString text = path.ToQString();
    QString out;
    int from = 0;
    for (;;) {
        int length = 0;
        QString name;
        const int pos = nextReference(text, from, length, name);
        if (pos < 0)
            break;
        out += text.mid(from, pos - from);
        // getenv takes the name as bytes. Its value is decoded as UTF-8, and an unset variable
        // keeps the reference exactly as written.
        const char* value = std::getenv(name.toLatin1().constData());
        out += value ? QString::fromUtf8(value) : text.mid(pos, length);
        // Scanning resumes after the reference in the original text, so a substituted value is
        // never scanned again: with HOME=/u and NOPE unset, "${HOME}/x$NOPE" gives "/u/x$NOPE".
        from = pos + length;
    }
    // Appends the tail after the last reference, or the whole path when there is none.
    out += text.mid(from);
    return CString(out);
}
