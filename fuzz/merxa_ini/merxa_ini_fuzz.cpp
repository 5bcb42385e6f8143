// Merxa.ini as the host hands it to merxa_Init: the input is written to a
// file in a temporary folder and the SDK started and stopped on it. The store
// library is replaced here by a stand-in that checks the record it is lent:
// every text slot ends within its size.
#include "Merxa.h"
#include "MerxaStore.h"

#include <iniparser/iniparser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

} // namespace

extern "C" {

void MerxaStore_InitLogInfo(void) {}

MerxaStoreResult MerxaStore_Init(MerxaConfig* config)
{
    checkSlot(config->language, sizeof config->language);
    for (const char* slot : {config->WebUrl, config->WorkflowsUrl, config->ConfigUrl, config->LocalizationUrl, config->Debug})
        checkSlot(slot, MERXA_CONFIG_TEXT_SIZE);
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
    FILE* file = std::fopen(iniPath.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    MerxaInitParams params {};
    std::memcpy(params.language, "en", 2);
    params.iniPath = iniPath.c_str();
    params.major = 23;
    params.minor = 1;
    merxa_Init(params);
    merxa_Uninit();
    return 0;
}

} // extern "C"
