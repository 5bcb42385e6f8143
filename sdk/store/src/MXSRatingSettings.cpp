/*
 * Fetches the rating settings and the rating dialog sizes as JSON over HTTP, and stores flags set
 * by pages in the preferences. startFetch gives the loader a callback that fills a shared
 * PendingFetch and releases its semaphore. The caller then blocks in awaitObject until the answer
 * comes or the deadline passes. The shared instance keeps the last usable counts, App Store ID and
 * sizes. The testing hooks change the time-out and the loopback-only rule for requests started
 * after the call.
 */
#include "MXSRatingSettings.h"

#include "StoreLog.h"
#include "StoreState.h"
#include "StoreTesting.h"

#include <cocoa/dispatch.h>
#include <cocoa/httpfetch.h>
#include <cocoa/preferences.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <semaphore>

namespace merxa::store {

namespace {

// Read once when a request starts; a change made later does not affect requests already running.
std::atomic<int> requestTimeoutMs{30000};
std::atomic<bool> loopbackOnly{false};

} // namespace

// A request's outcome, filled on the loader thread and read by the waiting
// caller after the semaphore.
struct PendingFetch {
    // Starts at 0 and is released once, either by the loader's callback or at once by the loopback
    // refusal.
    std::binary_semaphore done{0};
    cocoa::HttpResponse response;
    cocoa::HttpFetch fetch;
    // The whole request, answer included, ends by then.
    std::chrono::steady_clock::time_point deadline;
};

namespace {

std::shared_ptr<PendingFetch> startFetch(const QString& address)
{
    // The callback captures this shared pointer by value, so the record outlives a caller that
    // gave up at the deadline.
    auto pending = std::make_shared<PendingFetch>();
    const int timeoutMs = requestTimeoutMs.load();
    pending->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const QUrl url(address);
    const QString host = url.host();
    // The refusal ends the request at once with errorText and no answer, so awaitObject reports
    // that text and answered stays false.
    const bool loopback = host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1") || host == QLatin1String("localhost");
    if (loopbackOnly.load() && !loopback) {
        pending->response.errorText = QStringLiteral("not a loopback address");
        pending->done.release();
        return pending;
    }
    pending->fetch = cocoa::fetchUrl(url, timeoutMs, [pending](const cocoa::HttpResponse& response) {
        pending->response = response;
        pending->done.release();
    });
    return pending;
}

// Waits for the request until its deadline, which the loader keeps too; a
// request still running then is cancelled, so nothing of it goes on.
// *answered tells whether the server answered at all.
std::optional<QJsonObject> awaitObject(PendingFetch& pending, QString* why, bool* answered = nullptr)
{
    if (answered)
        *answered = false;
    // The deadline was fixed when the request started, so any time spent before waiting counts
    // against it.
    if (!pending.done.try_acquire_until(pending.deadline)) {
        pending.fetch.cancel();
        *why = QStringLiteral("no whole answer within %1 ms").arg(requestTimeoutMs.load());
        return std::nullopt;
    }
    const cocoa::HttpResponse& response = pending.response;
    // A reply that was bad can then be told apart from no reply at all (time-out, failed
    // connection or loopback refusal).
    if (answered)
        *answered = response.answered();
    if (!response.succeeded()) {
        *why = response.answered() ? QStringLiteral("HTTP status %1").arg(response.statusCode) : response.errorText;
        return std::nullopt;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
    // A valid JSON array is rejected as well as a parse failure; for an array the parse error text
    // reports no error.
    if (!document.isObject()) {
        *why = QStringLiteral("not a JSON object (%1)").arg(error.errorString());
        return std::nullopt;
    }
    return document.object();
}

// An integer as a JSON number or numeric text; absent gives 0; anything else
// (or out of int range) is not a usable value.
std::optional<int> integerOf(const QJsonValue& value)
{
    // A settings document that leaves out a count therefore reads it as 0.
    if (value.isUndefined() || value.isNull())
        return 0;
    double number = 0;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        // Accepts " 12 " and "1e3" (1000); a fraction is later truncated, so 12.5 gives 12.
        number = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The test is written negated so that a NaN, which fails both comparisons, is rejected too;
    // 3e9 is out of range.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(number);
}

void storeFlag(const char* key, const QString& value)
{
    // Only the exact text "true" stores true; "True" or "1" stores false.
    cocoa::Preferences().setValue(QLatin1String(key), value == QLatin1String("true"));
}

} // namespace

namespace testing {

void setRequestTimeoutMs(int ms)
{
    requestTimeoutMs.store(ms);
}

void setLoopbackOnly(bool on)
{
    loopbackOnly.store(on);
}

} // namespace testing

MXSRatingSettings& MXSRatingSettings::sharedInstance()
{
    // Built on first use, thread-safely as a function-local static, and never destroyed, so the
    // queue reference from getQueueSerial stays valid.
    static MXSRatingSettings* const shared = new MXSRatingSettings;
    return *shared;
}

MXSRatingSettings::MXSRatingSettings()
    : m_queueSerial(std::make_unique<cocoa::SerialQueue>(QStringLiteral("QUEUE_SERIAL")))
{
}

cocoa::SerialQueue& MXSRatingSettings::getQueueSerial()
{
    return *m_queueSerial;
}

void MXSRatingSettings::requestRatingsSettings(const QString& url)
{
    m_ratingsSema = startFetch(url);
    // The ID is cleared before the wait, so every failed fetch leaves no App Store ID.
    m_appStoreID.clear();
    QString why;
    bool answered = false;
    const std::optional<QJsonObject> document = awaitObject(*m_ratingsSema, &why, &answered);
    if (document) {
        const QJsonValue id = document->value(QStringLiteral("AppStoreID"));
        const QJsonValue ratings = document->value(QStringLiteral("Ratings"));
        // An absent "Ratings" gives an empty object, so both counts read 0 and are accepted.
        const QJsonObject counts = ratings.toObject();
        const std::optional<int> initial = integerOf(counts.value(QStringLiteral("InitialFeatureUsage")));
        const std::optional<int> recurring = integerOf(counts.value(QStringLiteral("RecurringFeatureUsage")));
        // The checks run in order, and only the first failure is given as the reason; an absent ID
        // is taken as empty text.
        if (!(id.isUndefined() || id.isString()))
            why = QStringLiteral("\"AppStoreID\" is not text");
        else if (!(ratings.isUndefined() || ratings.isObject()))
            why = QStringLiteral("\"Ratings\" is not an object");
        else if (!initial || !recurring)
            why = QStringLiteral("a usage count is not an integer");
        // When no document came back, why already holds awaitObject's reason and this is skipped.
        if (why.isEmpty()) {
            m_appStoreID = id.toString();
            m_initialFeatureUsage = *initial;
            m_recurringFeatureUsage = *recurring;
            return;
        }
    }
    // The service answered, but not with usable settings: it is broken, and
    // no prompt shows until it mends (0 and 0 are never due). Without an
    // answer at all the counts of the last good fetch stay.
    if (answered)
        m_initialFeatureUsage = m_recurringFeatureUsage = 0;
    MXS_LOG("-[MXSRatingSettings requestRatingsSettings:]", "ERROR: rating settings from %s not used: %s%s",
            url.toUtf8().constData(), why.toUtf8().constData(),
            answered ? "; no prompt until they are" : "; the last counts stay");
}

void MXSRatingSettings::requestRatingsDialogInfo(const QString& url)
{
    m_ratingDialogSema = startFetch(url);
    // All four sizes are zeroed before the wait, so any failure leaves them at 0, with or without
    // an answer, unlike the usage counts.
    m_ratingDialogWidth = m_ratingDialogHeight = m_ratingSurveyDialogWidth = m_ratingSurveyDialogHeight = 0;
    QString why;
    const std::optional<QJsonObject> document = awaitObject(*m_ratingDialogSema, &why);
    if (document) {
        const std::optional<int> width = integerOf(document->value(QStringLiteral("RatingMacDialogWidth")));
        const std::optional<int> height = integerOf(document->value(QStringLiteral("RatingMacDialogHeight")));
        const std::optional<int> surveyWidth = integerOf(document->value(QStringLiteral("RatingMacDialogSurveyWidth")));
        const std::optional<int> surveyHeight = integerOf(document->value(QStringLiteral("RatingMacDialogSurveyHeight")));
        // One bad size, such as "wide", discards all four; missing keys read as 0 and are
        // accepted.
        if (width && height && surveyWidth && surveyHeight) {
            m_ratingDialogWidth = *width;
            m_ratingDialogHeight = *height;
            m_ratingSurveyDialogWidth = *surveyWidth;
            m_ratingSurveyDialogHeight = *surveyHeight;
            return;
        }
        why = QStringLiteral("a size is not an integer");
    }
    MXS_LOG("-[MXSRatingSettings requestRatingsDialogInfo:]", "ERROR: dialog sizes from %s not used: %s",
            url.toUtf8().constData(), why.toUtf8().constData());
}

void MXSRatingSettings::updateReviewdown(const QString& value)
{
    MXS_LOG("-[MXSRatingSettings updateReviewdown:]", "API Call. Args: reviewdown:%s", value.toUtf8().constData());
    storeFlag(kMerxaReviewDone, value);
}

void MXSRatingSettings::updateDoNotShowPage(const QString& value)
{
    MXS_LOG("-[MXSRatingSettings updateDoNotShowPage:]", "API Call. Args: doNotShow:%s", value.toUtf8().constData());
    storeFlag(kMerxaDoNotShow, value);
}

} // namespace merxa::store
