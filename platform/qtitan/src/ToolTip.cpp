/*
 * A single shared rich tooltip: showToolTip creates or reuses one instance held in a QPointer,
 * fills in title, text and icon, sizes it, places it near the cursor and starts a lifetime timer.
 * The tip hides itself when that timer fires or when its parent widget sees a leave, press, hide,
 * deactivation or wheel event, through an event filter set in the constructor. Wrap mode and icon
 * visibility are process-wide settings read by both sizeHint and paintEvent.
 */
#include "qtitan/ToolTip.h"

#include "ribboncolors.h"

#include <QApplication>
#include <QBasicTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>

namespace Qtitan {

namespace {

// QPointer clears itself if the tip is destroyed other than through hideToolTip or closeToolTip.
QPointer<ToolTip> s_instance;
ToolTip::WrapMode s_wrapMode = ToolTip::NoWrap;
bool s_iconVisible = true;

constexpr int kMargin = 6;
constexpr int kIconSize = 32;
constexpr int kWrapWidth = 300;
constexpr int kLifetimeMs = 10000;

} // namespace

struct ToolTip::Private {
    QString title;
    QString text;
    QIcon icon;
    QBasicTimer lifetime;
};

ToolTip::ToolTip(const QString& title, const QString& text, const QIcon& icon, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::BypassGraphicsProxyWidget), d(std::make_unique<Private>())
{
    d->title = title;
    d->text = text;
    d->icon = icon;
    // Closing deletes the tip, and it never takes mouse input, so clicks reach what lies below.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent)
        parent->installEventFilter(this);
}

ToolTip::~ToolTip() = default;

void ToolTip::showToolTip(const QPoint& globalPos, const QString& title, const QString& text, const QIcon& icon,
                          QWidget* w)
{
    // The event filter sits on the old parent, so a tip for a different widget is destroyed and
    // built anew.
    if (s_instance && s_instance->parentWidget() != w)
        closeToolTip();
    if (!s_instance)
        s_instance = new ToolTip(title, text, icon, w);
    ToolTip* tip = s_instance;
    tip->setTitle(title);
    tip->setText(text);
    tip->setIcon(icon);
    tip->resize(tip->sizeHint());
    // Below-right of the cursor; on its screen, the x is pulled left so the tip ends at the
    // screen's right edge, and a tip that would cross the bottom flips to 4 pixels above the
    // cursor.
    QPoint pos = globalPos + QPoint(2, 18);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        pos.setX(std::min(pos.x(), area.right() - tip->width()));
        if (pos.y() + tip->height() > area.bottom())
            pos.setY(globalPos.y() - tip->height() - 4);
    }
    tip->move(pos);
    tip->show();
    // Restarting the timer on every show gives each showing the full ten seconds.
    tip->d->lifetime.start(kLifetimeMs, tip);
}

ToolTip* ToolTip::instance()
{
    return s_instance;
}

bool ToolTip::isToolTipVisible()
{
    return s_instance && s_instance->isVisible();
}

void ToolTip::hideToolTip()
{
    if (s_instance) {
        s_instance->hide();
        // Deferred deletion, as this can run from the tip's own event filter or timer handler.
        s_instance->deleteLater();
        s_instance = nullptr;
    }
}

void ToolTip::closeToolTip()
{
    if (ToolTip* tip = s_instance) {
        s_instance = nullptr;
        tip->hide();
        delete tip;
    }
}

void ToolTip::setWrapMode(WrapMode mode)
{
    s_wrapMode = mode;
}

ToolTip::WrapMode ToolTip::wrapMode()
{
    return s_wrapMode;
}

void ToolTip::setIconVisible(bool visible)
{
    s_iconVisible = visible;
}

bool ToolTip::isIconVisible()
{
    return s_iconVisible;
}

QString ToolTip::title() const
{
    return d->title;
}

void ToolTip::setTitle(const QString& title)
{
    if (d->title == title)
        return;
    d->title = title;
    resize(sizeHint());
    update();
}

QString ToolTip::text() const
{
    return d->text;
}

void ToolTip::setText(const QString& text)
{
    if (d->text == text)
        return;
    d->text = text;
    resize(sizeHint());
    update();
}

QIcon ToolTip::icon() const
{
    return d->icon;
}

void ToolTip::setIcon(const QIcon& icon)
{
    d->icon = icon;
    resize(sizeHint());
    update();
}

namespace {

QFont titleFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

QRect textBounds(const QFontMetrics& fm, const QString& text)
{
    // NativeWrap wraps words at 300 pixels; otherwise no wrap flag is set and lines break only at
    // explicit newlines.
    const int flags = Qt::AlignLeft | Qt::AlignTop | (s_wrapMode == ToolTip::NativeWrap ? Qt::TextWordWrap : 0);
    return fm.boundingRect(QRect(0, 0, s_wrapMode == ToolTip::NativeWrap ? kWrapWidth : 4000, 4000), flags, text);
}

} // namespace

QSize ToolTip::sizeHint() const
{
    const QFontMetrics titleMetrics(titleFont(font()));
    const QRect titleRect = textBounds(titleMetrics, d->title);
    QRect bodyRect;
    if (!d->text.isEmpty())
        bodyRect = textBounds(fontMetrics(), d->text);
    // The icon counts only beside body text; with a title alone it takes no room. E.g. a title of
    // 120x16, a body of 200x30 and a shown icon give w = max(120, 200+32+6) = 238 and h =
    // 16+6+max(30,32) = 54, so the hint is 250x66.
    const bool showIcon = s_iconVisible && !d->icon.isNull() && !d->text.isEmpty();
    int w = std::max(titleRect.width(), bodyRect.width() + (showIcon ? kIconSize + kMargin : 0));
    int h = titleRect.height();
    if (!d->text.isEmpty())
        h += kMargin + std::max(bodyRect.height(), showIcon ? kIconSize : 0);
    return QSize(w + 2 * kMargin, h + 2 * kMargin);
}

void ToolTip::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    p.fillRect(rect(), c.tipBackground);
    p.setPen(c.tipBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(c.tipText);
    const QFont bold = titleFont(font());
    p.setFont(bold);
    const QRect titleRect = textBounds(QFontMetrics(bold), d->title).translated(kMargin, kMargin);
    const int wrap = s_wrapMode == NativeWrap ? Qt::TextWordWrap : 0;
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | wrap, d->title);
    if (d->text.isEmpty())
        return;
    p.setFont(font());
    int x = kMargin;
    // The body starts one margin under the title, at the same spot sizeHint reserved.
    const int y = titleRect.bottom() + 1 + kMargin;
    if (s_iconVisible && !d->icon.isNull()) {
        d->icon.paint(&p, QRect(x, y, kIconSize, kIconSize));
        x += kIconSize + kMargin;
    }
    const QRect body = textBounds(fontMetrics(), d->text).translated(x, y);
    p.drawText(body, Qt::AlignLeft | Qt::AlignTop | wrap, d->text);
}

bool ToolTip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
        case QEvent::Wheel:
            // Only the current shared instance hides; a tip already replaced ignores its old
            // parent's events.
            if (s_instance == this)
                hideToolTip();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == d->lifetime.timerId()) {
        d->lifetime.stop();
        if (s_instance == this)
            hideToolTip();
        return;
    }
    QWidget::timerEvent(event);
}

} // namespace Qtitan
