// Menu utilities shared by the ribbon: the state walk that asks the host about
// every entry of a menu before it shows, the visit of a menu tree, text
// separators, checked-state images and menu width.
//
// Thread: main thread; the host's blocks are called synchronously.
#pragma once

#include "ribbondeck_export.h"

#include <QString>

#include <functional>

class QAction;
class QIcon;
class QMenu;
class QObject;
class QWidget;
class QWidgetAction;
class QtitanRibbonViewController;

namespace Qtitan {
class RibbonGallery;
}

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonControlUtilities {
public:
    // Asks validateMenuItemBlock about every entry of menu, submenus first
    // (depth first), galleries item by item; applies the answers.
    static void enumerateMenu(QtitanRibbonViewController* controller, QMenu* menu);
    static void handleAction(QtitanRibbonViewController* controller, QAction* action);
    // Asks the host about item index of gallery; true ends the walk over the
    // gallery (a disabled item, which disables the gallery, a checked one or
    // the current-theme item).
    static bool handleGalleryItem(QtitanRibbonViewController* controller, Qtitan::RibbonGallery* gallery, int index);
    // Calls visitor for every action and submenu below menu (a submenu after
    // its own entries). An empty visitor is a programming error.
    static void enumerateMenu(QMenu* menu, std::function<void(QObject*)> visitor);
    // A bold heading at the end of menu that takes no clicks; null for a null menu.
    static QWidgetAction* addTextSeparator(const QString& text, QMenu* menu);
    // Adds the checked-state image: the icon on an opaque midlight square.
    static void setCheckableStateForIcon(QIcon& icon);
    // The size of every ribbon menu's text, in points: entries, headings of
    // galleries in menus, the account menu. Set once per menu.
    static constexpr qreal kMenuFontPointSize = 13.0;
    static void setMenuFont(QMenu* menu);
    // Extra pixels every ribbon menu gets beyond its content.
    static constexpr int kMenuExtraWidth = 20;
    // Widens menu to its content plus extra pixels, once.
    static void recalcMenuWidth(QMenu* menu, int extra);
    // recalcMenuWidth when the menu first opens, before anything else that
    // opening does (call it before connecting to aboutToShow): the same width
    // as at once while nothing changes the menu before, and no work for the
    // many menus never opened. Once per menu however often it is called.
    static void recalcMenuWidthWhenFirstShown(QMenu* menu, int extra);
    static QWidgetAction* firstWidgetAction(QMenu* menu);
    // Raises widget's minimum width to its width plus extra pixels, the first
    // time only (a dialog shown or set up again keeps its size); true when it
    // widened.
    static bool widenOnce(QWidget* widget, int extra);
};

} // namespace Quillmap
