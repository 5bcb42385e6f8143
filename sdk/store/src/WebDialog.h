// What the store library asks of its web dialog (MXSWebController): page
// roots and sizes, navigation to a page path, and the modal run.
//
// Thread: main thread. The store holds one dialog for the process, created
// on first use by createDefaultWebDialog() unless one was installed.
#pragma once

#include <QString>

#include <memory>

namespace merxa::store {

class WebDialog {
public:
    virtual ~WebDialog() = default;

    virtual void setStrRootUrl(const QString& url) = 0;       // root of navigateToPage
    virtual void setStrDebug(const QString& debug) = 0;       // "?debug=" parameter when not empty
    virtual void setStrWorkflowsUrl(const QString& url) = 0;  // root of NavigateToPageForRating
    virtual void setRatingDlgWidth(int width) = 0;            // 0: the dialog's default
    virtual void setRatingDlgHeight(int height) = 0;
    virtual void setRatingSurveyDlgWidth(int width) = 0;
    virtual void setRatingSurveyDlgHeight(int height) = 0;

    // Load "<root>/<pagePath>" at the page's size.
    virtual void navigateToPage(const QString& pagePath) = 0;
    virtual void NavigateToPageForRating(const QString& pagePath) = 0;

    // Show the dialog and run it modally until the page or a failure stops
    // it: 0 when the page closed it, -1001 when a navigation failed.
    virtual long runModal() = 0;
};

// The process's dialog: the installed one, else the default, else null when
// this build has none.
WebDialog* webDialog();

// Replaces the process's dialog (tests install a scripted one).
void installWebDialog(std::shared_ptr<WebDialog> dialog);

// The build's own dialog; null when it has none.
std::shared_ptr<WebDialog> createDefaultWebDialog();

} // namespace merxa::store
