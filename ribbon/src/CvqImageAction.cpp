#include "CvqImageAction.h"

#include <QEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QLabel>
#include <QMap>

namespace Quillmap {

namespace {

// Takes its image when first polished, measured or shown, not when the menu
// is built: most menus are never opened, and rendering decodes the files.
class ImageLabel final : public QLabel {
public:
    ImageLabel(CvqImageAction* action, QWidget* parent) : QLabel(parent), m_action(action) {}

    void setPending()
    {
        m_pending = true;
        updateGeometry();
        update();
    }
    void forgetAction() { m_action = nullptr; }

    QSize sizeHint() const override
    {
        realise();
        return QLabel::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        realise();
        return QLabel::minimumSizeHint();
    }
    int heightForWidth(int width) const override
    {
        realise();
        return QLabel::heightForWidth(width);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show || event->type() == QEvent::Paint)
            realise();
        if (event->type() == QEvent::Show)
            followPalette();
        return QLabel::event(event);
    }

private:
    void realise() const
    {
        if (!m_pending)
            return;
        m_pending = false;
        if (m_action)
            const_cast<ImageLabel*>(this)->setPixmap(m_action->pixmapFromIcon());
    }

    // The sheet's palette(base) is resolved when the sheet is set: after an
    // appearance switch the old panel colour would stay under the new
    // images. Shown under another application palette, it is set again.
    void followPalette()
    {
        const QPalette now = QApplication::palette();
        if (now == m_styledWith)
            return;
        m_styledWith = now;
        if (!styleSheet().isEmpty())
            setStyleSheet(styleSheet());
    }

    CvqImageAction* m_action;
    mutable bool m_pending = false;
    QPalette m_styledWith = QApplication::palette();
};

} // namespace

CvqImageAction::CvqImageAction(const QIcon& icon, QObject* parent)
    : QWidgetAction(parent)
    , m_checkedStyleSheet(QStringLiteral("QLabel{background-color:palette(alternate-base)}"))
    , m_normalStyleSheet(QStringLiteral("QLabel{background-color:palette(base)}"))
    , m_hoverStyleSheet(QStringLiteral("QWidget:hover {background: palette(highlight);}"))
    , m_icon(icon)
{
    init();
}

CvqImageAction::~CvqImageAction()
{
    // The base class deletes the label after this part of us is gone: it
    // must not ask us for the image then.
    if (auto* label = dynamic_cast<ImageLabel*>(m_label.data()))
        label->forgetAction();
}

void CvqImageAction::init()
{
    auto* label = new ImageLabel(this, qobject_cast<QWidget*>(parent()));
    label->setPending();
    m_label = label;
    setDefaultWidget(m_label);
    m_label->setAttribute(Qt::WA_MouseTracking);
    m_label->setContentsMargins(40, 0, 0, 0);
    m_label->setStyleSheet(m_hoverStyleSheet);
    m_label->installEventFilter(this);
}

QIcon CvqImageAction::image() const
{
    return m_icon;
}

void CvqImageAction::setImage(const QIcon& icon)
{
    m_icon = icon;
    if (auto* label = dynamic_cast<ImageLabel*>(m_label.data()))
        label->setPending();
}

QPixmap CvqImageAction::pixmapFromIcon()
{
    QMap<int, QPixmap> byHeight;
    for (const QSize& size : m_icon.availableSizes(QIcon::Normal, QIcon::Off)) {
        const QPixmap pixmap = m_icon.pixmap(size, 1.0, QIcon::Normal, QIcon::Off);
        byHeight.insert(pixmap.height(), pixmap);
    }
    if (qFuzzyCompare(qGuiApp ? qGuiApp->devicePixelRatio() : 1.0, 2.0) && byHeight.contains(32)) {
        QPixmap sharp = byHeight.value(32);
        sharp.setDevicePixelRatio(2.0);
        return sharp;
    }
    return byHeight.value(16);
}

namespace {

// Restyling sends events to the label again; an unchanged sheet is not set twice.
void applySheet(QLabel* label, const QString& sheet)
{
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

} // namespace

bool CvqImageAction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label) {
        if (isEnabled()) {
            switch (event->type()) {
            case QEvent::HoverMove:
                applySheet(m_label, m_hoverStyleSheet);
                break;
            case QEvent::Paint:
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
                break; // setting a style sheet sends these: no feedback loop
            default:
                applySheet(m_label, isChecked() ? m_checkedStyleSheet : m_normalStyleSheet);
                break;
            }
        } else if (event->type() == QEvent::Show) {
            applySheet(m_label, m_normalStyleSheet);
        }
    }
    return QWidgetAction::eventFilter(watched, event);
}

} // namespace Quillmap
