// A host without widgets (a QCoreApplication only) asks for a page: the
// dialog cannot be shown, and the page function must say so instead of
// crashing or waiting forever. Prints the page function's result.
#include "MerxaStore.h"
#include "StoreTesting.h"

#include <cocoa/preferences.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir prefs;
    cocoa::Preferences::setFolder(prefs.path());
    merxa::store::testing::setLoopbackOnly(true);
    MerxaConfig config{};
    std::strcpy(config.language, "en");
    std::strcpy(config.WorkflowsUrl, "http://127.0.0.1:9/reviews");
    config.major = 1;
    MerxaStore_Init(&config);
    std::printf("%d\n", MerxaStore_ShowRatingPage(nullptr, "intro"));
    MerxaStore_Uninit();
    return 0;
}
