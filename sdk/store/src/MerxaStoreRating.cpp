#include "MerxaStore.h"

#include "MXSRatingSettings.h"
#include "StoreLog.h"
#include "StoreState.h"

#include <cocoa/preferences.h>
#include <cocoa/workspace.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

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

// The delayed review steps hang off this object, so that deleting it stops
// their timers. Main thread only.
QObject* reviewTimers = nullptr;

void runLater(int delayMs, void (*step)())
{
    if (!QCoreApplication::instance())
        return;
    if (!reviewTimers)
        reviewTimers = new QObject;
    QTimer::singleShot(delayMs, reviewTimers, step);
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
    runLater(kReviewFollowUpDelayMs, recordReviewIfShown);
}

} // namespace

void cancelReviewRequests()
{
    delete reviewTimers;
    reviewTimers = nullptr;
}

} // namespace merxa::store

using namespace merxa::store;

extern "C" {

void MerxaStore_InvokeProductReviewPre(const void* /*unused*/)
{
    if (!gConfig)
        return;
    const QString version = QStringLiteral("%1.%2").arg(gConfig->major).arg(gConfig->minor);
    const QString versionKey = QLatin1String(kMerxaVersion);
    const QString counterKey = QLatin1String(kMerxaUsageCounter);
    const QString doNotShowKey = QLatin1String(kMerxaDoNotShow);
    const QString reviewDoneKey = QLatin1String(kMerxaReviewDone);
    // Counted in one read-change-write: uses in several processes all count.
    std::optional<qint64> counted;
    const bool stored = cocoa::Preferences().update([&](QVariantMap& defaults) {
        if (!defaults.contains(versionKey) || defaults.value(versionKey).toString() != version) {
            defaults.insert(versionKey, version);
            defaults.insert(counterKey, qlonglong(0));
            defaults.insert(doNotShowKey, false);
            defaults.insert(reviewDoneKey, false);
        }
        if (defaults.value(reviewDoneKey).toBool() || defaults.value(doNotShowKey).toBool())
            return;
        // Bounded so the schedule's arithmetic cannot overflow on a damaged value.
        const qint64 n = std::clamp<qint64>(defaults.value(counterKey).toLongLong(), std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max());
        defaults.insert(counterKey, qlonglong(n + 1));
        counted = n;
    });
    // A use that could not be stored is not counted, and so prompts nothing.
    if (!stored || !counted)
        return;

    MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
    settings.requestRatingsSettings(QString::fromUtf8(gConfig->ConfigUrl));
    if (isDue(*counted, settings.initialFeatureUsage(), settings.recurringFeatureUsage()))
        MerxaStore_ShowRatingPage(nullptr, "intro");
}

void MerxaStore_InvokeProductReview(void)
{
    runLater(kReviewDelayMs, requestReviewNow);
}

} // extern "C"
