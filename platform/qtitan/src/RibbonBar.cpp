/*
 * Hosts a ribbon on a menu bar: a row of tabs, one per page, above a page area, with corner
 * buttons at the right end of the tab row. Pages, their tabs and their saved identities sit in
 * three lists kept index for index in Private. Every add, remove, move, show or hide runs through
 * Private, which keeps the current index valid and then calls updateLayout to place the tabs,
 * buttons and pages. When minimized, pages move into a popup that opens on a tab click. The class
 * also makes the customize manager and dialog lazily, and loads a translation once for the whole
 * application.
 */
#include "qtitan/RibbonBar.h"

#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonCustomizeDialog.h"
#include "qtitan/RibbonCustomizeManager.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/RibbonTab.h"
#include "ribboncolors.h"
#include "ribbonlayout.h"
#include "ribbonmetrics.h"
#include "ribbonpagepopup.h"
#include "ribbontranslator.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTranslator>

namespace Qtitan {

using M = detail::RibbonMetrics;

namespace {

// An action added to the corner of the tab row, paired with the button that shows it; either may
// be deleted elsewhere, hence the guarded pointers.
struct CornerButton {
    QPointer<QAction> action;
    QPointer<RibbonButton> button;
};

} // namespace

// State behind the bar; pages, tabs and pageObjects must always have the same length and order,
// since index i in one names the same page in the others.
struct RibbonBar::Private {
    RibbonBar* q;
    QList<QPointer<RibbonPage>> pages;
    QList<RibbonTab*> tabs; // parallel to pages, owned by the bar
    // Parallel to pages: a page's identity, compared once the page is part-way
    // through its destruction, when it may no longer be treated as a RibbonPage.
    QList<const QObject*> pageObjects;
    // Index of the selected page, or -1 only while there are no pages.
    int current = -1;
    bool minimized = false;
    bool simplified = false;
    bool frameTheme = false;
    // Nesting depth of beginUpdate calls; repainting is off while it is above zero.
    int updating = 0;
    QList<CornerButton> corner;
    detail::RibbonPagePopup* popup = nullptr;
    // Set while the bar itself shows, hides or reparents a page, so eventFilter does not take
    // those events for the owner's doing.
    bool reparenting = false;
    QPointer<RibbonCustomizeManager> manager;
    QPointer<RibbonCustomizeDialog> dialog;

    // Height taken above the tab row: the window title strip in the frame theme, none otherwise.
    int top() const { return frameTheme ? M::frameTitleHeight : 0; }

    // The parent pages must have in the current mode: the bar itself, or the popup when minimized,
    // which is made on first need and kept afterwards.
    QWidget* pageHost()
    {
        if (!minimized)
            return q;
        if (!popup)
            popup = new detail::RibbonPagePopup(q);
        return popup;
    }

    // Runs from a page's destroyed signal; matches by stored identity, or by an entry whose
    // guarded pointer is already empty, and drops only the first match.
    void forget(QObject* page)
    {
        for (int i = 0; i < pages.size(); ++i) {
            if (pageObjects[i] == page || pages[i].isNull()) {
                // Emptied first so that takeAt reads null, skips the disconnect and returns
                // nothing for a caller to delete.
                pages[i].clear(); // not to be read as a page any more
                takeAt(i);
                return;
            }
        }
    }

    // Drops entry i from the bar's lists and keeps the current index sensible.
    RibbonPage* takeAt(int i)
    {
        RibbonPage* page = pages[i];
        if (page)
            QObject::disconnect(page, nullptr, q, nullptr);
        pages.removeAt(i);
        pageObjects.removeAt(i);
        // Tabs belong to the bar, so dropping an entry deletes its tab.
        delete tabs.takeAt(i);
        const int before = current;
        // Worked cases: with 3 pages and current 2, taking entry 0 moves current to 1; taking
        // entry 2 leaves 2 pages, so current drops to 1; taking the last page leaves -1.
        if (current > i || current >= pages.size())
            --current;
        if (current < 0 && !pages.isEmpty())
            current = 0;
        applyCurrent();
        q->updateLayout();
        // Also signals when the current page itself was removed, even if the index number stayed
        // the same.
        if (current != before || before == i)
            emit q->currentPageIndexChanged(current);
        return page;
    }

