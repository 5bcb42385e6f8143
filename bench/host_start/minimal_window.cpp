// The baseline of bench_host_start: a Qt program that shows one main window of
// the host's size and takes its screenshot with the host's own code, and
// nothing else.
#include <QApplication>
#include <QMainWindow>

#include <cstdio>

#include "screenshot.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshot"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: %s --screenshot FILE\n", argv[0]);
        return 2;
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled Map"));
    window.resize(1100, 700);
    window.show();
    return host::writePngAsync(host::grabSettledWindow(&window), args.at(at + 1)).get() ? 0 : 1;
}
