// The sample host: the stand-in for the desktop application that loads the
// system's libraries and drives them from its main thread.
#include "hostfeature.h"
#include "mapview.h"
#include "screenshot.h"

#include <cocoa/hostwindow.h>

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextStream>
#include <QSize>
#include <QSocketNotifier>
#include <QTimer>
#include <QtMath>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest window the host opens. 16384 is the largest texture common GPUs
// (and so compositors) take, twice an 8K screen's width and within X11's
// 16-bit window coordinates; 256 MiB is Qt's default limit for one image
// (QImageReader::allocationLimit), 8192x8192 pixels. Both lie far beyond any
// screen in use today, and QWIDGETSIZE_MAX far beyond them.
constexpr int maxWindowSide = 16384;
constexpr qint64 maxWindowBufferBytes = qint64(256) << 20;
static_assert(maxWindowSide < QWIDGETSIZE_MAX);

// Why a window of size cannot show on screens of scale (screen pixels to a
// window pixel); empty when it can. A window is painted into a pixel buffer
// of its whole size in screen pixels (and a screenshot grabs one more): one
// larger than Qt lets an image reader allocate, or wider than a GPU texture
// or an X11 window may be, takes minutes and gigabytes to paint, or fails,
// instead of showing.
QString windowSizeRefusal(const QString& value, QSize size, qreal scale)
{
    const qint64 width = qCeil(size.width() * scale);
    const qint64 height = qCeil(size.height() * scale);
    if (width <= maxWindowSide && height <= maxWindowSide && width * height * 4 <= maxWindowBufferBytes)
        return {};
    const QString atScale = scale == 1 ? QString() : QStringLiteral(", at the screen's scale %1").arg(scale);
    return QStringLiteral("Invalid value for --window-size: '%1' (at most %2 pixels a side and %3 MiB of pixels, "
                          "4 bytes each%4).")
        .arg(value)
        .arg(maxWindowSide)
        .arg(maxWindowBufferBytes >> 20)
        .arg(atScale);
}

// SIGTERM (a session ending, a service manager stopping the host) closes the
// window as its close button does, so the run ends as a user's would, its
// state saved. The handler only writes to a pipe the event loop watches.
int terminationPipe[2] = {-1, -1};

void onTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