    // Every page on the bar stays shown (a page hidden by its owner hides its
    // tab); the current one lies on top of the others.
    void applyCurrent()
    {
        for (int i = 0; i < pages.size(); ++i)
            tabs[i]->setSelected(i == current);
        if (current >= 0 && current < pages.size() && pages[current]) {
            pages[current]->raise();
            // Pages under the current one are not fitted; this one may have
            // changes waiting.
            pages[current]->layoutIfNeeded();
        }
    }

    // A page counts as shown only while it exists and its owner has not hidden it; hidden pages
    // get no tab space and cannot be selected.
    bool isShown(int i) const { return pages[i] && !pages[i]->isHidden(); }

    // A page was shown or hidden by its owner: its tab follows, and a hidden
    // current page hands the selection to the nearest shown one.
    void pageVisibilityChanged(RibbonPage* page)
    {
        const int i = int(pages.indexOf(page));
        if (i < 0)
            return;
        tabs[i]->setVisible(isShown(i));
        if (i == current && !isShown(i)) {
            // Searches outward from i, trying the right side before the left at each distance:
            // with current 2 and only pages 1 and 4 shown, distance 1 finds page 1 first.
            int next = -1;
            for (int k = 1; k < pages.size() && next < 0; ++k) {
                if (i + k < pages.size() && isShown(i + k))
                    next = i + k;
                else if (i - k >= 0 && isShown(i - k))
                    next = i - k;
            }
            // If no other page is shown, the hidden page stays current.
            if (next >= 0) {
                current = next;
                applyCurrent();
                emit q->currentPageIndexChanged(current);
            }
        }
        q->updateLayout();
    }

    // Moves a page under another parent without losing whether its owner hid it.
    void reparent(RibbonPage* page, QWidget* host)
    {
        // Only an explicit hide counts; a page that is merely not yet shown would otherwise be
        // left hidden in its new parent.
        const bool hidden = page->isHidden() && page->testAttribute(Qt::WA_WState_ExplicitShowHide);
        // Suppresses eventFilter so the move is not taken as the owner hiding and showing the
        // page.
        reparenting = true;
        page->setParent(host);
        if (!hidden)
            page->show();
        reparenting = false;
    }

    // Copies a page's title and context colour to its tab after the page reports a change.
    void syncTab(RibbonPage* page)
    {
        const int i = int(pages.indexOf(page));
        if (i < 0)
            return;
        tabs[i]->setText(page->title());
        tabs[i]->setContextColor(page->contextColor());
        q->updateLayout();
    }
};

RibbonBar::RibbonBar(QWidget* parent) : QMenuBar(parent), d(std::make_unique<Private>())
{
    d->q = this;
    // The ribbon is always drawn in the window, never moved to a global menu.
    setNativeMenuBar(false);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

RibbonBar::~RibbonBar()
{
    // Pages may outlive nothing here, but their destruction must not call
    // back into a bar that is half gone.
    for (const auto& page : d->pages)
        if (page)
            disconnect(page, nullptr, this, nullptr);
    if (d->popup)
        disconnect(d->popup, nullptr, this, nullptr);
}

// Installs at most one ribbon translator for the application at a time, replacing the one held
// from an earlier call; returns whether English or a loaded language is now in effect.
bool RibbonBar::loadTranslation(const QString& country)
{
    // No name: the application's language (its default locale, which is the
    // system's unless the application chose another).
    const QString name = country.isEmpty() ? QLocale().name() : country;
    // Shared by all bars and kept across calls, so a later call can remove what an earlier one
    // installed.
    static QPointer<QTranslator> installed;
    if (name.startsWith(QLatin1String("en"))) {
        // The kit's own texts are English: an earlier language goes.
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed;
        }
        return true;
    }
    const auto install = [](QTranslator* translator) {
        if (installed) {
            QCoreApplication::removeTranslator(installed);
            delete installed;
        }
        QCoreApplication::installTranslator(translator);
        installed = translator;
    };
    // Parented to the application so it lives as long as the application, not the bar.
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString file = QStringLiteral("qtitanribbon_") + name;
    // Tried in this order: a translations folder beside the executable, then the translations
    // folder of the Qt installation.
    const QStringList dirs = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& dir : dirs) {
        if (translator->load(file, dir)) {
            install(translator);
            return true;
        }
    }
    delete translator;
    // The texts the kit carries itself.
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    if (detail::RibbonTranslator::hasLanguage(language)) {
        install(new detail::RibbonTranslator(QCoreApplication::instance()));
        return true;
    }
    return false;
}

