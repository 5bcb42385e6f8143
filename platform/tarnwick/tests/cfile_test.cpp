/*
 * Exercises the file wrapper in a fresh temporary folder per test. It covers how Open classifies
 * failures, how create, no-truncate and append modes treat existing contents, and which attribute
 * bits GetStatus reports for files, folders, links and dot-names. It also checks that Remove
 * reports failure by throwing a heap-allocated exception, which the catcher must Delete.
 */
#include <gtest/gtest.h>

#include <tarnwick/cfile.h>

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Builds the full path inside the temporary folder as a CString, so names with non-ASCII
// characters reach the wrapper unchanged.
CString pathIn(const QTemporaryDir& dir, const char* name) { return CString(dir.filePath(QString::fromUtf8(name))); }
}

TEST(CFile, OpenReportsBadPathOnlyForAMissingFolder)
{
    QTemporaryDir dir;
    CFile file;
    CFileException error;
    // A missing parent folder gives badPath, while a missing file in an existing folder (next
    // call) gives fileNotFound.
    EXPECT_FALSE(file.Open(pathIn(dir, "missing/messages.xml"), CFile::modeReadWrite | CFile::modeCreate, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
    EXPECT_FALSE(file.Open(pathIn(dir, "absent.txt"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // A file where a folder of the path should be.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("plain"), "x"));
    // Here the parent exists but is a regular file, which also counts as badPath.
    EXPECT_FALSE(file.Open(pathIn(dir, "plain/messages.xml"), CFile::modeReadWrite | CFile::modeCreate, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);
}

TEST(CFile, WritesAppendsReadsAndKeepsContents)
{
    QTemporaryDir dir;
    const CString path = pathIn(dir, "ä.txt");
    {
        CFile file;
        // With modeNoTruncate, modeCreate makes the file if it is absent but keeps an existing
        // file's contents.
        ASSERT_TRUE(file.Open(path, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate));
        file.WriteString(CString("héllo"));
        // 6, not 5: the é takes two bytes in the written encoding, and the length counts bytes.
        EXPECT_EQ(file.GetLength(), 6u);
    }
    {
        CFile file;
        ASSERT_TRUE(file.Open(path, CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend));
        file.SeekToBegin();
        file.WriteString(CString("!"));   // append mode: lands at the end anyway
        // 7 is the 6 bytes already there plus the one appended, although the seek to the start
        // came first.
        EXPECT_EQ(file.SeekToEnd(), 7u);
        file.Close();
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 7u);
    EXPECT_EQ(std::string(buffer, 7), std::string("héllo!"));
}

TEST(CFile, StatusAttributesOfFilesFoldersLinksAndHiddenNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("f.txt"), "12345"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(".hidden"), ""));
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath("sublink")));
    ASSERT_TRUE(QFile::link(dir.filePath("nothing"), dir.filePath("dangling")));

    struct Row { const char* name; unsigned char attribute; };
    // A regular file carries archive, a dot-name adds hidden, a link to a folder is both directory
    // and link, and a dangling link is link alone.
    const Row rows[] = {
        {"f.txt", CFileStatus::archive},
        {".hidden", CFileStatus::archive | CFileStatus::hidden},
        {"sub", CFileStatus::directory},
        {"sublink", CFileStatus::directory | CFileStatus::link},
        {"dangling", CFileStatus::link},
    };
    for (const Row& row : rows) {
        CFileStatus status;
        ASSERT_TRUE(CFile::GetStatus(pathIn(dir, row.name), status)) << row.name;
        EXPECT_EQ(status.m_attribute, row.attribute) << row.name;
    }
    CFileStatus status;
    EXPECT_FALSE(CFile::GetStatus(pathIn(dir, "none"), status));
    // An empty path fails just as a missing one does.
    EXPECT_FALSE(CFile::GetStatus(CString(), status));

    ASSERT_TRUE(CFile::GetStatus(pathIn(dir, "f.txt"), status));
    EXPECT_EQ(status.m_size, 5u);
    status.m_attribute |= CFileStatus::readOnly;
    CFile::SetStatus(pathIn(dir, "f.txt"), status);
    ASSERT_TRUE(CFile::GetStatus(pathIn(dir, "f.txt"), status));
    EXPECT_TRUE(status.m_attribute & CFileStatus::readOnly);
}

TEST(CFile, RenameAndRemoveThrowHeapExceptions)
{
    QTemporaryDir dir;
    bool thrown = false;
    try {
        CFile::Remove(pathIn(dir, "none"));
    } catch (CFileException* e) {
        thrown = e->m_cause == CFileException::fileNotFound;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("a"), "x"));
    CFile::Rename(pathIn(dir, "a"), pathIn(dir, "b"));
    EXPECT_TRUE(QFile::exists(dir.filePath("b")));
    CFile::Remove(pathIn(dir, "b"));
    EXPECT_FALSE(QFile::exists(dir.filePath("b")));
}
