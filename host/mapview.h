// The host's map view: a small mind map drawn with QPainter, the widget that
// takes keyboard focus back after a ribbon command.
#pragma once

#include <QStringList>
#include <QWidget>

namespace host {

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);

    QString centralTopic() const { return m_centralTopic; }
    QStringList topics() const { return m_topics; }
    void setCentralTopic(const QString& text);
    void addTopic(const QString& text);
    void removeLastTopic();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_centralTopic;
    QStringList m_topics;
};

} // namespace host