RibbonPage* RibbonBar::addPage(const QString& text)
{
    return insertPage(pageCount(), text);
}

RibbonPage* RibbonBar::addPage(RibbonPage* page)
{
    return insertPage(pageCount(), page);
}

RibbonPage* RibbonBar::insertPage(int index, const QString& text)
{
    auto* page = new RibbonPage(this, text);
    return insertPage(index, page);
}

// Appends when index is out of range; a page already on the bar is returned as it is, and a null
// page gives null.
RibbonPage* RibbonBar::insertPage(int index, RibbonPage* page)
{
    if (!page)
        return nullptr;
    if (pageIndex(page) >= 0)
        return page;
    if (index < 0 || index > d->pages.size())
        index = int(d->pages.size());
    // The page is reparented to the bar or the popup and shown without eventFilter treating it as
    // the owner's show.
    d->reparenting = true;
    page->setParent(d->pageHost());
    page->show();
    d->reparenting = false;
    page->installEventFilter(this);
    d->pages.insert(index, page);
    d->pageObjects.insert(index, page);
    auto* tab = new RibbonTab(page->title(), this);
    tab->setContextColor(page->contextColor());
    d->tabs.insert(index, tab);
    // A click selects the page; in minimized mode it also opens the popup on that page, or closes
    // the popup when the open page's tab is clicked again.
    connect(tab, &RibbonTab::tabClicked, this, [this](RibbonTab* t) {
        const int i = int(d->tabs.indexOf(t));
        if (i < 0)
            return;
        const bool same = i == d->current;
        setCurrentPageIndex(i);
        if (!d->minimized)
            return;
        if (same && d->popup && d->popup->isVisible()) {
            d->popup->close();
        } else if (d->pages[i]) {
            // Called for its side effect: it makes the popup if none exists yet.
            d->pageHost();
            d->popup->popup(d->pages[i]);
        }
    });
    connect(tab, &RibbonTab::tabDoubleClicked, this, [this](RibbonTab*) { setMinimized(!d->minimized); });
    connect(page, &QObject::destroyed, this, [this](QObject* gone) { d->forget(gone); });
    connect(page, &RibbonPage::titleChanged, this, [this, page]() { d->syncTab(page); });
    connect(page, &RibbonPage::contextColorChanged, this, [this, page]() { d->syncTab(page); });
    tab->show();
    // Inserting at or before the current page shifts it: with current 1, inserting at 0 makes
    // current 2.
    if (d->current >= index && d->current >= 0)
        ++d->current;
    // The first page on an empty bar becomes current, and only then is the change signalled here.
    const bool first = d->current < 0;
    if (first)
        d->current = 0;
    d->applyCurrent();
    updateLayout();
    if (first)
        emit currentPageIndexChanged(d->current);
    return page;
}

// Keeps the same page selected by finding it again after the move: with current 0, moving page 0
// to 2 makes current 2.
void RibbonBar::movePage(int from, int to)
{
    if (from < 0 || from >= d->pages.size() || to < 0 || to >= d->pages.size() || from == to)
        return;
    RibbonPage* currentPage = page(d->current);
    d->pages.move(from, to);
    d->pageObjects.move(from, to);
    d->tabs.move(from, to);
    d->current = int(d->pages.indexOf(currentPage));
    d->applyCurrent();
    updateLayout();
}

void RibbonBar::removePage(RibbonPage* page)
{
    const int i = pageIndex(page);
    if (i >= 0)
        removePage(i);
}

void RibbonBar::removePage(int index)
{
    if (index < 0 || index >= d->pages.size())
        return;
    // takeAt hands back the page, or null if it is already being destroyed; only a live page is
    // deleted.
    delete d->takeAt(index);
}

void RibbonBar::detachPage(RibbonPage* page)
{
    const int i = pageIndex(page);
    if (i >= 0)
        detachPage(i);
}

