// The kit's tool tip: a bold title over an optional text, shown for ribbon
// controls. At most one exists at a time (instance()). Its Qt parent is the
// widget it is shown for; it goes when that widget is left or clicked, or
// after ten seconds.
#pragma once

#include <QIcon>
#include <QWidget>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT ToolTip : public QWidget {
    Q_OBJECT
public:
    enum WrapMode { NoWrap = 0, NativeWrap = 1 };

    ToolTip(const QString& title, const QString& text, const QIcon& icon, QWidget* parent);
    ~ToolTip() override;

    // Shows (or updates) the tip for widget w near globalPos.
    static void showToolTip(const QPoint& globalPos, const QString& title, const QString& text,
                            const QIcon& icon, QWidget* w);
    static ToolTip* instance();
    static bool isToolTipVisible();
    // Hides the tip; it is deleted later.
    static void hideToolTip();
    // Closes and deletes the tip now.
    static void closeToolTip();

    static void setWrapMode(WrapMode mode);
    static WrapMode wrapMode();
    static void setIconVisible(bool visible);
    static bool isIconVisible();

    QString title() const;
    void setTitle(const QString& title);
    QString text() const;
    void setText(const QString& text);
    QIcon icon() const;
    void setIcon(const QIcon& icon);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan
