// A small host of the SDK: one scenario per process, as the host application
// would call it, with a scripted web dialog and requests kept on loopback.
//
//   merxa_facade_probe <scenario> <ini path or -> <language> <major> <minor> [uses]
//
// Requests time out after 3 s, or MERXA_PROBE_TIMEOUT_MS.
#include "Merxa.h"
#include "MerxaStore.h"

#include "StoreTesting.h"
#include "fakewebdialog.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("merxa-facade-probe"));
    merxa::store::testing::setLoopbackOnly(true);
    const int timeoutMs = qEnvironmentVariableIntValue("MERXA_PROBE_TIMEOUT_MS");
    merxa::store::testing::setRequestTimeoutMs(timeoutMs > 0 ? timeoutMs : 3000);
    auto dialog = std::make_shared<merxa::store::FakeWebDialog>();
    merxa::store::installWebDialog(dialog);

    const std::string scenario = argv[1];
    MerxaInitParams params {};
    std::memcpy(params.language, argv[3], 2);
    params.iniPath = std::strcmp(argv[2], "-") == 0 ? nullptr : argv[2];
    params.major = static_cast<uint16_t>(std::atoi(argv[4]));
    params.minor = static_cast<uint16_t>(std::atoi(argv[5]));
    const int uses = argc > 6 ? std::atoi(argv[6]) : 0;

    if (scenario == "init") {
        std::printf("result %d\n", merxa_Init(params));
        merxa_Uninit();
    } else if (scenario == "language") {
        std::printf("result %d\n", merxa_Init(params));
        std::printf("page %d\n", MerxaStore_ShowPage(nullptr, "x"));
        std::printf("loaded %s\n", qPrintable(dialog->loads.join(QLatin1Char(' '))));
        merxa_Uninit();
    } else if (scenario == "twice") {
        std::printf("first %d\n", merxa_Init(params));
        MerxaInitParams missing = params;
        missing.iniPath = "/nonexistent/Merxa.ini";
        std::printf("second %d\n", merxa_Init(missing));
        std::printf("page %d\n", MerxaStore_ShowPage(nullptr, "x"));
        merxa_Uninit();
        merxa_Uninit();
    } else if (scenario == "uses") {
        std::printf("result %d\n", merxa_Init(params));
        for (int i = 0; i < uses; ++i)
            merxa_InvokeProductReview(nullptr);
        std::printf("shown %d\n", dialog->modalRuns);
        merxa_Uninit();
    } else if (scenario == "review-before-init") {
        merxa_InvokeProductReview(nullptr);
        std::printf("shown %d\n", dialog->modalRuns);
    } else {
        return 2;
    }
    return 0;
}