// Takes the page off the bar without deleting it; the page is left hidden and without a parent, so
// the caller then owns it.
void RibbonBar::detachPage(int index)
{
    if (index < 0 || index >= d->pages.size())
        return;
    if (RibbonPage* page = d->takeAt(index)) {
        page->removeEventFilter(this);
        d->reparenting = true;
        page->hide();
        page->setParent(nullptr);
        d->reparenting = false;
    }
}

void RibbonBar::clearPages()
{
    // Removes from the end, so each takeAt only has to drop the current index by one.
    while (!d->pages.isEmpty())
        removePage(int(d->pages.size()) - 1);
}

int RibbonBar::pageIndex(RibbonPage* page) const
{
    if (!page)
        return -1;
    for (int i = 0; i < d->pages.size(); ++i)
        if (d->pages[i].data() == page)
            return i;
    return -1;
}

int RibbonBar::pageCount() const
{
    return int(d->pages.size());
}

RibbonPage* RibbonBar::page(int index) const
{
    return index >= 0 && index < d->pages.size() ? d->pages[index].data() : nullptr;
}

// Skips entries whose page is gone, so the count can be lower than pageCount for a moment during a
// page's destruction.
QList<RibbonPage*> RibbonBar::pages() const
{
    QList<RibbonPage*> result;
    for (const auto& page : d->pages)
        if (page)
            result.append(page);
    return result;
}

int RibbonBar::currentPageIndex() const
{
    return d->current;
}

RibbonPage* RibbonBar::currentPage() const
{
    return page(d->current);
}

// Ignores out-of-range indexes, the page already current and pages the owner has hidden.
void RibbonBar::setCurrentPageIndex(int index)
{
    if (index < 0 || index >= d->pages.size() || index == d->current || !d->isShown(index))
        return;
    d->current = index;
    d->applyCurrent();
    updateLayout();
    emit currentPageIndexChanged(index);
}

