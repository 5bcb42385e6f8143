#include "CTaskResourcesAdapter.h"

#include "CTaskResourcesWidget.h"
#include "ResourcesPickerLook.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QWidgetAction>

namespace {

// The second radio's sheet ends its row with this padding.
const int kLastRadioBottomPadding = 5;

// A source radio. Its style sheet keeps the palette the radio was polished
// with, so it would miss the appearance switches the list beside it follows:
// it takes the application's palette again whenever it shows or that palette
// changes, and on a dark palette its indicator gets an edge. The radio above
// the list gets the bottom padding the second radio's sheet gives, or its
// label and indicator end on the list's edge.
class SourceRadioButton final : public QRadioButton {
public:
    void setLastAboveList(bool last)
    {
        m_bottomPadding = last ? kLastRadioBottomPadding : 0;
        updateGeometry();
    }

    QSize sizeHint() const override { return QRadioButton::sizeHint() + QSize(0, m_bottomPadding); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::ApplicationPaletteChange) {
            const QPalette application = QApplication::palette(this);
            if (palette() != application)
                setPalette(application);
        }
        return QRadioButton::event(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QRadioButton::paintEvent(event);
        if (!TaskResourcesLook::needsIndicatorEdge(palette()))
            return;
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRectF ring = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(TaskResourcesLook::indicatorEdge(palette()));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring.adjusted(1.5, 1.5, -0.5, -0.5));
    }

private:
    int m_bottomPadding = 0;
};

} // namespace

CTaskResourcesAdapter::CTaskResourcesAdapter(bool offerSecondSource, QObject* parent)
    : QObject(parent)
    , m_offerSecondSource(offerSecondSource)
{
}

CTaskResourcesAdapter::~CTaskResourcesAdapter()
{
    // Placed widgets belong to their menu actions; the others are still ours.
    for (QWidget* widget : {static_cast<QWidget*>(m_widget.data()), static_cast<QWidget*>(m_mapRadio.data()),
                            static_cast<QWidget*>(m_secondRadio.data())})
        if (widget && !widget->parent())
            delete widget;
}

void CTaskResourcesAdapter::setHasResource(const std::function<bool(const QString&, const QString&)>& hasResource)
{
    m_hasResource = hasResource;
}

void CTaskResourcesAdapter::setResourceClicked(const std::function<bool(int)>& onResourceClicked)
{
    m_onResourceClicked = onResourceClicked;
}

void CTaskResourcesAdapter::setResourceCount(const std::function<int()>& resourceCount)
{
    m_resourceCount = resourceCount;
}

void CTaskResourcesAdapter::setupAdapter()
{
    m_widget = new CTaskResourcesWidget(m_resourceCount, nullptr);
    auto* group = new QButtonGroup(this);
    auto* mapRadio = new SourceRadioButton;
    m_mapRadio = mapRadio;
    m_secondRadio = new SourceRadioButton;
    m_mapRadio->setStyleSheet(QStringLiteral("padding-left: 20px; padding-top: 5px; spacing: 20px;"));
    m_secondRadio->setStyleSheet(
        QStringLiteral("padding-left: 20px; padding-top: 5px; padding-bottom: 5px; spacing: 20px;"));
    m_mapRadio->setFocusPolicy(Qt::NoFocus);
    m_secondRadio->setFocusPolicy(Qt::NoFocus);
    if (!m_offerSecondSource)
        m_secondRadio->hide();
    mapRadio->setLastAboveList(!m_offerSecondSource);
    group->setExclusive(true);
    group->addButton(m_mapRadio);
    group->addButton(m_secondRadio);
    m_mapRadio->setChecked(true);
    connect(m_mapRadio, &QRadioButton::clicked, this, &CTaskResourcesAdapter::setMapResourcesList);
    connect(m_secondRadio, &QRadioButton::clicked, this, &CTaskResourcesAdapter::setTarnwickList);
    connect(m_widget, &CTaskResourcesWidget::updateData, this, &CTaskResourcesAdapter::updateData);
    m_widget->setHasResource(m_hasResource);
    m_widget->setResourceClicked(m_onResourceClicked);
}

QWidgetAction* CTaskResourcesAdapter::getResourcesListAction(QMenu* menu)
{
    if (!menu || !m_widget)
        return nullptr;
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(m_widget);
    menu->addAction(action);
    m_widget->setMenu(menu);
    return action;
}

QWidgetAction* CTaskResourcesAdapter::getRadioButtonAction(const QString& identifier, const QString& title, QMenu* menu)
{
    QRadioButton* radio = nullptr;
    if (identifier == ID_RESOURCE_GALLERY_MAP_VALUE)
        radio = m_mapRadio;
    else if (identifier == ID_RESOURCE_GALLERY_PELLORY_VALUE)
        radio = m_secondRadio;
    if (!radio || !menu)
        return nullptr;
    radio->setText(title);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(radio);
    if (radio == m_secondRadio && !m_offerSecondSource) {
        // A menu shows the widget of every visible action, and the host's
        // menu validation may show the action again: keep it hidden.
        action->setVisible(false);
        connect(action, &QAction::visibleChanged, action, [action] {
            if (action->isVisible())
                action->setVisible(false);
        });
    }
    menu->addAction(action);
    return action;
}

int CTaskResourcesAdapter::getTaskResourcesType() const
{
    return m_mapRadio && m_mapRadio->isChecked() ? MapResources : PelloryResources;
}

void CTaskResourcesAdapter::resetData(const QString& title, const QList<QString>& names)
{
    if (m_widget)
        m_widget->resetData(title, names);
}

void CTaskResourcesAdapter::switchResources(ESourceOfResources source)
{
    if (m_widget)
        emit m_widget->selectedResourcesFrom(source);
}

void CTaskResourcesAdapter::setMapResourcesList()
{
    switchResources(MapResources);
}

void CTaskResourcesAdapter::setTarnwickList()
{
    switchResources(PelloryResources);
}
