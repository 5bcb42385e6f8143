/*
 * String helpers for paths split by '/' or '\', http(s) addresses, relative and absolute forms,
 * URL escaping, unique names, and file-system queries and copies through SECFileSystem. Several
 * methods build a fresh SECFileSystem per call and keep no state between calls.
 * AbsoluteToRelativeFilename resolves both sides as RelativeToAbsoluteFilename does, so a
 * converted path leads back to the same file. MakeNameUnique and MakeFolderNameUnique probe with
 * FileOrDirectoryExists until a free name turns up, and CopyDirectory recurses into subfolders
 * with the same flags.
 */
#include "kvplatformutilities/cvqpathutilities.h"

#include "kvplatformutilities/cvqguid.h"
#include "kvplatformutilities/secfilesystem.h"
#include "filetree.h"

#include <kvutilities/cvqstringutilities.h>

#include <QDir>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

const CString kSlash(u"/");
// A single name may hold neither separator nor ':'; the path set below leaves out these three,
// which a whole path may contain.
const CString kInvalidNameCharacters(u"*/\\:?\"|<>");
const CString kInvalidPathCharacters(u"*?\"|<>");

bool endsWithSlash(const CString& text)
{
    // Only '/' counts; a trailing backslash does not.
    return text.Right(1) == kSlash;
}

int lastSeparator(const CString& path)
{
    // ReverseFind gives -1 when a character is absent, so -1 means neither separator occurs.
    return std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
}

// path equals folder or lies below it, compared by whole components.
bool isAtOrBelow(const CString& path, const CString& folder, CString* rest)
{
    // Trailing slashes go, except a lone '/', so '/' still matches every path that starts with it.
    CString base = folder;
    while (base.GetLength() > 1 && endsWithSlash(base))
        base = base.Left(base.GetLength() - 1);
    if (path.Left(base.GetLength()) != base)
        return false;
    const CString after = path.Mid(base.GetLength());
    // Example: folder '/a/b' and path '/a/bc' share the prefix, but 'c' follows without a '/', so
    // it is rejected; '/a/b/c' gives rest 'c'.
    if (!after.IsEmpty() && after.GetAt(0) != u'/' && !endsWithSlash(base))
        return false;
    if (rest)
        *rest = after.GetAt(0) == u'/' ? after.Mid(1) : after;
    return true;
}

QStringList components(const QString& path)
{
    QString absolute = path;
    if (!absolute.startsWith(u'/'))
        absolute = QDir::currentPath() + u'/' + absolute;
    // A relative path is anchored at the current directory, then cleanPath drops '.', '..' and
    // repeated separators before the split.
    return QDir::cleanPath(absolute).split(u'/', Qt::SkipEmptyParts);
}

bool sameComponent(const QString& a, const QString& b)
{
    // Components match after NFC normalisation and without case, so a decomposed 'é' equals a
    // composed one and 'A' equals 'a'.
    return a.normalized(QString::NormalizationForm_C).compare(b.normalized(QString::NormalizationForm_C),
                                                              Qt::CaseInsensitive) == 0;
}

// A path's components as RelativeToAbsoluteFilename resolves them: one that
// begins with "/" or "~" through GetFullPathName (anchored), any other by its
// own text, relative to wherever its base is.
struct Resolved {
    bool anchored = false;
    QStringList parts;
};

Resolved resolvedPath(const CString& path)
{
    const QString text = path.ToQString();
    Resolved resolved;
    resolved.anchored = text.startsWith(u'/') || text == u"~" || text.startsWith(u"~/");
    // Anchored paths go through GetFullPathName as RelativeToAbsoluteFilename does; others are
    // only cleaned as text.
    const QString clean = resolved.anchored ? SECFileSystem().GetFullPathName(path).ToQString() : QDir::cleanPath(text);
    resolved.parts = clean.split(u'/', Qt::SkipEmptyParts);
    // cleanPath leaves '.' for a path such as 'a/..'; removing it gives such a base no parts, so
    // it matches any relative path.
    resolved.parts.removeAll(QStringLiteral("."));
    return resolved;
}

