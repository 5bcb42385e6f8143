// Feeds each input to CvqLogSettings as the settings file (it reads from a
// path, so the input goes to one temporary file, removed at exit) and asks
// what the log writer asks of it.
#include <kvplatformutilities/cvqlogsettings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

std::string settingsPath;

void removeSettingsFile()
{
    if (!settingsPath.empty())
        ::unlink(settingsPath.c_str());
}

bool writeSettings(const uint8_t* data, size_t size)
{
    if (settingsPath.empty()) {
        char pattern[] = "/tmp/fuzz_logsettings.XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0)
            return false;
        ::close(fd);
        settingsPath = pattern;
        std::atexit(removeSettingsFile);
    }
    FILE* file = std::fopen(settingsPath.c_str(), "wb");
    if (!file)
        return false;
    // An empty input may come with a null data pointer, which fwrite must not see.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!writeSettings(data, size))
        return 0;
    const CvqLogSettings settings{CString::FromUtf8(settingsPath.c_str())};
    volatile bool sink = settings.IsEnabled() || settings.IsStdOut() || settings.IncludesAllCategories();
    sink = settings.GetLevel() >= CvqLogWriter::LogEmergency;
    for (const char* category : {"General", "Cache", "*", ""})
        sink = settings.IsCategoryIncluded(CString(category)) || settings.IsCategoryExcluded(CString(category));
    (void)sink;
    return 0;
}
