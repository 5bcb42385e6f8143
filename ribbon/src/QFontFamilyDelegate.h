// Draws each entry of the font family list in its own font, with a TrueType
// or bitmap mark and, for fonts of another script, a sample in that script.
#pragma once

#include "ribbondeck_export.h"

#include <QAbstractItemDelegate>
#include <QIcon>

class QFont;
class QRect;

class RIBBONDECK_EXPORT QFontFamilyDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit QFontFamilyDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon m_truetype;
    QIcon m_bitmap;
};

// Keeps a tall font inside rect: shrinks the font (never below 1 point) and
// moves the rectangle's top so the text fits.
RIBBONDECK_EXPORT void adjustAlignment(const QString& text, int flags, QRect& rect, QFont& font);