bool isDriveForm(const CString& text)
{
    // Example: 'C:/x' and 'c:' qualify, while ':x' and '1:' do not.
    return text.GetLength() >= 2 && text.GetAt(1) == u':' && QChar(text.GetAt(0)).isLetter();
}

bool isUrlSafe(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // Letters, digits and these marks pass unescaped. Every other byte, including each byte of a
    // multi-byte UTF-8 sequence, gets a percent escape.
    static const char safe[] = "-._~!$&'()*+,/:;=?@";
    for (const char* p = safe; *p; ++p) {
        if (c == static_cast<unsigned char>(*p))
            return true;
    }
    return false;
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // -1 marks a non-hex character, which makes the caller reject the escape.
    return -1;
}

bool setReadOnly(const CString& path, bool readOnly)
{
    SECFileSystem fileSystem;
    CFileStatus status;
    // False comes back without any change when the status can't be read, or when the attribute
    // already has the wanted value.
    if (!fileSystem.GetFileStatus(path, status) || bool(status.m_attribute & CFileStatus::readOnly) == readOnly)
        return false;
    // Only the attribute changes: null times leave the file's times alone.
    CFileStatus change;
    change.m_attribute = readOnly ? status.m_attribute | CFileStatus::readOnly
                                  : status.m_attribute & ~CFileStatus::readOnly;
    try {
        CFile::SetStatus(path, change);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    // Success is judged by reading the attribute back, not by SetStatus alone.
    return fileSystem.GetFileStatus(path, status) && bool(status.m_attribute & CFileStatus::readOnly) == readOnly;
}

CString withNumber(const CString& name, int n)
{
    CString number;
    // Example: 'Folder' with n = 3 gives 'Folder (3)'.
    number.Format(CString(u" (%d)"), n);
    return name + number;
}

} // namespace

CString CvqPathUtilities::GetAbsolutePath(const CString& path)
{
    return SECFileSystem().GetFullPathName(path);
}

CString CvqPathUtilities::PathFromFilename(const CString& path)
{
    return SECFileSystem().GetPath(path, true);
}

CString CvqPathUtilities::FileWithExtensionFromFilename(const CString& path)
{
    return SECFileSystem().GetFileName(path);
}

CString CvqPathUtilities::FileWithoutExtensionFromFilename(const CString& path)
{
    return SECFileSystem().GetBaseFileName(path);
}

CString CvqPathUtilities::GetExtensionFromFileName(const CString& path)
{
    return SECFileSystem().GetExtension(path);
}

CString CvqPathUtilities::DirectoryFromFolderPath(const CString& path)
{
    // Trailing separators of either kind go first, so 'a/b/' and 'a\b\' both give 'b'; text
    // without a separator comes back whole.
    CString trimmed = path;
    trimmed.TrimRight(CString(u"\\/"));
    const int slash = lastSeparator(trimmed);
    return slash < 0 ? trimmed : trimmed.Mid(slash + 1);
}

CString CvqPathUtilities::AppendToPath(const CString& folder, const CString& name)
{
    // An empty folder gives the name alone rather than '/name'.
    if (folder.IsEmpty() || endsWithSlash(folder))
        return folder + name;
    return folder + kSlash + name;
}

void CvqPathUtilities::AssignDirString(const CString& source, CString& target)
{
    target = endsWithSlash(source) ? source : source + kSlash;
}

void CvqPathUtilities::AssureTrailingSlash(CString* path)
{
    // Null and empty paths stay as they are, so an empty path never becomes '/'.
    if (path && !path->IsEmpty() && !endsWithSlash(*path))
        *path += u'/';
}

void CvqPathUtilities::AssureTrailingForwardSlash(CString* path)
{
    AssureTrailingSlash(path);
}

void CvqPathUtilities::StripTrailingSlash(CString* path)
{
    // Only one '/' is removed: 'a//' becomes 'a/'.
    if (path && endsWithSlash(*path))
        *path = path->Left(path->GetLength() - 1);
}

CString CvqPathUtilities::NormalizedPath(const CString& path, TrailingCharTreatment treatment)
{
    CString result = path;
    result.Replace(u'\\', u'/');
    // Any other treatment leaves the end as it is, with the backslashes already turned into '/'.
    if (treatment == RemoveTrailingChar)
        StripTrailingSlash(&result);
    else if (treatment == AddTrailingChar && !endsWithSlash(result))
        result += u'/';
    return result;
}

