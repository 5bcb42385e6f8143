// A host application in miniature, built against the installed package: it
// shows the ribbon in a host window, writes one entry to the XML log and one
// line to the SDK log, and prints what it saw.
//
//   quillmap-consumer <log settings file> <log folder>
#include <Merxa.h>
#include <MerxaLogger.h>
#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <kvplatformutilities/cvqlogwriter.h>
#include <qtitan/RibbonPage.h>
#include <ribbondeck/CvqRibbonBar.h>
#include <ribbondeck/QtitanRibbonViewController.h>
#include <sockvane/sockvane.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>

#include <cstdio>

namespace {

int showRibbon()
{
    cocoa::HostWindow window;
    window.setContentView(new QLineEdit);
    QtitanRibbonViewController controller;
    window.addTitlebarAccessoryView(controller.view());
    controller.setupRibbonControls();
    controller.updateRibbonUI();
    window.resize(1200, 700);
    window.show();
    QElapsedTimer shown;
    shown.start();
    while (!window.isVisible() && shown.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();

    Quillmap::CvqRibbonBar* bar = controller.ribbonBar();
    if (!controller.bundle() || !bar) {
        std::printf("no ribbon (bundle %s)\n", controller.bundle() ? "found" : "missing");
        return 1;
    }
    QStringList tabs;
    for (Qtitan::RibbonPage* page : bar->pages())
        if (!page->isHidden())
            tabs << page->title();
    std::printf("bundle: %s\n", qPrintable(controller.bundle()->bundlePath()));
    std::printf("tabs: %s\n", qPrintable(tabs.join(QStringLiteral(" | "))));
    std::printf("actions: %d\n", int(bar->findChildren<QAction*>().size()));
    std::printf("ribbon visible: %d height: %d\n", int(bar->isVisible()), bar->height());
    return tabs.isEmpty() || !bar->isVisible() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <log settings file> <log folder>\n", argv[0]);
        return 2;
    }
    Quillmap::PrepareDataForQtitanRibbon();
    const int ribbon = showRibbon();

    CvqLogWriter::Init(CString(QString::fromLocal8Bit(argv[1])), CString(QString::fromLocal8Bit(argv[2])));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("consumer: XML log line")));
    CvqLogWriter::Uninitialize();

    InitializeLogger(nullptr);
    const bool logged = Log("consumer", "SDK log line");
    std::printf("sdk log: %s\n", logged ? "queued" : "off");

    // The rest of the package links and loads too.
    std::printf("sockvane: %g merxa: %d\n", SockvaneVersionNumber, merxa_Uninit != nullptr);

    Quillmap::ClearDataInQtitanRibbon();
    return ribbon != 0 || !logged ? 1 : 0;
}
