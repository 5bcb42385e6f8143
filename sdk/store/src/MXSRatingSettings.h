// The rating prompt's remote settings and the rating dialog's sizes, fetched
// from the configured addresses, and the serial queue through which the web
// dialog's script bridge defers navigations.
//
// Thread: the requests and the update methods run on the main thread and
// block it until the request ends: the request time-out is a deadline for
// the whole answer, and a request still running then is cancelled. An answer
// larger than the loader's cap is refused. The queue is used from the
// bridge. One shared instance, never destroyed.
#pragma once

#include <QString>

#include <memory>

namespace cocoa {
class SerialQueue;
}

namespace merxa::store {

struct PendingFetch;

class MXSRatingSettings {
public:
    static MXSRatingSettings& sharedInstance();

    cocoa::SerialQueue& getQueueSerial();

    // Rating settings: "AppStoreID", "Ratings" > "InitialFeatureUsage" /
    // "RecurringFeatureUsage". The App Store id is cleared first. An answer
    // that is not such a document (an HTTP error, malformed JSON, a key of
    // the wrong type) sets both counts to 0; when no whole answer arrives
    // (no connection, none by the deadline, one too large) the counts keep
    // the values of the last good fetch (0 before any).
    void requestRatingsSettings(const QString& url);
    // Dialog sizes: all four are 0 unless a good document arrives.
    void requestRatingsDialogInfo(const QString& url);

    // "true" or "false" from the page, stored under "reviewdone" / "donotshow".
    void updateReviewdown(const QString& value);
    void updateDoNotShowPage(const QString& value);

    QString appStoreID() const { return m_appStoreID; }
    int initialFeatureUsage() const { return m_initialFeatureUsage; }
    int recurringFeatureUsage() const { return m_recurringFeatureUsage; }
    int ratingDialogWidth() const { return m_ratingDialogWidth; }
    int ratingDialogHeight() const { return m_ratingDialogHeight; }
    int ratingSurveyDialogWidth() const { return m_ratingSurveyDialogWidth; }
    int ratingSurveyDialogHeight() const { return m_ratingSurveyDialogHeight; }

private:
    MXSRatingSettings();

    int m_initialFeatureUsage = 0;
    int m_recurringFeatureUsage = 0;
    int m_ratingDialogWidth = 0;
    int m_ratingDialogHeight = 0;
    int m_ratingSurveyDialogWidth = 0;
    int m_ratingSurveyDialogHeight = 0;
    QString m_appStoreID;
    std::unique_ptr<cocoa::SerialQueue> m_queueSerial;
    std::shared_ptr<PendingFetch> m_ratingsSema;
    std::shared_ptr<PendingFetch> m_ratingDialogSema;
};

} // namespace merxa::store
