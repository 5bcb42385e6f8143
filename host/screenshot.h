// The host's --screenshot: the settled window with its open popups drawn in,
// written as PNG on a worker thread so that the caller can shut down while
// the encoder runs. Header-only: the start benchmark's minimal program takes
// its screenshot with the same code.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <future>

namespace host {

// Lets layouts and deferred paints settle, then grabs the window and draws the
// open popups (menus are windows of their own) into the picture.
inline QImage grabSettledWindow(QWidget* window)
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    for (QWidget* popup : QApplication::topLevelWidgets())
        if (popup->isVisible() && popup->windowType() == Qt::Popup)
            painter.drawPixmap(popup->geometry().topLeft() - window->geometry().topLeft(), popup->grab());
    painter.end();
    // A QImage, unlike a QPixmap, may be used on another thread.
    return shot.toImage();
}

// Encodes and writes the picture on its own thread; the future says whether
// the file was written. QImageWriter is reentrant and the image is a copy.
inline std::future<bool> writePngAsync(QImage image, QString path)
{
    return std::async(std::launch::async, [image = std::move(image), path = std::move(path)] {
        QImageWriter writer(path, "png");
        return writer.write(image);
    });
}

} // namespace host