void CvqPathUtilities::NormalizePath(CString* path)
{
    if (!path)
        return;
    path->Replace(u'\\', u'/');
    // Unlike NormalizedPath, spaces are trimmed and a '/' is always added, so an empty path
    // becomes '/'.
    path->Trim(CString(u" "));
    if (!endsWithSlash(*path))
        *path += u'/';
}

void CvqPathUtilities::TrimSpaces(CString& path, bool left, bool right)
{
    if (left)
        path.TrimLeft(CString(u" "));
    if (right)
        path.TrimRight(CString(u" "));
}

CString CvqPathUtilities::AddExtension(const CString& name, const CString& extension)
{
    if (extension.IsEmpty())
        return name;
    // Example: ('a', 'txt') and ('a', '.txt') both give 'a.txt'.
    return extension.GetAt(0) == u'.' ? name + extension : name + CString(u".") + extension;
}

CString CvqPathUtilities::ReplaceExtension(const CString& path, const CString& extension)
{
    const int dot = path.ReverseFind(u'.');
    // A dot counts only after the last separator, so 'dir.v2/file' keeps its whole text as the
    // stem and gives 'dir.v2/file.png'.
    const CString stem = dot > lastSeparator(path) ? path.Left(dot) : path;
    return AddExtension(stem, extension);
}

bool CvqPathUtilities::HasExtension(const CString& name, const CString& extension)
{
    // A case-blind suffix test on raw text: 'photo.JPG' has '.jpg', and 'notjpg' has 'jpg' too.
    return name.GetLength() >= extension.GetLength() && name.Right(extension.GetLength()).CompareNoCase(extension) == 0;
}

CString CvqPathUtilities::GetLowercaseLongPath(const CString& path)
{
    CString lower = path;
    return lower.MakeLower();
}

void CvqPathUtilities::QuotePath(CString& path)
{
    // A path that already starts or ends with a quote is left alone, so quoting twice adds
    // nothing.
    if (path.GetLength() >= 2 && (path.GetAt(0) == u'"' || path.GetAt(path.GetLength() - 1) == u'"'))
        return;
    path = CString(u"\"") + path + CString(u"\"");
}

bool CvqPathUtilities::UnquotePath(CString& path)
{
    // Only a pair of quotes around the whole text is removed; '"a' stays as it is and false comes
    // back.
    if (path.GetLength() < 2 || path.GetAt(0) != u'"' || path.GetAt(path.GetLength() - 1) != u'"')
        return false;
    path = path.Mid(1, path.GetLength() - 2);
    return true;
}

bool CvqPathUtilities::IsAbsoluteFilename(const CString& path)
{
    // An http(s) address or a leading '/' counts; drive letters and '~' do not.
    return IsHttpOrHttpsPath(path) || path.GetAt(0) == u'/';
}

CString CvqPathUtilities::RelativeToAbsoluteFilename(const CString& path, const CString& baseFolder)
{
    // Addresses are already absolute; path standardisation would break "//".
    if (IsHttpOrHttpsPath(path))
        return path;
    // Absolute paths still go through GetAbsolutePath, which gives them a standard form.
    if (IsAbsoluteFilename(path))
        return GetAbsolutePath(path);
    // An address base takes the relative part by plain appending, which keeps its '//'.
    if (IsHttpOrHttpsPath(baseFolder))
        return AppendToPath(baseFolder, path);
    return GetAbsolutePath(AppendToPath(baseFolder, path));
}