// Calls close once SIGTERM arrives; false when it cannot be watched.
bool closeOnTermination(QObject* context, const std::function<void()>& close)
{
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, close] {
        char drained[16];
        while (::read(terminationPipe[0], drained, sizeof drained) > 0) {
        }
        notifier->setEnabled(false);
        close();
    });
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Fontconfig reads its configuration and font caches on first use, a good
    // share of the start; that runs here while the application object and the
    // window frame are made, and is awaited before the first text is measured.
    std::jthread fontSetup([] { FcInit(); });

    std::vector<std::unique_ptr<host::HostFeature>> features;
    for (const host::HostFeatureFactory& factory : host::featureFactories())
        features.push_back(factory());
    std::stable_sort(features.begin(), features.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });

    // Named before anything reads it: the help text, and the preferences file.
    QCoreApplication::setApplicationName(QStringLiteral("QuillmapHost"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sample host of the Quillmap desktop libraries"));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Render the window to a PNG file and exit."),
                                              QStringLiteral("file"));
    const QCommandLineOption quitAfterOption(QStringLiteral("quit-after"),
                                             QStringLiteral("Quit after the given number of milliseconds."),
                                             QStringLiteral("ms"));
    const QCommandLineOption windowSizeOption(QStringLiteral("window-size"),
                                              QStringLiteral("Size of the document window (default 1100x700)."),
                                              QStringLiteral("WxH"));
    parser.addOption(helpOption);
    parser.addOption(screenshotOption);
    parser.addOption(quitAfterOption);
    parser.addOption(windowSizeOption);
    for (const auto& feature : features)
        feature->addOptions(parser);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(helpOption)) {
        // Asked before the application object exists, Qt cannot name the program.
        const QString program = arguments.isEmpty() ? QStringLiteral("quillmap-host")
                                                    : QFileInfo(arguments.constFirst()).fileName();
        std::printf("%s", qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), program)));
        return 0;
    }

    QSize windowSize(1100, 700);
    if (parser.isSet(windowSizeOption)) {
        const QStringList parts = parser.value(windowSizeOption).split(QLatin1Char('x'));
        const QSize asked = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        if (asked.width() <= 0 || asked.height() <= 0) {
            std::fprintf(stderr, "--window-size wants WxH, for example 600x700\n");
            return 2;
        }
        // Measured again at the screen's scale once the screens are known.
        const QString refusal = windowSizeRefusal(parser.value(windowSizeOption), asked, 1);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return 2;
        }
        windowSize = asked;
    }
    int quitAfter = -1;
    {
        // Bad values are refused as unknown options are, before anything starts.
        QString refusal;
        if (parser.isSet(quitAfterOption)) {
            bool isNumber = false;
            quitAfter = parser.value(quitAfterOption).toInt(&isNumber);
            if (!isNumber || quitAfter < 0)
                refusal = QStringLiteral("Invalid value for --quit-after: '%1' (a number of milliseconds, 0 or more).")
                              .arg(parser.value(quitAfterOption));
        }
        if (!parser.positionalArguments().isEmpty())
            refusal = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        for (auto it = features.cbegin(); refusal.isEmpty() && it != features.cend(); ++it)
            refusal = (*it)->checkOptions(parser);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return 2;
        }
    }

    // The SDK's web dialog brings Qt WebEngine in when it first shows, after
    // the application object exists; the engine needs OpenGL contexts shared
    // from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A feature may create the application object itself (the ribbon does).
    for (const auto& feature : features)
        feature->prepare(parser);
    std::unique_ptr<QApplication> ownApp;
    if (!QCoreApplication::instance())
        ownApp = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuillmapHost"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmap"));
    // On a scaled (high-resolution) screen the window's buffer grows with the
    // scale; the largest ratio of the screens, as the window may open on any.
    if (parser.isSet(windowSizeOption) && qApp->devicePixelRatio() > 1) {
        const QString refusal =
            windowSizeRefusal(parser.value(windowSizeOption), windowSize, qApp->devicePixelRatio());
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            return 2;
        }
    }

    QTextStream out(stdout);
    // The document window: the ribbon sits in its title-bar accessory area.
    // It is destroyed before the features, which may own the application object.
    auto ownWindow = std::make_unique<cocoa::HostWindow>();
    cocoa::HostWindow& window = *ownWindow;
    // Watched from here on: a SIGTERM while the features start (in an event
    // loop of their own) ends the run before its loop starts.
    bool terminated = false;
    closeOnTermination(&window, [&window, &terminated] {
        terminated = true;
        window.close();
        // Another window (a dialog) would keep the run going.
        QCoreApplication::exit(0);
    });
    window.setWindowTitle(QStringLiteral("Untitled Map - Quillmap"));
    auto* mapView = new host::MapView(&window);
    window.setContentView(mapView);
    // The menu bar joins after the features: its extension button's icon is
    // the process's first image read, which loads every image-format plug-in,
    // and the ribbon has that done on a worker thread meanwhile.
    auto* toolsMenu = new QMenu(QStringLiteral("&Tools"), &window);
    fontSetup.join();
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(windowSize);

    host::HostContext context;
    context.window = &window;
    context.mapView = mapView;
    context.featureMenu = toolsMenu;
    context.options = &parser;
    context.out = &out;
    context.screenshotRun = parser.isSet(screenshotOption);
    std::size_t started = 0;
    while (started < features.size() && context.refusal.isEmpty())
        features[started++]->start(context);
    if (!context.refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(context.refusal));
        out.flush();
        while (started > 0)
            features[--started]->stop();
        ownWindow.reset();
        return 2;
    }
    window.menuBar()->addMenu(toolsMenu);
    toolsMenu->menuAction()->setVisible(!toolsMenu->isEmpty());

    window.show();
    mapView->setFocus();

    int status = 0;
    std::future<bool> screenshotWritten;
    if (parser.isSet(screenshotOption)) {
        // The features stop while the picture is encoded.
        screenshotWritten = host::writePngAsync(host::grabSettledWindow(&window), parser.value(screenshotOption));
    } else {
        // exit(), not quit(): a quit is a request that an open popup may turn
        // down, and --quit-after must end the run whatever is showing.
        if (quitAfter >= 0)
            QTimer::singleShot(quitAfter, qApp, [] { QCoreApplication::exit(0); });
        if (!terminated)
            status = QApplication::exec();
    }

    out.flush();
    for (auto it = features.rbegin(); it != features.rend(); ++it)
        (*it)->stop();
    ownWindow.reset();
    if (screenshotWritten.valid() && !screenshotWritten.get()) {
        std::fprintf(stderr, "Cannot write screenshot %s\n", qPrintable(parser.value(screenshotOption)));
        status = 1;
    }
    return status;
}
