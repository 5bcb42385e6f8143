// Merxa.ini as the host hands it to merxa_Init: the input is written to a
// file in a temporary folder and the SDK started and stopped on it. The store
// library is replaced here by a stand-in that checks the record it is lent:
// every text slot ends within its size.
//
// Each input runs a second time behind a value too long to read that goes on
// over a continuation line. That value is dropped whole, so it may change
// nothing: the same result and, when the SDK starts, the same record.
#include "Merxa.h"
#include "MerxaStore.h"

#include <iniparser/iniparser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::string folder;
std::string iniPath;

void removeFolder()
{
    ::unlink(iniPath.c_str());
    ::rmdir(folder.c_str());
}

// iniparser's complaints about each malformed input would drown the output.
int quiet(const char*, ...)
{
    return 0;
}

void checkSlot(const char* slot, std::size_t size)
{
    if (!std::memchr(slot, '\0', size))
        std::abort();
}

// The record the stand-in was last lent.
std::optional<MerxaConfig> lent;

// Its own section, so that keys before the input's first section stay
// outside Global as they were; its continuation line alone would fail the
// whole file.
const std::string overlongContinuedValue =
    "[fuzz-prefix]\nDebug = " + std::string(1100, 'x') + " \\\nthe rest of the value\n";

bool sameRecord(const MerxaConfig& a, const MerxaConfig& b)
{
    return std::strcmp(a.language, b.language) == 0 && std::strcmp(a.WebUrl, b.WebUrl) == 0
        && std::strcmp(a.WorkflowsUrl, b.WorkflowsUrl) == 0 && std::strcmp(a.ConfigUrl, b.ConfigUrl) == 0
        && std::strcmp(a.LocalizationUrl, b.LocalizationUrl) == 0 && std::strcmp(a.Debug, b.Debug) == 0
        && a.major == b.major && a.minor == b.minor;
}

std::optional<MerxaConfig> startAndStop(const std::string& contents, MerxaResult* result)
{
    FILE* file = std::fopen(iniPath.c_str(), "wb");
    if (!file)
        std::abort();
    if (!contents.empty())
        std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    MerxaInitParams params {};
    std::memcpy(params.language, "en", 2);
    params.iniPath = iniPath.c_str();
    params.major = 23;
    params.minor = 1;
    lent.reset();
    *result = merxa_Init(params);
    std::optional<MerxaConfig> record = lent;
    merxa_Uninit();
    return record;
}

} // namespace

extern "C" {

void MerxaStore_InitLogInfo(void) {}

MerxaStoreResult MerxaStore_Init(MerxaConfig* config)
{
    checkSlot(config->language, sizeof config->language);
    for (const char* slot : {config->WebUrl, config->WorkflowsUrl, config->ConfigUrl, config->LocalizationUrl, config->Debug})
        checkSlot(slot, MERXA_CONFIG_TEXT_SIZE);
    lent = *config;
    return 0;
}

void MerxaStore_InvokeProductReviewPre(const void*) {}

void MerxaStore_Uninit(void) {}

int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/merxa-ini-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    folder = pattern;
    iniPath = folder + "/Merxa.ini";
    std::atexit(removeFolder);
    iniparser_set_error_callback(quiet);
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    MerxaResult plain = 0;
    MerxaResult behind = 0;
    const std::optional<MerxaConfig> record = startAndStop(input, &plain);
    const std::optional<MerxaConfig> recordBehind = startAndStop(overlongContinuedValue + input, &behind);
    if (plain != behind || record.has_value() != recordBehind.has_value())
        std::abort();
    if (record && !sameRecord(*record, *recordBehind))
        std::abort();
    return 0;
}

} // extern "C"