CString CvqPathUtilities::AbsoluteToRelativeFilename(const CString& path, const CString& baseFolder)
{
    if (IsHttpOrHttpsPath(path) || IsHttpOrHttpsPath(baseFolder)) {
        // Addresses are compared as text: "//" means something in them. The
        // base must end at a component boundary, so "/a/bc" is not taken as
        // "c" below "/a/b"; a rest that begins with "/" would read as absolute.
        if (path.Left(baseFolder.GetLength()) != baseFolder)
            return path;
        const CString rest = path.Mid(baseFolder.GetLength());
        if (!baseFolder.IsEmpty() && !endsWithSlash(baseFolder) && !rest.IsEmpty() && rest.GetAt(0) != u'/')
            return path;
        const CString relative = rest.GetAt(0) == u'/' ? rest.Mid(1) : rest;
        return relative.GetAt(0) == u'/' ? path : relative;
    }
    // Both sides are compared as RelativeToAbsoluteFilename resolves them
    // (repeated "/", "." and ".." taken out), so the result leads back to the
    // same file: "/a//b" below "/a" is "b", not the absolute "/b". A relative
    // path only has a place below a relative base, an empty one included.
    const Resolved target = resolvedPath(path);
    const Resolved base = resolvedPath(baseFolder);
    // Components must match exactly, case included; a mismatch in anchoring, a shorter target or
    // any differing leading component returns the path unchanged.
    if (target.anchored != base.anchored || target.parts.size() < base.parts.size()
        || !std::equal(base.parts.cbegin(), base.parts.cend(), target.parts.cbegin()))
        return path;
    // Example: path 'x/./y' with base 'x' resolves to [x, y] and [x], which gives 'y'.
    QString rest = target.parts.mid(base.parts.size()).join(u'/');
    // A path written as a folder stays one.
    if (!rest.isEmpty() && endsWithSlash(path))
        rest += u'/';
    // With no base the result is resolved on its own, where a first "~" is the home folder.
    if (baseFolder.IsEmpty() && (rest == u"~" || rest.startsWith(u"~/")))
        return path;
    return CString(rest);
}

CString CvqPathUtilities::CalcRelativePathname(CString target, CString base)
{
    // Only an address base leads to the scheme and server comparison; a target that holds no
    // address at all then comes back as it is.
    if (FindHttpPath(base) == 0 || FindHttpsPath(base) == 0) {
        if (FindHttpPath(target) < 0 && FindHttpsPath(target) < 0)
            return target;
        bool targetHttps = false;
        bool baseHttps = false;
        CString targetServer;
        CString baseServer;
        CString ignored;
        ExtractServerParts(target, targetHttps, targetServer, ignored);
        ExtractServerParts(base, baseHttps, baseServer, ignored);
        // A different scheme, or a server differing in more than case, can't be reached
        // relatively.
        if (targetHttps != baseHttps || targetServer.CompareNoCase(baseServer) != 0)
            return target;
        AssureTrailingSlash(&base);
    }
    // Relative inputs are taken against the process's current directory, so both sides become
    // absolute, cleaned component lists.
    const QStringList to = components(target.ToQString());
    const QStringList from = components(base.ToQString());
    qsizetype common = 0;
    // Each base component past the common prefix becomes '..', followed by the target's remaining
    // components. Example: target /a/b/c with base /a/d gives '../b/c', and equal paths give '.'.
    while (common < to.size() && common < from.size() && sameComponent(to[common], from[common]))
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < from.size(); ++i)
        parts << QStringLiteral("..");
    for (qsizetype i = common; i < to.size(); ++i)
        parts << to[i];
    return parts.isEmpty() ? CString(u".") : CString(parts.join(u'/'));
}

bool CvqPathUtilities::IsSubFolder(const CString& folder, const CString& candidate)
{
    // Both must exist as directories, and the containment test itself is textual, so a folder
    // counts as its own subfolder.
    return DirectoryNotFileExists(folder) && DirectoryNotFileExists(candidate)
        && isAtOrBelow(candidate, folder, nullptr);
}

bool CvqPathUtilities::AreFilenamesEqual(const CString& a, const CString& b)
{
    // Standard absolute forms are compared without case, so 'A/b' and 'a/B' are equal.
    return GetAbsolutePath(a).CompareNoCase(GetAbsolutePath(b)) == 0;
}

