/*
 * C entry points of the store. MerxaStore_Init keeps the caller's configuration record and gives
 * the web dialog its roots and debug text. It also fetches the rating-dialog sizes and passes them
 * on, then counts the launch. The show functions build pageName/language.html, navigate the dialog
 * and map its modal run code to a result. Without a prior Init every show returns -1; Uninit
 * forgets the configuration and cancels pending review steps.
 */
#include "MerxaStore.h"

#include "MXSRatingSettings.h"
#include "StoreLog.h"
#include "StoreState.h"
#include "WebDialog.h"

#include <cocoa/preferences.h>

#include <QDateTime>

namespace merxa::store {

// The record is borrowed, not copied: the one passed to Init must stay valid until Uninit.
MerxaConfig* gConfig = nullptr;

namespace {

QString textOf(const char* slot)
{
    return QString::fromUtf8(slot);
}

// One read-change-write, so launches of several processes at once all count.
void MerxaStore_RecordStartInfo()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString total = QLatin1String(kMerxaTotalLaunchCount);
    cocoa::Preferences().update([&](QVariantMap& defaults) {
        // Only the first launch sets the first and last launch dates, both to this launch's time;
        // later launches only add to the count.
        if (defaults.contains(total)) {
            defaults.insert(total, defaults.value(total).toLongLong() + 1);
        } else {
            defaults.insert(total, qlonglong(1));
            defaults.insert(QLatin1String(kMerxaFirstLaunchDate), now);
            defaults.insert(QLatin1String(kMerxaLastLaunchDate), now);
        }
    });
}

MerxaStoreResult resultOfModalRun(long code)
{
    // A code of 1 maps to 0, 0 (closed) maps to 1, -1001 (failed) maps to 2, and any other code to
    // -1.
    switch (code) {
    case 1: return 0;
    case 0: return 1;
    case -1001: return 2;
    default: return -1;
    }
}

// The twins ShowPage and ShowRatingPage: they differ in the root the dialog
// uses and in their log name.
MerxaStoreResult showPage(const char* function, const char* pageName, bool rating)
{
    // A null page name counts as empty; with language en that gives the path /en.html.
    const char* name = pageName ? pageName : "";
    MXS_LOG(function, "Call Start. Args: pageName:%s", name);
    MerxaStoreResult result = -1;
    WebDialog* dialog = webDialog();
    if (!gConfig) {
        // nothing to show without a configuration
    } else if (!dialog) {
        MXS_LOG(function, "ERROR: no web dialog in this build");
    } else {
        const QString path = QString::fromUtf8(name) + QLatin1Char('/') + textOf(gConfig->language) + QStringLiteral(".html");
        if (rating)
            dialog->NavigateToPageForRating(path);
        else
            dialog->navigateToPage(path);
        // Blocks until the page closes the dialog, the load fails or the user closes the window.
        result = resultOfModalRun(dialog->runModal());
    }
    MXS_LOG(function, "Call End. Ret: MerxaStoreResult return:%d", result);
    return result;
}

} // namespace

} // namespace merxa::store

using namespace merxa::store;

extern "C" {

void MerxaStore_InitLogInfo(void)
{
    InitializeLogger(nullptr);
    MXS_LOG("MerxaStore_InitLogInfo", "InitLogInfo");
}

MerxaStoreResult MerxaStore_Init(MerxaConfig* config)
{
    MXS_LOG("MerxaStore_Init", "Call Start.");
    if (!config) {
        MXS_LOG("MerxaStore_Init", "Call End. No configuration record.");
        return -1;
    }
    gConfig = config;

    WebDialog* dialog = webDialog();
    if (dialog) {
        dialog->setStrRootUrl(textOf(config->WebUrl));
        dialog->setStrDebug(textOf(config->Debug));
        dialog->setStrWorkflowsUrl(textOf(config->WorkflowsUrl));
    }

    MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
    // Blocks until the fetch ends. The sizes read right after are copied once, and zeros make the
    // dialog use its built-in sizes.
    settings.requestRatingsDialogInfo(textOf(config->LocalizationUrl));
    if (dialog) {
        dialog->setRatingDlgWidth(settings.ratingDialogWidth());
        dialog->setRatingDlgHeight(settings.ratingDialogHeight());
        dialog->setRatingSurveyDlgWidth(settings.ratingSurveyDialogWidth());
        dialog->setRatingSurveyDlgHeight(settings.ratingSurveyDialogHeight());
    }

    MerxaStore_RecordStartInfo();
    MXS_LOG("MerxaStore_Init", "Call End.");
    return 0;
}

MerxaStoreResult MerxaStore_ShowPage(const void* /*unused*/, const char* pageName)
{
    return showPage("MerxaStore_ShowPage", pageName, false);
}

MerxaStoreResult MerxaStore_ShowRatingPage(const void* /*unused*/, const char* pageName)
{
    return showPage("MerxaStore_ShowRatingPage", pageName, true);
}

void MerxaStore_Uninit(void)
{
    gConfig = nullptr;
    // Deleting the object that the timers hang on stops any review steps still waiting.
    cancelReviewRequests();
}

} // extern "C"
