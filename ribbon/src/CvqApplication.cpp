/*
 * Filters every event of the process before Qt delivers it: menus are sized once their own Show
 * has been handled, wheel events are screened while a gallery menu is open, and tool tips are
 * checked by the widget's ancestry and screen. updateMenu sets the gallery flag and pointer that
 * galleryMenuVisible reads, and a Hide of either gallery menu clears the flag.
 */
#include "CvqApplication.h"

#include "CvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGallery.h>

#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QWheelEvent>
#include <QWidgetAction>

namespace Quillmap {

namespace {

QString identifierOf(const QObject* object)
{
    return object->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
}

bool isGalleryMenu(const QString& identifier)
{
    return identifier == QLatin1String(ID_RIBBON_BUTTON_ICON_MARKERS_CVALUE)
        || identifier == QLatin1String(ID_RIBBON_GALLERY_THEMES_CVALUE);
}

} // namespace

CvqApplication::CvqApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool CvqApplication::galleryMenuVisible() const
{
    return m_galleryMenuVisible && m_galleryMenu && m_galleryMenu->isVisible();
}

bool CvqApplication::notify(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(receiver)) {
            // The menu handles its Show first, so its size hint is current when it is sized; if
            // that delivery reports false, the menu is left unsized.
            if (!QApplication::notify(receiver, event))
                return false;
            updateMenu(menu);
            return true;
        }
        break;
    case QEvent::Hide:
        if (auto* menu = qobject_cast<QMenu*>(receiver); menu && isGalleryMenu(identifierOf(menu)))
            m_galleryMenuVisible = false;
        break;
    case QEvent::Wheel:
        if (galleryMenuVisible()) {
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            // The larger axis decides, and a tie picks y: a delta of (0, 120) gives 120 and passes
            // on, while (0, 0) gives 0 and the event is ignored and swallowed.
            const int dominant = qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
            if (dominant == 0) {
                event->ignore();
                return true;
            }
        }
        break;
    case QEvent::ToolTip:
        if (handleTooltipEvent(receiver, event))
            return true;
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

void CvqApplication::updateMenu(QMenu* menu)
{
    const QString identifier = identifierOf(menu);
    // Every menu but the icon-marker one is fixed at its size hint; the icon-marker menu gets a
    // computed height instead.
    if (identifier != QLatin1String(ID_RIBBON_BUTTON_ICON_MARKERS_CVALUE))
        menu->setFixedSize(menu->sizeHint());
    else
        updateIconMarkersMenu(menu);
    if (isGalleryMenu(identifier)) {
        m_galleryMenuVisible = true;
        m_galleryMenu = menu;
    }
}

void CvqApplication::updateIconMarkersMenu(QMenu* menu)
{
    if (!menu || identifierOf(menu) != QLatin1String(ID_RIBBON_BUTTON_ICON_MARKERS_CVALUE))
        return;
    QWidgetAction* first = CvqRibbonControlUtilities::firstWidgetAction(menu);
    auto* gallery = first ? qobject_cast<Qtitan::RibbonGallery*>(first->defaultWidget()) : nullptr;
    if (!gallery)
        return;
    // The gallery is capped at 400 pixels. When its natural height fits, the scroll bar is turned
    // off and the layout is redone, since the height is read again after the bar is gone.
    gallery->setMaximumHeight(400);
    gallery->bestFit();
    gallery->updateLayout();
    int height = gallery->sizeHint().height();
    if (height <= gallery->maximumHeight()) {
        gallery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        gallery->bestFit();
        gallery->updateLayout();
        height = gallery->sizeHint().height();
    }
    QRect geometry = gallery->geometry();
    geometry.setHeight(height);
    gallery->setGeometry(geometry);
    gallery->bestFit();
    gallery->updateLayout();
    int others = 0;
    const QList<QAction*> actions = menu->actions();
    // Index 0 is skipped and every later action's height is summed; the gallery's part comes from
    // its own geometry below.
    for (int i = 1; i < actions.size(); ++i)
        others += menu->actionGeometry(actions[i]).height();
    const QRect g = gallery->geometry();
    // For a QRect, bottom() minus top() is one less than the height. A 300-pixel gallery with 48
    // pixels of other actions gives 48 + 299 + 5 = 352.
    const int menuHeight = others + (g.bottom() - g.top() + 5);
    menu->resize(menu->width(), menuHeight);
    menu->setFixedSize(menu->width(), menuHeight);
}

bool CvqApplication::handleTooltipEvent(QObject* receiver, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return false;
    // Tips inside the system menu are always swallowed, tips inside a dialog always pass on, and
    // ribbon-bar tips are swallowed only when the screen check fails.
    if (isAncestor(widget, "Qtitan::RibbonSystemMenu"))
        return true;
    if (isAncestor(widget, "QDialog"))
        return false;
    if (isAncestor(widget, "Qtitan::RibbonBar"))
        return !checkScreenForTooltip(static_cast<QHelpEvent*>(event)->globalPos(), widget);
    return false;
}

bool CvqApplication::isAncestor(const QObject* object, const char* className)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o->inherits(className))
            return true;
    return false;
}

bool CvqApplication::checkScreenForTooltip(const QPoint& globalPos, QWidget* widget)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* screen = nullptr;
    // With one screen, the widget's own screen is used. With several, the screen under the cursor
    // is used, falling back to the primary.
    if (!primary || primary->virtualSiblings().size() < 2)
        screen = widget ? widget->screen() : nullptr;
    else
        screen = QGuiApplication::screenAt(globalPos) ? QGuiApplication::screenAt(globalPos) : primary;
    const QList<QScreen*> screens = QGuiApplication::screens();
    qsizetype index = 0;
    // A screen missing from the list fails the check. With no screen, index stays 0, so the check
    // passes only when at least one screen exists.
    if (screen) {
        index = screens.indexOf(screen);
        if (index < 0)
            return false;
    }
    return index < screens.size();
}

} // namespace Quillmap