bool CvqPathUtilities::ComparePaths(const CString& a, const CString& b)
{
    // The path the system gives for an open file (links resolved).
    auto openPath = [](const CString& path, CString& resolved) {
        // Each path is opened and the /proc/self/fd link for the descriptor is read back, which
        // gives the path the kernel holds for the open file, with links resolved.
        const int fd = ::open(path.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char buffer[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink writes no terminator, so the byte count n travels with the buffer.
        const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
        ::close(fd);
        if (n <= 0)
            return false;
        resolved = CString::FromUtf8(buffer, n);
        return true;
    };
    CString pathA;
    CString pathB;
    // b is never opened when a fails, and either failure makes the result false.
    return openPath(a, pathA) && openPath(b, pathB) && AreFilenamesEqual(pathA, pathB);
}

bool CvqPathUtilities::IsEnvironmentVariablePath(const CString& path)
{
    CString name;
    // The variable must start the path (index 0), and the expanded text must be absolute.
    return CvqStringUtilities::FindEnvironmentVariable(path, name) == 0
        && IsAbsoluteFilename(CvqStringUtilities::ReplaceEnvironmentVariables(path));
}

int CvqPathUtilities::FindHttpPath(const CString& path)
{
    // The index of 'http:' anywhere in the text; callers compare it with 0 to test for a leading
    // scheme.
    return CvqStringUtilities::FindCaseInsensitive(path, CString(u"http:"));
}

int CvqPathUtilities::FindHttpsPath(const CString& path)
{
    return CvqStringUtilities::FindCaseInsensitive(path, CString(u"https:"));
}

bool CvqPathUtilities::IsHttpOrHttpsPath(const CString& path)
{
    // 'https:' does not begin with 'http:' (an 's' stands where the ':' would be), so both tests
    // are needed.
    return FindHttpPath(path) == 0 || FindHttpsPath(path) == 0;
}

void CvqPathUtilities::ExtractServerParts(const CString& address, bool& isHttps, CString& server, CString& path)
{
    CString rest = address;
    isHttps = false;
    const int scheme = address.Find(CString(u"://"));
    if (scheme >= 0) {
        isHttps = address.Left(scheme).CompareNoCase(CString(u"https")) == 0;
        rest = address.Mid(scheme + 3);
    }
    const int slash = rest.Find(u'/');
    if (slash >= 0) {
        server = rest.Left(slash);
        rest = rest.Mid(slash + 1);
    } else {
        server.Empty();
    }
    StripTrailingSlash(&rest);
    path = rest;
}

void CvqPathUtilities::PathToUrl(CString& path, bool toUtf8)
{
    // Escaping below is UTF-8 based already; re-encoding first would escape
    // every non-ASCII character twice.
    (void)toUtf8;
    if (path.GetLength() >= 2) {
        if (isDriveForm(path))
            path = CString(u"file:///") + path;
        else if (path.Left(2) == CString(u"\\\\"))
            path = CString(u"file:") + path;
    }
    path.Replace(u'\\', u'/');
    EscapeReservedUrlCharacters(&path);
}

void CvqPathUtilities::UrlToPath(CString& url, bool toUtf8)
{
    (void)toUtf8;   // unescaping gives the text back once, as PathToUrl escaped it
    bool windows = false;
    const CString head = url.Left(8);
    if (head.CompareNoCase(CString(u"file:///")) == 0 && isDriveForm(url.Mid(8))) {
        url = url.Mid(8);
        windows = true;
    } else if (head.CompareNoCase(CString(u"file:///")) == 0) {
        url = url.Mid(7);   // "file://" + "/posix/path"
    } else if (url.Left(5).CompareNoCase(CString(u"file:")) == 0) {
        url = url.Mid(5);
        windows = url.Left(2) == CString(u"//");
    } else {
        windows = isDriveForm(url);
    }
    if (windows)
        url.Replace(u'/', u'\\');
    // Unescaping comes after the separator change, so an escaped '%2F' still yields '/' inside a
    // Windows path.
    UnescapeReservedUrlCharacters(&url);
}

void CvqPathUtilities::EscapeReservedUrlCharacters(CString* text)
{
    if (!text)
        return;
    static const char digits[] = "0123456789ABCDEF";
    const std::string utf8 = text->ToUtf8();
    QString out;
    out.reserve(qsizetype(utf8.size()));
    // Works on UTF-8 bytes, so 'é' becomes the two escapes '%C3%A9'.
    for (unsigned char c : utf8) {
        if (isUrlSafe(c)) {
            out += QLatin1Char(char(c));
        } else {
            out += u'%';
            // High nibble first, in upper-case hex.
            out += QLatin1Char(digits[c >> 4]);
            out += QLatin1Char(digits[c & 0xF]);
        }
    }
    *text = CString(out);
}

void CvqPathUtilities::UnescapeReservedUrlCharacters(CString* text)
{
    if (!text)
        return;
    const QString in = text->ToQString();
    QByteArray bytes;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in.at(i) != u'%') {
            // Plain characters are re-encoded to UTF-8 so they sit among the decoded bytes in one
            // encoding.
            bytes += in.mid(i, 1).toUtf8();
            continue;
        }
        // An escape needs two characters after '%'; a '%' in either of the last two positions
        // counts as invalid.
        const int high = i + 2 < in.size() ? hexValue(in.at(i + 1)) : -1;
        const int low = i + 2 < in.size() ? hexValue(in.at(i + 2)) : -1;
        if (high < 0 || low < 0)
            return;   // an invalid escape: unchanged
        bytes += char(high * 16 + low);
        i += 2;
    }
    // Decoding waits until every byte is gathered, so multi-byte escapes join into one character.
    // Bytes that change in the round trip were not valid UTF-8.
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() != bytes)
        return;   // not UTF-8: unchanged
    *text = CString(decoded);
}

