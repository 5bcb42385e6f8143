/*
 * Draws a mind map: a filled central topic box, with the other topics spread on an ellipse around
 * it and joined to it by curved branches. The setters change m_centralTopic or m_topics and call
 * update(), so paintEvent always redraws from those two fields. The widget accepts keyboard focus
 * and shows a dashed frame while it has it.
 */
#include "mapview.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace host {

MapView::MapView(QWidget* parent)
    : QWidget(parent)
    , m_centralTopic(tr("Central Topic"))
    , m_topics({tr("Ideas"), tr("Tasks"), tr("Resources"), tr("Timeline")})
{
    // StrongFocus lets both Tab and a click give the view focus; main also calls setFocus on it
    // after showing the window.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("MapView"));
    // With auto-fill on, Qt paints the palette's Window colour under paintEvent, so the painter
    // only draws branches and boxes.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xf7, 0xf8, 0xfa));
    setPalette(pal);
}

void MapView::setCentralTopic(const QString& text)
{
    // An unchanged text returns without scheduling a repaint.
    if (m_centralTopic == text)
        return;
    m_centralTopic = text;
    update();
}

void MapView::addTopic(const QString& text)
{
    m_topics.append(text);
    update();
}

void MapView::removeLastTopic()
{
    // On an empty list nothing is removed and no repaint is scheduled.
    if (m_topics.isEmpty())
        return;
    m_topics.removeLast();
    update();
}

QSize MapView::sizeHint() const
{
    return {900, 480};
}

void MapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    const QFontMetrics metrics(font());

    auto box = [&](const QString& text, const QPointF& at, int padding) {
        // Each box is the text advance plus padding on both sides, but only one padding in height.
        // With an advance of 40 and a padding of 14 it is 68 wide, centred on at.
        const QSizeF size(metrics.horizontalAdvance(text) + 2 * padding, metrics.height() + padding);
        return QRectF(at - QPointF(size.width() / 2, size.height() / 2), size);
    };

    const int count = int(m_topics.size());
    // The radii are 32% of the widget size with a floor of 120 by 80. A 1100-pixel-wide view gives
    // radiusX 352.
    const qreal radiusX = qMax(120.0, width() * 0.32);
    const qreal radiusY = qMax(80.0, height() * 0.32);
    for (int i = 0; i < count; ++i) {
        // Topics are evenly spaced starting at -45°, which is up and right since Qt's y grows
        // downward. Four topics sit at -45°, 45°, 135° and 225°.
        const qreal angle = 2 * M_PI * i / qMax(1, count) - M_PI / 4;
        const QPointF at = centre + QPointF(radiusX * qCos(angle), radiusY * qSin(angle));
        QPainterPath branch(centre);
        // Both control points lie on the x midpoint, one at the centre's height and one at the
        // topic's. The branch leaves and arrives horizontally in an S shape.
        branch.cubicTo(QPointF((centre.x() + at.x()) / 2, centre.y()), QPointF((centre.x() + at.x()) / 2, at.y()), at);
        painter.setPen(QPen(QColor(0x5b, 0x8d, 0xd6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(branch);
        const QRectF topic = box(m_topics.at(i), at, 14);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(topic, 8, 8);
        painter.setPen(Qt::black);
        painter.drawText(topic, Qt::AlignCenter, m_topics.at(i));
    }

    // The central box is drawn after the branches so it covers their starting ends.
    const QRectF central = box(m_centralTopic, centre, 24);
    painter.setPen(QPen(QColor(0x2d, 0x5f, 0xa8), 2));
    painter.setBrush(QColor(0x3b, 0x78, 0xd0));
    painter.drawRoundedRect(central, 12, 12);
    painter.setPen(Qt::white);
    painter.drawText(central, Qt::AlignCenter, m_centralTopic);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0x3b, 0x78, 0xd0), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // The rect is inset so the 1-pixel dashed pen lies wholly inside the widget.
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

} // namespace host
