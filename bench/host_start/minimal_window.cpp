// The baseline of bench_host_start: a Qt program that shows one main window of
// the host's size and saves a screenshot the way the host does, and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>

#include <cstdio>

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

    // As the host: let layouts and deferred paints settle, grab, draw popups in.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    for (QWidget* popup : QApplication::topLevelWidgets())
        if (popup->isVisible() && popup->windowType() == Qt::Popup)
            painter.drawPixmap(popup->geometry().topLeft() - window.geometry().topLeft(), popup->grab());
    painter.end();
    return shot.save(args.at(at + 1), "PNG") ? 0 : 1;
}