CString CvqPathUtilities::GetUniqueFilename(const CString& path)
{
    // A free path comes back as it is. Otherwise the result is a numbered name in the same folder,
    // or an empty string if none can be made.
    if (!FileOrDirectoryExists(path))
        return path;
    CString folder = SECFileSystem().GetPath(path, true);
    AssureTrailingSlash(&folder);
    const CString name = MakeNameUnique(folder, FileWithExtensionFromFilename(path), GetExtensionFromFileName(path));
    return name.IsEmpty() ? CString() : folder + name;
}

CString CvqPathUtilities::MakeNameUnique(const CString& folder, const CString& name, const CString& extension)
{
    CString cleaned = name;
    // A replacement of 0 means '.', as RemoveInvalidCharsFromFilename applies it.
    RemoveInvalidCharsFromFilename(cleaned, 0);
    // The number goes before the extension: "foo (2).txt".
    if (!extension.IsEmpty() && GetExtensionFromFileName(cleaned) == extension)
        cleaned = FileWithoutExtensionFromFilename(cleaned);
    CString pattern = cleaned;
    // The name becomes part of a format string, so each '%' is doubled: '50% off' gives the
    // pattern '50%% off (%d)'.
    pattern.Replace(CString(u"%"), CString(u"%%"));
    // Numbering starts at 2, so the first try after the bare name is 'name (2)'.
    return MakeNameUnique(folder, cleaned, pattern + CString(u" (%d)"), extension, 2);
}

CString CvqPathUtilities::MakeNameUnique(const CString& folder, const CString& name, const CString& pattern,
                                         const CString& extension, int firstNumber)
{
    if (folder.IsEmpty() || name.IsEmpty() || pattern.IsEmpty())
        return {};
    CString base = name;
    CString form = pattern;
    // With a matching extension, base and pattern both lose it, and it is added back after the
    // number.
    if (GetExtensionFromFileName(base) == extension && !extension.IsEmpty()) {
        base = FileWithoutExtensionFromFilename(base);
        // Only an extension the pattern really ends with goes: "a.txt (%d)"
        // cut at its last dot would be "a", a pattern without a number.
        if (GetExtensionFromFileName(form) == extension)
            form = FileWithoutExtensionFromFilename(form);
    }
    // Every candidate is tested once. A pattern that gives a name already
    // tried (no number in it, or one that comes round again) would test the
    // same names for ever: from then on the number follows the base name,
    // which gives a new name for every number, so the search ends.
    QSet<QString> tried;
    bool numberingBase = false;
    CString candidate = AddExtension(base, extension);
    // n is long long so that the test below can see it pass the int range.
    for (long long n = firstNumber;; ++n) {
        // The first pass tests the bare base name, and each later pass a formatted pattern.
        if (!tried.contains(candidate.ToQString())) {
            if (!FileOrDirectoryExists(AppendToPath(folder, candidate)))
                return candidate;
            tried.insert(candidate.ToQString());
        } else if (!numberingBase) {
            numberingBase = true;
            form = base;
            form.Replace(CString(u"%"), CString(u"%%"));
            form += CString(u" (%d)");
            // Numbering restarts at firstNumber with the fallback form; names already tried are
            // skipped through the set.
            n = firstNumber;
        }
        if (n > std::numeric_limits<int>::max())
            return {};   // every number taken
        CString numbered;
        numbered.Format(form, int(n));   // type-safe: only the number is ever read
        candidate = AddExtension(numbered, extension);
    }
}

