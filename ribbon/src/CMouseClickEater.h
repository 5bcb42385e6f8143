// Swallows mouse clicks, moves and hover on the widgets it filters (the labels
// of text separators), so they take no part in menu interaction.
#pragma once

#include "ribbondeck_export.h"

#include <QObject>

namespace Quillmap {

class RIBBONDECK_EXPORT CMouseClickEater : public QObject {
    Q_OBJECT
public:
    explicit CMouseClickEater(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Quillmap
