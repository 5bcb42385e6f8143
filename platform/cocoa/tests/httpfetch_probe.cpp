// An application that ends while a fetch's completion, on the loader thread,
// goes on fetching or cancelling, as a completion that retries would.
//
//   httpfetch_probe retry    the completion asks for new fetches
//   httpfetch_probe cancel   the completion cancels fetches asked for earlier
//
// Prints "ended" and exits 0 once the application is gone; a loader that
// waits for itself never gets there.
#include "cocoa/httpfetch.h"

#include "localhttpserver.h"
#include "waituntil.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "retry") != 0 && std::strcmp(argv[1], "cancel") != 0)) {
        std::fprintf(stderr, "usage: %s retry|cancel\n", argv[0]);
        return 2;
    }
    const bool retry = std::strcmp(argv[1], "retry") == 0;
    std::atomic<bool> inCompletion {false};
    std::atomic<bool> ending {false};
    std::atomic<int> calls {0};
    // Outlive the application: the completion uses them while it ends.
    QUrl refused;
    std::vector<cocoa::HttpFetch> earlier;
    {
        int qargc = 1;
        QCoreApplication app(qargc, argv);
        refused = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::LocalHttpServer::refusedPort()));
        if (!retry) {
            for (int i = 0; i < 3000; ++i)
                earlier.push_back(cocoa::fetchUrl(refused, 20000, [](const cocoa::HttpResponse&) {}));
        }
        cocoa::fetchUrl(refused, 20000, [&](const cocoa::HttpResponse&) {
            inCompletion = true;
            if (!testsupport::waitUntil([&] { return ending.load(); }, std::chrono::seconds(20)))
                return;
            // Goes on for a while after the application began to end, so
            // that the calls meet the loader being stopped.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            for (std::size_t i = 0; std::chrono::steady_clock::now() < until; ++i) {
                if (retry) {
                    cocoa::fetchUrl(refused, 20000, [](const cocoa::HttpResponse&) {});
                } else {
                    if (i >= earlier.size())
                        break;
                    earlier[i].cancel();
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                ++calls;
            }
        });
        if (!testsupport::waitUntil([&] { return inCompletion.load(); }, std::chrono::seconds(20))) {
            std::fprintf(stderr, "no completion\n");
            return 3;
        }
        ending = true;
    }
    std::printf("ended after %d calls\n", calls.load());
    return 0;
}