CString CvqPathUtilities::MakeFolderNameUnique(const CString& parentFolder, const CString& name)
{
    CString cleaned = name;
    RemoveInvalidCharsFromFilename(cleaned, 0);
    CString candidate = cleaned;
    // Unlike MakeNameUnique, there is no extension handling and no upper bound: 'New (2)', 'New
    // (3)' and so on, until a free name turns up.
    for (int n = 2; FileOrDirectoryExists(AppendToPath(parentFolder, candidate)); ++n)
        candidate = withNumber(cleaned, n);
    return candidate;
}

bool CvqPathUtilities::DoesFilenameUseOnlyValidCharacters(const CString& name)
{
    // FindOneOf gives -1 when no character of the set occurs.
    return name.FindOneOf(kInvalidNameCharacters) < 0;
}

bool CvqPathUtilities::DoesPathUseOnlyValidCharacters(const CString& path)
{
    return path.FindOneOf(kInvalidPathCharacters) < 0;
}

void CvqPathUtilities::RemoveInvalidCharsFromFilename(CString& name, char16_t replacement)
{
    name = CvqStringUtilities::RemoveCRLF(name);
    // Line breaks go first, then each invalid character is replaced, by '.' when replacement is 0:
    // 'a:b?' becomes 'a.b.'.
    RemoveCharsFromFilename(name, kInvalidNameCharacters, replacement == 0 ? u'.' : replacement);
}

void CvqPathUtilities::RemoveCharsFromFilename(CString& name, const CString& characters, char16_t replacement)
{
    // One character of the set at a time, each across the whole name.
    for (int i = 0; i < characters.GetLength(); ++i)
        name.Replace(characters.GetAt(i), replacement);
}

void CvqPathUtilities::RemoveInvalidCharsFromFolderName(CString& name)
{
    RemoveInvalidCharsFromFilename(name, 0);
}

bool CvqPathUtilities::FileOrDirectoryExists(const CString& path)
{
    return SECFileSystem().FileExists(path);
}

bool CvqPathUtilities::FileNotDirectoryExists(const CString& path)
{
    // True only for an existing entry that DirectoryExists does not report.
    return FileOrDirectoryExists(path) && !DirectoryNotFileExists(path);
}

bool CvqPathUtilities::DirectoryNotFileExists(const CString& path)
{
    return SECFileSystem().DirectoryExists(path);
}

bool CvqPathUtilities::AssurePathExists(const CString& path)
{
    const CString normalized = NormalizedPath(path, KeepTrailingChar);
    SECFileSystem fileSystem;
    // Creation is tried only when the folder is missing, after backslashes become '/' and with any
    // trailing slash kept.
    return fileSystem.DirectoryExists(normalized) || fileSystem.MakePath(normalized);
}

bool CvqPathUtilities::IsFileReadOnly(const CString& path)
{
    unsigned char attribute = 0;
    // A failed attribute read counts as not read-only.
    return SECFileSystem().GetFileAttribute(path, attribute) && (attribute & CFileStatus::readOnly);
}

bool CvqPathUtilities::MakeFileReadWrite(const CString& path)
{
    return setReadOnly(path, false);
}

bool CvqPathUtilities::MakeFileReadOnly(const CString& path)
{
    return setReadOnly(path, true);
}

CString CvqPathUtilities::GetSpecialFolderPath(int folderKind)
{
    // Documents and pictures map to their Qt locations, and any other kind falls back to the
    // generic data folder.
    const QStandardPaths::StandardLocation location = folderKind == kDocumentsFolder ? QStandardPaths::DocumentsLocation
        : folderKind == kPicturesFolder                                                 ? QStandardPaths::PicturesLocation
                                                                                        : QStandardPaths::GenericDataLocation;
    return CString(QStandardPaths::writableLocation(location));
}

