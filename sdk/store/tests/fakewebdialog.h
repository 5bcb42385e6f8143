// A scripted stand-in for the SDK's web dialog: records what the store asks
// of it and ends each modal run with the code the test chose, after running
// what the test's "page" does (bridge calls such as UpdateDoNotShow).
#pragma once

#include "WebDialog.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace merxa::store {

class FakeWebDialog : public WebDialog {
public:
    void setStrRootUrl(const QString& url) override { rootUrl = url; }
    void setStrDebug(const QString& value) override { debug = value; }
    void setStrWorkflowsUrl(const QString& url) override { workflowsUrl = url; }
    void setRatingDlgWidth(int value) override { sizes[0] = value; }
    void setRatingDlgHeight(int value) override { sizes[1] = value; }
    void setRatingSurveyDlgWidth(int value) override { sizes[2] = value; }
    void setRatingSurveyDlgHeight(int value) override { sizes[3] = value; }
    void navigateToPage(const QString& path) override { loads << QStringLiteral("page:") + path; }
    void NavigateToPageForRating(const QString& path) override { loads << QStringLiteral("rating:") + path; }

    long runModal() override
    {
        ++modalRuns;
        if (!pageActions.empty()) {
            std::function<long()> action = std::move(pageActions.front());
            pageActions.pop_front();
            return action();
        }
        return closeCode;
    }

    QString rootUrl, debug, workflowsUrl;
    int sizes[4] = {-1, -1, -1, -1};
    QStringList loads;
    int modalRuns = 0;
    long closeCode = 0;                          // the page's CloseWindow
    std::deque<std::function<long()>> pageActions; // one per run, then closeCode
};

} // namespace merxa::store
