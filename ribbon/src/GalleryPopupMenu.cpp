/*
 * The menu filters its own events: on each Show it recomputes the height cap for its current
 * screen, resizes if the cap changed, and moves back onto that screen. updateSize derives the
 * gallery's and the menu's fixed sizes from the group size the caller set plus the heights of the
 * other menu entries. Until setGalleryGroupSize gives a positive size, updateSize does nothing, so
 * that call must come before setGalleryGroup or updateSize has any effect.
 */
#include "GalleryPopupMenu.h"

#include "CvqRibbonControlUtilities.h"

#include <qtitan/RibbonGallery.h>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidgetAction>

#include <algorithm>

namespace {

// kFrameExtra is added to the menu height on top of the entries' heights; kScrollBarExtra widens
// the gallery and the menu when the scroll bar is on.
const int kFrameExtra = 4;
const int kScrollBarExtra = 14;

// Works on one axis. Example: start 900 and length 300 on a screen spanning 0–1000 gives 700. A
// length of 1200 gives -200 first, which the max with the screen start turns into 0.
int fitted(int start, int length, int screenStart, int screenLength)
{
    if (start + length > screenStart + screenLength)
        start = screenStart + screenLength - length;
    return std::max(start, screenStart);
}

} // namespace

GalleryPopupMenu::GalleryPopupMenu(QWidget* parent)
    : Qtitan::OfficePopupMenu(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    installEventFilter(this);
    // The cap is taken here and recomputed on every Show, because the screen then may differ.
    m_heightCap = calculateMenuHeight();
}

GalleryPopupMenu::~GalleryPopupMenu() = default;

int GalleryPopupMenu::calculateMenuHeight() const
{
    QScreen* s = screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return 0;
    // Example: a screen 1080 px high gives a cap of 756.
    return int(float(s->geometry().height()) * 0.7f);
}

int GalleryPopupMenu::heightCap() const
{
    return m_heightCap;
}

void GalleryPopupMenu::setGalleryGroupSize(const QSize& size)
{
    m_galleryGroupSize = size;
}

QSize GalleryPopupMenu::galleryGroupSize() const
{
    return m_galleryGroupSize;
}

void GalleryPopupMenu::setItemSize(const QSize& size, const QMargins& margins)
{
    if (Qtitan::RibbonGallery* gallery = popupGallery()) {
        gallery->setItemSize(size);
        gallery->setItemMargins(margins);
    }
}

Qtitan::RibbonGallery* GalleryPopupMenu::popupGallery() const
{
    // firstWidgetAction takes a non-const menu, hence the cast.
    QWidgetAction* action = Quillmap::CvqRibbonControlUtilities::firstWidgetAction(const_cast<GalleryPopupMenu*>(this));
    return action ? qobject_cast<Qtitan::RibbonGallery*>(action->defaultWidget()) : nullptr;
}

Qtitan::RibbonGalleryGroup* GalleryPopupMenu::galleryGroup() const
{
    Qtitan::RibbonGallery* gallery = popupGallery();
    return gallery ? gallery->galleryGroup() : nullptr;
}

void GalleryPopupMenu::setGalleryGroup(Qtitan::RibbonGalleryGroup* group)
{
    Qtitan::RibbonGallery* gallery = popupGallery();
    Q_ASSERT_X(gallery, "setGalleryGroup", "the first entry of a gallery popup is a gallery");
    if (!gallery)
        return;
    gallery->setGalleryGroup(group);
    // A new group changes the content, so the size is recomputed; it stays unchanged while no
    // group size is set.
    updateSize();
}

void GalleryPopupMenu::updateSize()
{
    if (m_galleryGroupSize.width() <= 0 || m_galleryGroupSize.height() <= 0)
        return;
    Qtitan::RibbonGallery* gallery = popupGallery();
    if (!gallery)
        return;
    int extra = kFrameExtra;
    const QList<QAction*> entries = actions();
    // The loop starts at 1 to skip the gallery's own action; every other entry's height counts
    // toward the space the gallery cannot use.
    for (int i = 1; i < entries.size(); ++i)
        extra += actionGeometry(entries.at(i)).height();

    const int groupWidth = m_galleryGroupSize.width();
    const int groupHeight = m_galleryGroupSize.height();
    int menuWidth = groupWidth;
    int menuHeight = 0;
    // Example: cap 756 and two 30 px entries give extra 64. A group height of 500 fits (692 >
    // 500), so the menu is 564 tall with no scroll bar. A group height of 800 does not, so the
    // menu is 756 tall and the gallery is 692 tall, with a scroll bar and 14 px wider.
    if (m_heightCap - extra > groupHeight) {
        menuHeight = extra + groupHeight;
        gallery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        gallery->setFixedSize(groupWidth, groupHeight);
    } else {
        menuHeight = m_heightCap;
        gallery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        gallery->setFixedSize(groupWidth + kScrollBarExtra, m_heightCap - extra);
        menuWidth = groupWidth + kScrollBarExtra;
    }
    gallery->updateLayout();
    // Equal minimum and maximum pin the menu to this size against later layout passes.
    setMinimumSize(menuWidth, menuHeight);
    setMaximumSize(menuWidth, menuHeight);
    resize(menuWidth, menuHeight);
}

void GalleryPopupMenu::checkSize()
{
    const int cap = calculateMenuHeight();
    if (cap == m_heightCap)
        return;
    m_heightCap = cap;
    updateSize();
}

QPoint GalleryPopupMenu::fittedPosition(const QRect& geometry, const QRect& screen)
{
    return QPoint(fitted(geometry.left(), geometry.width(), screen.left(), screen.width()),
                  fitted(geometry.top(), geometry.height(), screen.top(), screen.height()));
}

bool GalleryPopupMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Show) {
        checkSize();
        if (QScreen* s = screen()) {
            const QRect area = s->geometry();
            const QRect g = geometry();
            // Only a popup that sticks out is moved; one already inside stays where it was placed.
            if (!area.contains(g))
                move(fittedPosition(g, area));
        }
    }
    // Show is passed on to the base filter rather than consumed.
    return Qtitan::OfficePopupMenu::eventFilter(watched, event);
}