CString CvqPathUtilities::GetCacheFolder()
{
    return CString(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
}

CString CvqPathUtilities::GetTempFolder()
{
    CString folder(QDir::tempPath());
    // Ends in '/', so GetTempFilename can append a prefix directly.
    AssureTrailingSlash(&folder);
    return folder;
}

CString CvqPathUtilities::GetTempFilename(const CString& prefix, const CString& extension, bool deleteExisting)
{
    // A fresh GUID keeps the name apart from earlier ones. No file is created; an existing one is
    // only deleted on request.
    const CString path = AddExtension(GetTempFolder() + prefix + CvqGuid::GuidToString(CvqGuid::CreateGuid()), extension);
    if (deleteExisting)
        SECFileSystem().DeleteFile(path);
    return path;
}

bool CvqPathUtilities::CopyDirectory(const CString& source, const CString& target, unsigned int flags,
                                     const unsigned short* prompt, unsigned long attributeMask)
{
    // 0x100 copies only this level, and 0x200 skips entries already at the target. 0x200 is
    // cleared before flags reach CopyFile.
    constexpr unsigned int kFilesOnly = 0x100;
    constexpr unsigned int kSkipExisting = 0x200;
    SECFileSystem fileSystem;
    if (!fileSystem.DirectoryExists(source))
        return false;
    // A copy into itself would never end. The target's deepest existing
    // folder is compared with the source as the system resolves both (links
    // followed), in the file system's bytes, so names in any bytes count.
    if (kvplatformutilities::pathIsAtOrBelow(GetAbsolutePath(target).ToFileSystem(), source.ToFileSystem()))
        return false;
    // The target folder chain is created if it is missing.
    if (!fileSystem.DirectoryExists(target) && !fileSystem.MakePath(target))
        return false;

    // Lists the source's entries that pass attributeMask; unique_ptr frees the list.
    std::unique_ptr<CStringList> files(fileSystem.GetFileList(AppendToPath(source, CString(u"*.*")), attributeMask));
    // Folders listed here (a mask with 0x10) are copied whole; they are not
    // copied again below, onto their own copies, which would fail. A folder
    // that stood at the destination (not a link to one) was not copied whole,
    // only kept: it is gone into below.
    std::vector<CString> done;
    for (const CString& entry : *files) {
        const CString name = fileSystem.GetFileName(entry);
        const CString destination = AppendToPath(target, name);
        // A skipped entry is not recorded in done, so a folder of that name is still entered
        // below.
        if ((flags & kSkipExisting) && FileOrDirectoryExists(destination))
            continue;
        unsigned char before = 0;
        // Attributes are read before the copy, so a real folder already at the destination is
        // known; a link to a folder does not count.
        const bool folderStood = fileSystem.GetFileAttribute(destination, before)
            && (before & CFileStatus::directory) && !(before & CFileStatus::link);
        // Any failed copy ends the whole operation with false, and entries already copied remain.
        if (!fileSystem.CopyFile(entry, destination, flags & ~kSkipExisting, prompt))
            return false;
        if (!folderStood)
            done.push_back(name);
    }
    // Files-only mode stops before any subfolder is entered.
    if (flags & kFilesOnly)
        return true;
    std::unique_ptr<CStringList> folders(fileSystem.GetSubdirList(source, false));
    for (const CString& folder : *folders) {
        unsigned char attribute = 0;
        if (fileSystem.GetFileAttribute(folder, attribute) && (attribute & CFileStatus::link))
            continue;   // a link to a folder is not entered
        // Folders copied whole from the listing are skipped by name; the rest are copied
        // recursively into a folder of the same name with the same flags and mask.
        if (std::find(done.begin(), done.end(), DirectoryFromFolderPath(folder)) != done.end())
            continue;
        if (!CopyDirectory(folder, AppendToPath(target, DirectoryFromFolderPath(folder)), flags, prompt, attributeMask))
            return false;
    }
    return true;
}
