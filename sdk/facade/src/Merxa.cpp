#include "Merxa.h"

#include "MerxaConfig.h"
#include "MerxaLogger.h"
#include "MerxaStore.h"

#include <iniparser/iniparser.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#define MERXA_LOG(function, ...) LogExtension(__FILE_NAME__, __LINE__, function, __VA_ARGS__)

namespace {

// Owned here, lent to the store library between MerxaStore_Init and MerxaStore_Uninit.
MerxaConfig* gConfig = nullptr;

// A value longer than the slot is cut to fit; the slot always ends in a NUL.
void copySlot(char (&slot)[MERXA_CONFIG_TEXT_SIZE], const char* value)
{
    std::strncpy(slot, value, MERXA_CONFIG_TEXT_SIZE - 1);
    slot[MERXA_CONFIG_TEXT_SIZE - 1] = '\0';
}

// The store lets go of the record before it is freed, so it never holds a
// freed one (a second merxa_Init, merxa_Uninit).
void releaseConfig()
{
    if (!gConfig)
        return;
    MerxaStore_Uninit();
    std::free(gConfig);
    gConfig = nullptr;
}

// iniparser reads a line into 1024 bytes and fails the whole file when one
// does not fit: a line may hold 1022 characters before its newline, fewer
// when it continues a line ending in a backslash (iniparser joins them in the
// same buffer). A NUL byte looks to it like such a line too.
constexpr std::size_t kIniLineRoom = 1022;

bool isBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool endsInBackslash(std::string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return !text.empty() && text.back() == '\\';
}

// The configuration file's bytes, read without waiting on it: only a
// regular file is read, so a FIFO or a device at the path neither blocks
// merxa_Init nor feeds it without end.
bool readConfigFile(const char* path, std::string& text)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    ::close(fd);
    return ok;
}

// The text without the lines iniparser cannot read, each dropped one logged.
// A logical line goes whole: a line that ends in a backslash (blanks after it
// aside) continues on the next one however long it is, and a continuation
// line read on its own would be a key of its own or fail the whole file.
std::string withoutOverlongLines(const std::string& text)
{
    std::string kept;
    // What iniparser keeps of the lines continued so far: the joined text
    // without blanks at its end and without the backslash. Kept only while
    // the logical line still fits; past that, whether each line continues is
    // all that matters.
    std::string carried;
    std::size_t groupStart = 0;   // offset of the logical line's first physical line
    int groupLine = 1;            // and its number
    bool groupBad = false;
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t newline = text.find('\n', pos);
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        const std::string_view line(text.data() + pos, (newline == std::string::npos ? text.size() : newline) - pos);
        ++lineNo;
        pos = end;
        bool continues = false;
        if (groupBad || line.find('\0') != std::string_view::npos || line.size() + carried.size() > kIniLineRoom) {
            // A blank line continues what came before it when that ends in a
            // backslash, as in iniparser's joined buffer.
            const bool blank = std::all_of(line.begin(), line.end(), isBlank);
            continues = endsInBackslash(blank ? std::string_view(carried) : line);
            groupBad = true;
            carried.clear();
        } else {
            std::string joined = carried;
            joined.append(line);
            while (!joined.empty() && isBlank(joined.back()))
                joined.pop_back();
            continues = !joined.empty() && joined.back() == '\\';
            if (continues)
                joined.pop_back();
            carried = std::move(joined);
        }
        // A backslash on the last line continues into nothing: iniparser
        // ends there.
        if (continues && pos < text.size())
            continue;
        if (groupBad) {
            MERXA_LOG("MerxaConfig_load", "Merxa.ini line %d is too long to read; ignored", groupLine);
        } else {
            kept.append(text, groupStart, pos - groupStart);
        }
        carried.clear();
        groupBad = false;
        groupStart = pos;
        groupLine = lineNo + 1;
    }
    return kept;
}

// iniparser reads only named files: the text is handed to it as an
// anonymous in-memory file, so it reads exactly what was checked.
dictionary* loadIniText(const std::string& text)
{
    const int fd = memfd_create("Merxa.ini", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    dictionary* ini = nullptr;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    if (written == text.size()) {
        const std::string name = "/proc/self/fd/" + std::to_string(fd);
        ini = iniparser_load(name.c_str());
    }
    ::close(fd);
    return ini;
}

dictionary* loadIni(const char* path)
{
    std::string text;
    if (!path || !readConfigFile(path, text))
        return nullptr;
    return loadIniText(withoutOverlongLines(text));
}

MerxaConfig* MerxaConfig_load(const MerxaInitParams& params)
{
    MERXA_LOG("MerxaConfig_load", "Call Start.");
    dictionary* ini = loadIni(params.iniPath);
    if (!ini)
        return nullptr;
    auto* config = static_cast<MerxaConfig*>(std::calloc(1, sizeof(MerxaConfig)));
    if (!config) {
        iniparser_freedict(ini);
        return nullptr;
    }
    copySlot(config->WorkflowsUrl, "https://" MERXA_SERVICE_HOST "/merxa/app-stores/workflows/reviews");
    copySlot(config->LocalizationUrl, "http://" MERXA_SERVICE_HOST "/static/kel/merxa/app-stores/commons/localization.json");
    config->language[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(params.language[0])));
    config->language[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(params.language[1])));
    config->language[2] = '\0';
    config->major = params.major;
    config->minor = params.minor;

    const struct {
        const char* name;
        char (&slot)[MERXA_CONFIG_TEXT_SIZE];
    } keys[] = {
        {"Global:WebUrl", config->WebUrl},
        {"Global:WorkflowsUrl", config->WorkflowsUrl},
        {"Global:ConfigUrl", config->ConfigUrl},
        {"Global:LocalizationUrl", config->LocalizationUrl},
        {"Global:Debug", config->Debug},
    };
    for (const auto& key : keys) {
        if (const char* value = iniparser_getstring(ini, key.name, nullptr))
            copySlot(key.slot, value);
    }
    iniparser_freedict(ini);

    MERXA_LOG("MerxaConfig_load",
              "Call End. Ret[2:1]: [Global] WebUrl:%s WorkflowsUrl:%s ConfigUrl:%s LocalizationUrl:%s Debug:%s",
              config->WebUrl, config->WorkflowsUrl, config->ConfigUrl, config->LocalizationUrl, config->Debug);
    return config;
}

} // namespace

extern "C" {

MerxaResult merxa_Init(MerxaInitParams params)
{
    MerxaStore_InitLogInfo();
    MERXA_LOG("merxa_Init", "Call Start.");
    if (params.major == 0 && params.minor == 0) {
        MERXA_LOG("merxa_Init", "Call End. version load error");
        return 6;
    }

    MerxaConfig* config = MerxaConfig_load(params);
    releaseConfig();
    if (!config) {
        MERXA_LOG("merxa_Init", "Call End. Load Merxa.ini Failed");
        return 2;
    }
    gConfig = config;
    const MerxaStoreResult storeResult = MerxaStore_Init(config);
    const MerxaResult result = storeResult == 0 ? 0 : storeResult == 5 ? 7 : -1;
    MERXA_LOG("merxa_Init", "Call End. Ret: MerxaResult return:%d", result);
    return result;
}

void merxa_InvokeProductReview(const void* unused)
{
    MERXA_LOG("merxa_InvokeProductReview", "Call.");
    MerxaStore_InvokeProductReviewPre(unused);
}

void merxa_Uninit(void)
{
    MERXA_LOG("merxa_Uninit", "Call.");
    MerxaStore_Uninit();
    releaseConfig();
}

} // extern "C"
