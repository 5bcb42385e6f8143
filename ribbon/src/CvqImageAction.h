// A menu entry that shows only an image (the line-end styles of connector
// menus): a widget action whose label carries the image and its own hover,
// checked and normal backgrounds. The label renders the image when it is
// first polished, measured or shown.
//
// Ownership: a child of its menu; the label is a child of the menu too.
#pragma once

#include "ribbondeck_export.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidgetAction>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqImageAction : public QWidgetAction {
    Q_OBJECT
public:
    CvqImageAction(const QIcon& icon, QObject* parent);
    ~CvqImageAction() override;

    QIcon image() const;
    void setImage(const QIcon& icon);
    // The 32-pixel rendering on double-density screens, else the 16-pixel one.
    virtual QPixmap pixmapFromIcon();

    QLabel* label() const { return m_label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init();

    QPointer<QLabel> m_label;
    QString m_checkedStyleSheet;
    QString m_normalStyleSheet;
    QString m_hoverStyleSheet;
    QIcon m_icon;
};

} // namespace Quillmap
