// The script bridge's functions: what a page may ask of the dialog through
// window.webkit.messageHandlers.JSBridge. Stateless; each function acts on
// the dialog the message came to.
//
// Thread: main thread.
#pragma once

#include <QString>
#include <QVariant>

namespace merxa::store {

class MXSWebController;

class MXSJavascriptBridge {
public:
    MXSJavascriptBridge() = delete;

    // Runs the function called name (exact, case-sensitive match) with the
    // message's parameters; false when no function has that name.
    static bool perform(MXSWebController& dialog, const QString& name, const QVariantMap& parameters);

    static void CloseWindow(MXSWebController& dialog);
    static void NavigateToPage(MXSWebController& dialog, const QVariantMap& parameters);
    static void NavigateToPageForRating(MXSWebController& dialog, const QVariantMap& parameters);
    static void WindowSize(MXSWebController& dialog, const QVariantMap& parameters);
    static void OpenAppStoreRating(MXSWebController& dialog);
    static void ShowSurveyPage(MXSWebController& dialog, const QVariantMap& parameters);
    static void UpdateDoNotShow(MXSWebController& dialog, const QVariantMap& parameters);

    // Lenient readers of page values: a number, a boolean or a numeric
    // string gives its value; anything else (a missing value too) 0 or false.
    static int intValue(const QVariant& value);
    static bool boolValue(const QVariant& value);
};

} // namespace merxa::store