// Adds a corner button; with a menu, a press opens the menu at once, otherwise the menu of the
// action's default only after a hold.
QAction* RibbonBar::addAction(const QIcon& icon, const QString& text, Qt::ToolButtonStyle style, QMenu* menu)
{
    auto* action = new QAction(icon, text, this);
    if (menu)
        action->setMenu(menu);
    auto* button = new RibbonButton(this);
    button->setToolButtonStyle(style);
    button->setDefaultAction(action);
    button->setPopupMode(menu ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
    button->show();
    d->corner.append(CornerButton{action, button});
    updateLayout();
    return action;
}

// Made on first use through createCustomizeManagerInstance and given the bar as parent when the
// factory leaves it without one.
RibbonCustomizeManager* RibbonBar::customizeManager()
{
    if (!d->manager) {
        d->manager = createCustomizeManagerInstance();
        if (d->manager && !d->manager->parent())
            d->manager->setParent(this);
    }
    return d->manager;
}

// Made on first use; a new dialog is made and announced again if the earlier one was deleted.
RibbonCustomizeDialog* RibbonBar::customizeDialog()
{
    if (!d->dialog) {
        d->dialog = new RibbonCustomizeDialog(this);
        emit customizeDialogCreated(d->dialog);
    }
    return d->dialog;
}

RibbonCustomizeManager* RibbonBar::createCustomizeManagerInstance()
{
    return new RibbonCustomizeManager(this);
}

bool RibbonBar::isMinimized() const
{
    return d->minimized;
}

void RibbonBar::commandChosen()
{
    if (d->popup)
        d->popup->commandChosen();
}

// Hides any open popup, then moves every page to the bar or into the popup; geometry is updated
// because the bar's height changes with the mode.
void RibbonBar::setMinimized(bool minimized)
{
    if (d->minimized == minimized)
        return;
    if (d->popup)
        d->popup->hide();
    d->minimized = minimized;
    QWidget* host = d->pageHost();
    for (const auto& page : d->pages)
        if (page)
            d->reparent(page, host);
    d->applyCurrent();
    updateGeometry();
    updateLayout();
    emit minimizationChanged(minimized);
}

void RibbonBar::minimize()
{
    setMinimized(true);
}

void RibbonBar::maximize()
{
    setMinimized(false);
}

bool RibbonBar::isSimplifiedModeEnabled() const
{
    return d->simplified;
}

// Stores the mode and asks each page to relayout; the bar's own geometry does not change.
void RibbonBar::setSimplifiedModeEnabled(bool enabled)
{
    if (d->simplified == enabled)
        return;
    d->simplified = enabled;
    for (const auto& page : d->pages)
        if (page)
            page->updateLayout();
}

bool RibbonBar::isFrameThemeEnabled() const
{
    return d->frameTheme;
}

void RibbonBar::setFrameThemeEnabled(bool enabled)
{
    if (d->frameTheme == enabled)
        return;
    d->frameTheme = enabled;
    updateGeometry();
    updateLayout();
}

// Calls nest: begin, begin, end leaves repainting off; the second end relays out and repaints
// once.
void RibbonBar::beginUpdate()
{
    if (d->updating++ == 0)
        setUpdatesEnabled(false);
}

void RibbonBar::endUpdate()
{
    // An end with no matching begin is ignored.
    if (d->updating == 0)
        return;
    if (--d->updating == 0) {
        updateLayout();
        setUpdatesEnabled(true);
        update();
    }
}

bool RibbonBar::isUpdating() const
{
    return d->updating > 0;
}

int RibbonBar::rowItemHeight() const
{
    return M::tabHeight;
}

QRect RibbonBar::tabRowRect() const
{
    return QRect(0, d->top(), width(), M::tabHeight);
}

QRect RibbonBar::pageAreaRect() const
{
    // Empty while minimized, since the pages are then in the popup.
    if (d->minimized)
        return QRect();
    return QRect(0, d->top() + M::tabHeight, width(), M::pageHeight);
}

void RibbonBar::updateLayout()
{
    const QRect row = tabRowRect();
    QList<int> widths;
    QList<RibbonTab*> shown;
    for (int i = 0; i < d->tabs.size(); ++i) {
        if (!d->isShown(i))
            continue;
        shown.append(d->tabs[i]);
        widths.append(d->tabs[i]->sizeHint().width());
    }
    // Corner buttons stand at the right end of the tab row. When tabs and
    // buttons do not fit side by side, the tabs narrow first (eliding their
    // text), then the buttons get only the room the tabs leave: they never
    // lie over a tab.
    const int right = width() - 4;
    // Each button takes its hinted width plus 2 pixels of gap.
    int cornerWidth = 0;
    for (const CornerButton& c : d->corner)
        if (c.button)
            cornerWidth += c.button->sizeHint().width() + 2;
    const QList<int> fitted = detail::fitTabs(widths, right - cornerWidth - M::tabRowIndent - M::tabSpacing,
                                              M::tabSpacing, M::tabMinWidth);
    const QList<QRect> rects = detail::layoutTabs(fitted, M::tabRowIndent, row.top(), row.height(), M::tabSpacing);
    for (int i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(rects[i]);
    // First free x after the last tab, or the row indent when no tab is shown.
    const int tabsEnd = rects.isEmpty() ? M::tabRowIndent : rects.last().right() + 1 + M::tabSpacing;
    int x = right;
    // Buttons are placed right to left in the order they were added, so the first added stands
    // rightmost.
    for (const CornerButton& c : d->corner) {
        if (!c.button)
            continue;
        const QSize hint = c.button->sizeHint();
        const int h = std::min(hint.height(), row.height() - 2);
        // Limited to the room left after the tabs: a button hinted 30 wide with 15 pixels left
        // gets 15, and is hidden if its height is above 15.
        const int w = std::min(hint.width(), x - tabsEnd);
        // Narrower than its height a button shows nothing useful.
        c.button->setVisible(w >= h);
        x -= std::max(w, 0);
        c.button->setGeometry(x, row.top() + (row.height() - h) / 2, std::max(w, 0), h);
        x -= 2;
    }
    if (!d->minimized) {
        const QRect area = pageAreaRect();
        // Pages only get the page area while docked; in the popup they are sized elsewhere.
        // Unchanged geometries are not set again.
        for (const auto& page : d->pages)
            if (page && page->geometry() != area)
                page->setGeometry(area);
    }
    update();
}

QSize RibbonBar::sizeHint() const
{
    // The widest of the pages that have been on view: measuring a page that
    // never was would make all its controls for a width nobody sees.
    int w = 200;
    for (const auto& page : d->pages)
        if (page && (page == currentPage() || page->layoutCount() > 0))
            w = std::max(w, page->sizeHint().width());
    // Height is fixed per mode: the title strip if any, the tab row, and the page area unless
    // minimized.
    const int h = d->top() + M::tabHeight + (d->minimized ? 0 : M::pageHeight);
    return QSize(w, h);
}

QSize RibbonBar::minimumSizeHint() const
{
    return QSize(100, sizeHint().height());
}

// The height does not depend on the width.
int RibbonBar::heightForWidth(int) const
{
    return sizeHint().height();
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // A page shown or hidden by its owner; the bar's own moves are filtered out by the reparenting
    // flag.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) && !d->reparenting) {
        if (auto* page = qobject_cast<RibbonPage*>(watched))
            d->pageVisibilityChanged(page);
    }
    return QMenuBar::eventFilter(watched, event);
}

bool RibbonBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // Taken here and not passed on, so the menu bar's own layout of menu titles never runs.
        updateLayout();
        return true;
    case QEvent::FontChange:
    case QEvent::StyleChange:
        updateLayout();
        break;
    default:
        break;
    }
    return QMenuBar::event(event);
}

