#include "Merxa.h"

#include "MerxaConfig.h"
#include "MerxaLogger.h"
#include "MerxaStore.h"

#include <iniparser/iniparser.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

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

MerxaConfig* MerxaConfig_load(const MerxaInitParams& params)
{
    MERXA_LOG("MerxaConfig_load", "Call Start.");
    dictionary* ini = params.iniPath ? iniparser_load(params.iniPath) : nullptr;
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
