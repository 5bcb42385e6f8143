#include "qtitan/RibbonCustomizeDialog.h"

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonBarCustomizePage.h"
#include "qtitan/RibbonCustomizeManager.h"
#include "ribbongeneralpage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Qtitan {

struct RibbonCustomizeDialog::Private {
    QPointer<RibbonBar> bar;
    QListWidget* list = nullptr;
    // The pages, shown one at a time. Not a QStackedWidget: that raises the
    // current page, which would change the order the pages' widgets are
    // found in.
    QList<QWidget*> pages;
    detail::RibbonGeneralPage* general = nullptr;
    RibbonBarCustomizePage* ribbon = nullptr;
    // Texts set since the dialog was made (another language, an application's
    // style sheet) may want more room than it has: it grows to the narrowest
    // width at which every button of the page on view that may be as wide as
    // its text is. Done when shown and when another page comes into view.
    void fitButtons(RibbonCustomizeDialog* q)
    {
        QLayout* own = q->layout();
        if (!own)
            return;
        const int height = q->height();
        // Hidden, the dialog and its frames get no resize events: each trial
        // lays them out here, outer layouts first.
        const std::function<void(QWidget*)> layOut = [&layOut, q](QWidget* w) {
            if (QLayout* l = w->layout()) {
                l->invalidate();
                l->setGeometry(w->rect());
            }
            for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!child->isWindow() && child->isVisibleTo(q))
                    layOut(child);
        };
        const auto fitsAt = [q, height, &layOut](int width) {
            q->resize(width, height);
            layOut(q);
            for (const QPushButton* button : q->findChildren<QPushButton*>())
                if (button->isVisibleTo(q) && button->width() < std::min(button->sizeHint().width(), button->maximumWidth()))
                    return false;
            return true;
        };
        const int start = q->width();
        if (fitsAt(start))
            return;
        // The columns share the width by their stretch, not by what they
        // ask: search upwards, then narrow down. Twice the width is the end.
        int low = start, high = std::max(start + 1, own->sizeHint().width());
        while (!fitsAt(high)) {
            low = high;
            high += std::max(16, high / 4);
            if (high > 2 * start) {
                fitsAt(start);
                return;
            }
        }
        while (high - low > 1) {
            const int mid = (low + high) / 2;
            (fitsAt(mid) ? high : low) = mid;
        }
        fitsAt(high);
    }

    // The application palette the dialog's widgets were last polished with.
    QPalette polishedWith = QApplication::palette();

    // Widgets under a style sheet keep the palette they were polished with;
    // setting the sheet again polishes them with the application's new one.
    // An application switching theme gives its commands the icons of the new
    // one in the same pass: the lists show them too.
    void followPalette(RibbonCustomizeDialog* q)
    {
        if (polishedWith == QApplication::palette())
            return;
        polishedWith = QApplication::palette();
        if (!q->styleSheet().isEmpty())
            q->setStyleSheet(q->styleSheet());
        ribbon->updateIcons();
    }
};

RibbonCustomizeDialog::RibbonCustomizeDialog(RibbonBar* bar) : QDialog(bar), d(std::make_unique<Private>())
{
    d->bar = bar;
    setWindowTitle(tr("Customize the Ribbon"));
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    d->list = new QListWidget(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::NoFrame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setObjectName(QStringLiteral("frameLayout"));
    frameLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(d->list);
    body->addWidget(frame, 1);
    layout->addLayout(body);

    // Page 0 first, then page 1: the pages' widgets are made in this order.
    d->general = new detail::RibbonGeneralPage(bar, frame);
    d->ribbon = new RibbonBarCustomizePage(bar, frame);
    d->pages = {d->general, d->ribbon};
    for (QWidget* page : d->pages)
        frameLayout->addWidget(page);
    d->list->addItem(tr("General"));
    d->list->addItem(tr("Customize Ribbon"));
    d->list->setFixedWidth(d->list->sizeHintForColumn(0) + 2 * d->list->frameWidth() + 16);
    connect(d->list, &QListWidget::currentRowChanged, this, [this](int row) {
        for (int i = 0; i < d->pages.size(); ++i)
            d->pages[i]->setVisible(i == row);
        if (isVisible())
            d->fitButtons(this);
    });
    d->list->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Connected before anyone else can connect: OK has applied the layout by
    // the time other receivers of accepted() run.
    connect(buttons, &QDialogButtonBox::accepted, this, &RibbonCustomizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RibbonCustomizeDialog::reject);
    // Compact to start with: the layout's minimum size keeps the pages
    // usable, and an application may widen the dialog from here.
    resize(400, 520);
}

RibbonCustomizeDialog::~RibbonCustomizeDialog() = default;

RibbonBar* RibbonCustomizeDialog::ribbonBar() const
{
    return d->bar;
}

int RibbonCustomizeDialog::pageCount() const
{
    return int(d->pages.size());
}

QWidget* RibbonCustomizeDialog::pageByIndex(int index) const
{
    return d->pages.value(index);
}

int RibbonCustomizeDialog::currentPageIndex() const
{
    return d->list->currentRow();
}

void RibbonCustomizeDialog::setCurrentPageIndex(int index)
{
    if (index >= 0 && index < d->pages.size())
        d->list->setCurrentRow(index);
}

void RibbonCustomizeDialog::setVisible(bool visible)
{
    if (visible && !isVisible() && d->bar) {
        if (RibbonCustomizeManager* manager = d->bar->customizeManager())
            manager->setEditMode(true);
        d->general->setupPage();
        d->ribbon->setupPage();
        d->followPalette(this);
        d->fitButtons(this);
    }
    QDialog::setVisible(visible);
}

bool RibbonCustomizeDialog::event(QEvent* event)
{
    // Shown during a theme switch: at the next turn, once the application
    // has told every widget; hidden, when next shown.
    if (event->type() == QEvent::ApplicationPaletteChange && isVisible())
        QMetaObject::invokeMethod(this, [this] { d->followPalette(this); }, Qt::QueuedConnection);
    return QDialog::event(event);
}

void RibbonCustomizeDialog::accept()
{
    if (d->bar) {
        if (RibbonCustomizeManager* manager = d->bar->customizeManager()) {
            d->ribbon->applyChanges();
            manager->commit();
            manager->setEditMode(false);
        }
    }
    QDialog::accept();
}

void RibbonCustomizeDialog::reject()
{
    if (d->bar) {
        if (RibbonCustomizeManager* manager = d->bar->customizeManager())
            manager->setEditMode(false);
    }
    QDialog::reject();
}

} // namespace Qtitan
