// What writing an entry costs the logging thread in allocations, counted by
// this binary's own malloc: once the thread has written an entry as long,
// nothing but the time text of a new second.
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqlogtypes.h>
#include <kvplatformutilities/cvqlogwriter.h>

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

// Every allocation of the thread, Qt's included: malloc, calloc and realloc
// counted here, then passed to the C library's own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);

namespace {
thread_local long allocations = 0;
} // namespace

void* malloc(std::size_t size)
{
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size)
{
    ++allocations;
    return __libc_realloc(memory, size);
}
} // extern "C"

TEST(LogWriterAllocations, AnEntryAllocatesNothingOnceTheThreadHasLoggedOne)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.xml");
    ASSERT_TRUE(testsupport::writeFile(settings, "<r><ls:Enable>true</ls:Enable><ls:IncludeCategory>*</ls:IncludeCategory></r>"));
    CvqLogWriter::Init(CString(settings), CString(dir.filePath("logs/")));

    const CFUUIDBytes id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const CString text(u"Größe & <b>bold</b> of element 12");
    const CString description(u"saved & indexed");
    auto logOne = [&] {
        CvqLogWriter::Log(CvqLogWriter::LogInfo, text, CvqLogTypes::LogTypeAsyncAction, description, id);
    };
    logOne();

    const long before = allocations;
    const std::time_t start = std::time(nullptr);
    const int entries = 2000;
    for (int i = 0; i < entries; ++i)
        logOne();
    const long seconds = static_cast<long>(std::time(nullptr) - start) + 1;
    const long made = allocations - before;
    CvqLogWriter::Uninitialize();

    // The date-time text of each new second is formatted for the locale anew.
    EXPECT_LE(made, 40 * seconds) << made << " allocations for " << entries << " entries";
    const QString log = QDir(dir.filePath("logs")).filePath("messages.xml");
    EXPECT_EQ(testsupport::readFile(log).count('\n'), entries + 1);
}
