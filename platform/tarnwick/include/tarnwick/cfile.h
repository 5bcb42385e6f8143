// CFile, CFileStatus, CFileException: binary files on POSIX descriptors.
// Paths are CStrings, passed to the system as CString::ToFileSystem gives them
// (UTF-8, with the bytes of names that are not UTF-8 kept). Failures of Read,
// Write, Close, Rename, Remove and SetStatus throw a CFileException* made
// with new (the catcher calls Delete()); Open and GetStatus report through
// their result instead.
#pragma once

#include "tarnwick/cobject.h"
#include "tarnwick/cstring.h"
#include "tarnwick/ctime.h"

#include <cstdint>

class QUILLMAPTARNWICK_EXPORT CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,            // a folder of the path does not exist
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, int osError, const CString& fileName)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    const CRuntimeClass* GetRuntimeClass() const override;

    static int OsErrorToCause(int error);

    int m_cause = none;
    int m_lOsError = 0;   // errno
    CString m_strFileName;
};

// The status of a file or folder. m_attribute bits, as this platform gives them:
//   0x01 readOnly   the owner may not write it (owner write permission clear)
//   0x02 hidden     its name begins with "."
//   0x10 directory  a folder, or a link to one
//   0x20 archive    an ordinary file, or a link to one
//   0x40 link       a symbolic link (beside the bits of what it points to;
//                   alone for a link whose target is missing)
// So the mask 0x20 lists files, 0x10 folders, 0x30 both.
struct QUILLMAPTARNWICK_EXPORT CFileStatus {
    enum Attribute : unsigned char {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
        link = 0x40,
    };

    CTime m_ctime;   // the last status change (Linux keeps no creation time)
    CTime m_mtime;
    CTime m_atime;
    std::uint64_t m_size = 0;
    unsigned char m_attribute = 0;
    CString m_szFullName;
};

class QUILLMAPTARNWICK_EXPORT CFile : public CObject {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        // Every write goes to the end of the file, also when other processes
        // append to it at the same time (O_APPEND).
        modeAppend = 0x100000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() override;   // closes the file, ignoring errors
    const CRuntimeClass* GetRuntimeClass() const override;

    // Share flags are accepted and not enforced. On failure *error (when
    // given) receives the cause and false is returned.
    bool Open(const CString& path, unsigned flags, CFileException* error = nullptr);
    void Close();
    void Abort();   // closes without throwing
    bool IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_path; }

    unsigned Read(void* buffer, unsigned count);   // the bytes read; 0 at the end
    void Write(const void* buffer, unsigned count);
    void WriteString(const CString& text);         // as UTF-8, in one write
    void Flush();
    std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;

    static void Rename(const CString& oldPath, const CString& newPath);
    static void Remove(const CString& path);
    // False when nothing is there (a dangling link counts as there).
    static bool GetStatus(const CString& path, CFileStatus& status);
    // Applies the read-only bit and, when not null, the modification and
    // access times.
    static void SetStatus(const CString& path, const CFileStatus& status);

private:
    [[noreturn]] void throwError(int error) const;

    int m_fd = -1;
    CString m_path;
};
