/*
 * Turns messages from a page's script bridge into actions on the dialog and on the rating
 * settings. perform picks one handler by name. The navigation handlers take the "url" parameter as
 * text and defer the navigation, and the rating variant passes true. WindowSize and
 * UpdateDoNotShow read page values through intValue and boolValue, which turn anything unusable
 * into 0 or false instead of failing. OpenAppStoreRating asks for a review and records in the
 * preferences that the review is done.
 */
#include "MXSJavascriptBridge.h"

#include "MXSRatingSettings.h"
#include "MXSWebController.h"
#include "MerxaStore.h"

#include <cmath>
#include <limits>

namespace merxa::store {

namespace {

// The "url" parameter: a page path, or nothing when missing or not text.
bool pagePath(const QVariantMap& parameters, QString* path)
{
    // A number, a missing key or any other non-text value gives false, so the handler does
    // nothing; an empty string still counts as a path.
    const QVariant url = parameters.value(QStringLiteral("url"));
    if (url.typeId() != QMetaType::QString)
        return false;
    *path = url.toString();
    return true;
}

// Leading digits of text after blanks and a sign, as a page's "12px" or
// " 42" would be read; 0 without any.
long long leadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    // A lone sign with no digits gives 0, since negating 0 is still 0.
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    long long value = 0;
    // Example: " -12px" skips the blank, takes the minus, reads 1 and 2, and stops at 'p', giving
    // -12.
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Stopping once past int range keeps long long from overflowing on long digit runs;
        // "99999999999" stops at 9999999999, and clampToInt later caps it.
        if (value > std::numeric_limits<int>::max())
            break;
    }
    return negative ? -value : value;
}

// NaN gives 0, values at or beyond the int limits saturate, and the rest truncate toward zero:
// 12.9 gives 12, -12.9 gives -12.
int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

bool MXSJavascriptBridge::perform(MXSWebController& dialog, const QString& name, const QVariantMap& parameters)
{
    // Names must match exactly; an unknown name returns false and nothing runs.
    if (name == QLatin1String("CloseWindow"))
        CloseWindow(dialog);
    else if (name == QLatin1String("NavigateToPage"))
        NavigateToPage(dialog, parameters);
    else if (name == QLatin1String("NavigateToPageForRating"))
        NavigateToPageForRating(dialog, parameters);
    else if (name == QLatin1String("WindowSize"))
        WindowSize(dialog, parameters);
    else if (name == QLatin1String("OpenAppStoreRating"))
        OpenAppStoreRating(dialog);
    else if (name == QLatin1String("ShowSurveyPage"))
        ShowSurveyPage(dialog, parameters);
    else if (name == QLatin1String("UpdateDoNotShow"))
        UpdateDoNotShow(dialog, parameters);
    else
        return false;
    return true;
}

void MXSJavascriptBridge::CloseWindow(MXSWebController& dialog)
{
    dialog.closeWindowWithCode(MXSWebController::kCodeClosed, true);
}

void MXSJavascriptBridge::NavigateToPage(MXSWebController& dialog, const QVariantMap& parameters)
{
    QString path;
    if (pagePath(parameters, &path))
        dialog.deferNavigation(path, false);
}

void MXSJavascriptBridge::NavigateToPageForRating(MXSWebController& dialog, const QVariantMap& parameters)
{
    QString path;
    if (pagePath(parameters, &path))
        dialog.deferNavigation(path, true);
}

void MXSJavascriptBridge::WindowSize(MXSWebController& dialog, const QVariantMap& parameters)
{
    // A missing size reads as 0, and "800px" reads as 800.
    dialog.setWebViewSize(intValue(parameters.value(QStringLiteral("width"))),
                          intValue(parameters.value(QStringLiteral("height"))));
}

void MXSJavascriptBridge::OpenAppStoreRating(MXSWebController&)
{
    // The review is asked for first, then the done flag is stored as the boolean true under
    // kMerxaReviewDone.
    MerxaStore_InvokeProductReview();
    MXSRatingSettings::sharedInstance().updateReviewdown(QStringLiteral("true"));
}

void MXSJavascriptBridge::ShowSurveyPage(MXSWebController& dialog, const QVariantMap& parameters)
{
    // The survey's size follows from its path.
    NavigateToPageForRating(dialog, parameters);
}

void MXSJavascriptBridge::UpdateDoNotShow(MXSWebController&, const QVariantMap& parameters)
{
    // A missing value reads as false, so the stored flag is then cleared rather than left as it
    // was.
    const bool doNotShow = boolValue(parameters.value(QStringLiteral("isDoNotShow")));
    MXSRatingSettings::sharedInstance().updateDoNotShowPage(doNotShow ? QStringLiteral("true")
                                                                      : QStringLiteral("false"));
}

int MXSJavascriptBridge::intValue(const QVariant& value)
{
    // Numbers go through double and the clamp: 3.7 gives 3 and 1e12 gives INT_MAX. Null, lists and
    // maps give 0.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return clampToInt(value.toDouble());
    case QMetaType::QString:
        return clampToInt(static_cast<double>(leadingInteger(value.toString())));
    default:
        return 0;
    }
}

bool MXSJavascriptBridge::boolValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        // "true", "yes", "1", as a text's boolean value reads them.
        const QString text = value.toString().trimmed();
        // Text made only of blanks trims to empty and reads as false.
        if (text.isEmpty())
            return false;
        const QChar first = text.at(0).toLower();
        // Any word starting with t or y in either case counts, so "True", "Yes" and "tomato" are
        // true. "false" and "No" fall through to the integer reading, which gives 0.
        if (first == u't' || first == u'y')
            return true;
        // "2" and "-1" read as true, and "0" reads as false.
        return leadingInteger(text) != 0;
    }
    default:
        return false;
    }
}

} // namespace merxa::store
