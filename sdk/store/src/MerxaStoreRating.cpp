#include "MerxaStore.h"

#include "MXSRatingSettings.h"
#include "StoreLog.h"
#include "StoreState.h"

#include <cocoa/dispatch.h>
#include <cocoa/preferences.h>
#include <cocoa/workspace.h>

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace merxa::store {

namespace {

constexpr int kReviewDelayMs = 2000;
constexpr int kReviewFollowUpDelayMs = 1000;

bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isDue(qint64 n, qint64 initial, qint64 recurring)
{
    if (n < initial)
        return n + 1 == initial;
    return recurring != 0 && (n + 1 - initial) % recurring == 0;
}

// When the host's review window is on screen a second after the request,
// the user saw it: remember when.
void recordReviewIfShown()
{
    if (cocoa::ReviewRequest::instance()->isWindowShown())
        cocoa::Preferences().setValue(QLatin1String(kMerxaLastReviewsDate), QDateTime::currentDateTimeUtc());
}

void requestReviewNow()
{
    const QString appStoreID = MXSRatingSettings::sharedInstance().appStoreID();
    // Only a numeric id goes into the App Store address; anything else could
    // change what the address opens.
    if (allDigits(appStoreID)) {
        MXS_LOG("MerxaStore_InvokeProductReview_block_invoke", "API Call: Show Rating in Apple Store");
        cocoa::openUrl(QUrl(QStringLiteral("itms-apps://apps.apple.com/app/id%1?action=write-review").arg(appStoreID)));
    } else {
        MXS_LOG("MerxaStore_InvokeProductReview_block_invoke", "API Call: SKStoreReviewController requestReview");
        cocoa::ReviewRequest::instance()->request();
    }
    cocoa::postToMainThreadAfter(kReviewFollowUpDelayMs, recordReviewIfShown);
}

} // namespace

} // namespace merxa::store

using namespace merxa::store;

extern "C" {

void MerxaStore_InvokeProductReviewPre(const void* /*unused*/)
{
    if (!gConfig)
        return;
    cocoa::Preferences defaults;
    const QString version = QStringLiteral("%1.%2").arg(gConfig->major).arg(gConfig->minor);
    const QString versionKey = QLatin1String(kMerxaVersion);
    const QString counterKey = QLatin1String(kMerxaUsageCounter);
    if (!defaults.contains(versionKey) || defaults.value(versionKey).toString() != version) {
        defaults.setValue(versionKey, version);
        defaults.setValue(counterKey, qlonglong(0));
        defaults.setValue(QLatin1String(kMerxaDoNotShow), false);
        defaults.setValue(QLatin1String(kMerxaReviewDone), false);
    }
    if (defaults.boolValue(QLatin1String(kMerxaReviewDone)) || defaults.boolValue(QLatin1String(kMerxaDoNotShow)))
        return;

    // Bounded so the schedule's arithmetic cannot overflow on a damaged value.
    const qint64 n = std::clamp<qint64>(defaults.integerValue(counterKey), std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max());
    defaults.setValue(counterKey, qlonglong(n + 1));

    MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
    settings.requestRatingsSettings(QString::fromUtf8(gConfig->ConfigUrl));
    if (isDue(n, settings.initialFeatureUsage(), settings.recurringFeatureUsage()))
        MerxaStore_ShowRatingPage(nullptr, "intro");
}

void MerxaStore_InvokeProductReview(void)
{
    cocoa::postToMainThreadAfter(kReviewDelayMs, requestReviewNow);
}

} // extern "C"
