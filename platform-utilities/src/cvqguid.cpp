/*
 * Creates, parses, formats and compares GUIDs held as CFUUIDBytes. QUuid supplies generation and
 * text handling in RFC 4122 byte order. When converting text, swapLayout reverses the bytes of the
 * first three fields. Parsing accepts only 36-character hyphenated hex, with or without outer
 * braces, and yields the all-zero null GUID otherwise.
 */
#include "kvplatformutilities/cvqguid.h"

#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

// Windows layout <-> text order; its own inverse.
CFUUIDBytes swapLayout(CFUUIDBytes g)
{
    std::swap(g.byte0, g.byte3);
    std::swap(g.byte1, g.byte2);
    std::swap(g.byte4, g.byte5);
    std::swap(g.byte6, g.byte7);
    return g;
}

CFUUIDBytes fromRfc(const QByteArray& bytes)
{
    CFUUIDBytes g{};
    // Copies at most sizeof(CFUUIDBytes) bytes; a shorter array leaves the remaining bytes zero.
    std::memcpy(&g, bytes.constData(), std::min<qsizetype>(bytes.size(), sizeof g));
    return g;
}

bool isGuidText(const QString& text)
{
    if (text.size() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text.at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
        } else if (!isxdigit(c.unicode() < 128 ? c.unicode() : 0)) {
            return false;
        }
    }
    return true;
}

} // namespace

const CFUUIDBytes CvqGuid::c_nullGuid{};

CvqGuid::CvqGuid() : m_guid(CreateGuid()) {}

CvqGuid::CvqGuid(const CString& text) : m_guid(StringToGuid(text)) {}

CFUUIDBytes CvqGuid::CreateGuid()
{
    return fromRfc(QUuid::createUuid().toRfc4122());
}

CFUUIDBytes CvqGuid::StringToGuid(const CString& text)
{
    QString t = text.ToQString();
    // Drops the first and last characters when the first is '{'. The last one is not checked, so
    // the remaining text must still pass isGuidText.
    if (t.size() >= 2 && t.at(0) == u'{')
        t = t.mid(1, t.size() - 2);
    if (!isGuidText(t))
        return c_nullGuid;
    const QUuid uuid(t);
    return swapLayout(fromRfc(uuid.toRfc4122()));
}

bool CvqGuid::IsNullGuid(const CFUUIDBytes& guid)
{
    return AreGuidsEqual(guid, c_nullGuid);
}

CString CvqGuid::GuidToString(const CFUUIDBytes& guid)
{
    const CFUUIDBytes rfc = swapLayout(guid);
    const QUuid uuid = QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(&rfc), sizeof rfc));
    // Uppercase hex in the 8-4-4-4-12 grouping, without braces.
    return CString(uuid.toString(QUuid::WithoutBraces).toUpper());
}

CString CvqGuid::GuidToStringWithBraces(const CFUUIDBytes& guid)
{
    return CString(u"{") + GuidToString(guid) + CString(u"}");
}

bool CvqGuid::AreGuidsEqual(const CFUUIDBytes& a, const CFUUIDBytes& b)
{
    // Compares byte by byte, so the fields match only when both values use the same layout.
    return std::memcmp(&a, &b, sizeof a) == 0;
}
