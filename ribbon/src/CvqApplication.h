// The one Qt application object of a process that shows ribbons, made by
// Quillmap::PrepareDataForQtitanRibbon() before anything else of Qt. It sees
// every event first: menus get their size fixed when shown (the icon-marker
// menu an exact height), empty wheel events are dropped while a gallery menu
// is open, and tool tips stay out of the ribbon's system menu and off
// screens the application does not know.
#pragma once

#include "ribbondeck_export.h"

#include <QApplication>
#include <QPointer>

class QMenu;

namespace Quillmap {

class RIBBONDECK_EXPORT CvqApplication : public QApplication {
    Q_OBJECT
public:
    CvqApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Sizes a menu that has just been shown.
    void updateMenu(QMenu* menu);
    static void updateIconMarkersMenu(QMenu* menu);
    // True when the tool-tip event is to be swallowed.
    static bool handleTooltipEvent(QObject* receiver, QEvent* event);
    // Whether object or one of its parents inherits className.
    static bool isAncestor(const QObject* object, const char* className);
    static bool checkScreenForTooltip(const QPoint& globalPos, QWidget* widget);

    // True while the icon-marker or themes gallery menu is shown.
    bool galleryMenuVisible() const;

private:
    bool m_galleryMenuVisible = false;
    // The gallery menu that set the flag: a menu deleted while shown sends
    // no Hide, and the flag must not outlive it.
    QPointer<QMenu> m_galleryMenu;
};

} // namespace Quillmap