void RibbonBar::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    const QRect row = tabRowRect();
    // The frame colour covers everything from the top down to the bottom of the tab row, title
    // strip included.
    p.fillRect(QRect(0, 0, width(), row.bottom() + 1), c.frame);
    if (d->frameTheme) {
        p.setPen(c.frameText);
        p.drawText(QRect(0, 0, width(), M::frameTitleHeight), Qt::AlignCenter, window()->windowTitle());
    }
    // Contextual pages show their title above their tab when there is room.
    for (int i = 0; i < d->pages.size(); ++i) {
        RibbonPage* page = d->pages[i];
        // A band is drawn only for contextual pages that have a title, and only in the frame
        // theme, where the title strip exists.
        if (!page || page->contextColor() == ContextColorNone || !d->frameTheme || page->contextTitle().isEmpty())
            continue;
        const QRect tab = d->tabs[i]->geometry();
        QColor band = detail::contextColorValue(page->contextColor());
        // Made translucent so the frame colour shows through the band.
        band.setAlpha(120);
        const QRect title(tab.left(), 0, tab.width(), M::frameTitleHeight);
        p.fillRect(title, band);
        p.setPen(c.frameText);
        p.drawText(title, Qt::AlignCenter, page->contextTitle());
    }
    if (!d->minimized)
        p.fillRect(pageAreaRect(), c.page);
    else {
        p.setPen(c.tabBorder);
        // While minimized there is no page area, so a line closes off the tab row.
        p.drawLine(0, row.bottom(), width() - 1, row.bottom());
    }
}

void RibbonBar::resizeEvent(QResizeEvent* event)
{
    QMenuBar::resizeEvent(event);
    updateLayout();
}

void RibbonBar::mousePressEvent(QMouseEvent* event)
{
    // The bar's own surface has no menu titles to open; presses on it are
    // taken here so QMenuBar does not track them.
    event->accept();
}

void RibbonBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Passed to the menu bar unlike the press, move and double-click, which stop here.
    QMenuBar::mouseReleaseEvent(event);
}

void RibbonBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void RibbonBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void RibbonBar::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* minimize = menu.addAction(tr("Minimize the Ribbon"));
    minimize->setCheckable(true);
    minimize->setChecked(d->minimized);
    connect(minimize, &QAction::triggered, this, [this](bool on) { setMinimized(on); });
    QAction* customize = menu.addAction(tr("Customize the Ribbon..."));
    connect(customize, &QAction::triggered, this, [this]() {
        RibbonCustomizeDialog* dialog = customizeDialog();
        // Opens the dialog on its page at index 1.
        dialog->setCurrentPageIndex(1);
        dialog->show();
    });
    // Accepted before the signal so a handler can call ignore on the event to stop the menu, or
    // add its own actions to it.
    event->accept();
    emit showRibbonContextMenu(&menu, event);
    if (!event->isAccepted())
        return;
    menu.exec(event->globalPos());
}

} // namespace Qtitan
