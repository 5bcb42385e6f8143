/*
 * The Office 2016 look. A theme selects a colour set, and standardPalette builds the palette from
 * it: many roles for the dark themes, only the window and text colours for the light ones.
 * Changing the theme resets the application palette and repaints every widget when this style is
 * in use. Three standard icons are handed out as deferred icons that ask OfficeStyle for the real
 * icon only when first used. The menu part of a RibbonButton is hit-tested with the ribbon
 * painter's geometry so clicks match what is drawn.
 */
#include "qtitan/Office2016Style.h"

#include "qtitan/RibbonButton.h"
#include "ribboncolors.h"
#include "ribbonpainter.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QWidget>

namespace Qtitan {

struct Office2016Style::Private {
    Theme theme = Colorful;
};

Office2016Style::Office2016Style() : d(std::make_unique<Private>())
{
}

Office2016Style::~Office2016Style() = default;

Office2016Style::Theme Office2016Style::theme() const
{
    return d->theme;
}

void Office2016Style::setTheme(Theme theme)
{
    // An unchanged theme returns at once, with no palette reset and no signal.
    if (d->theme == theme)
        return;
    d->theme = theme;
    // The palette is applied only when this style is the application style, either directly or as
    // the proxy wrapping it.
    if (QApplication::style() == this || (QApplication::style() && QApplication::style()->proxy() == this)) {
        QApplication::setPalette(standardPalette());
        const auto widgets = QApplication::allWidgets();
        // Every widget is asked to repaint, not just the ones whose palette changed.
        for (QWidget* w : widgets)
            w->update();
    }
    // Emitted whether or not the style is in use by the application.
    emit themeChanged(theme);
}

QPalette Office2016Style::standardPalette() const
{
    const detail::RibbonColors& c = detail::colorsForTheme(d->theme);
    // Starts from the base style's palette so that roles left unset keep the base values.
    QPalette p = baseStyle() ? baseStyle()->standardPalette() : QProxyStyle::standardPalette();
    const bool dark = d->theme == DarkGray || d->theme == Black;
    if (dark) {
        const QColor text = c.buttonText;
        p.setColor(QPalette::Window, c.page);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, c.popupBackground);
        p.setColor(QPalette::AlternateBase, c.page);
        p.setColor(QPalette::Text, text);
        // Button and bevel shades are derived from the page colour: lighter(115) is 15% brighter,
        // darker(150) a third dimmer.
        p.setColor(QPalette::Button, c.page.lighter(115));
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::ToolTipBase, c.tipBackground);
        p.setColor(QPalette::ToolTipText, c.tipText);
        p.setColor(QPalette::PlaceholderText, c.disabledText);
        p.setColor(QPalette::Light, c.page.lighter(150));
        p.setColor(QPalette::Midlight, c.page.lighter(125));
        p.setColor(QPalette::Mid, c.page.darker(120));
        p.setColor(QPalette::Dark, c.page.darker(150));
        p.setColor(QPalette::Shadow, Qt::black);
        // Disabled texts on the dark themes get the theme's own faint colour.
        p.setColor(QPalette::Disabled, QPalette::WindowText, c.disabledText);
        p.setColor(QPalette::Disabled, QPalette::Text, c.disabledText);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, c.disabledText);
    } else {
        // Light themes set only the window colour and the active and inactive texts.
        p.setColor(QPalette::Window, c.page);
        // Disabled texts keep the base palette's fainter colour.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::ButtonText, c.buttonText);
            p.setColor(group, QPalette::WindowText, c.buttonText);
        }
    }
    // Highlight and its text are the same for every theme.
    p.setColor(QPalette::Highlight, QColor(0x2b, 0x57, 0x9a));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

int Office2016Style::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    return OfficeStyle::styleHint(hint, option, widget, returnData);
}

QPixmap Office2016Style::standardPixmap(StandardPixmap pixmap, const QStyleOption* option,
                                        const QWidget* widget) const
{
    return OfficeStyle::standardPixmap(pixmap, option, widget);
}

namespace {

// A standard icon made when first drawn. Every menu bar, the ribbon bar
// among them, makes the icon of its extension button at once, and a reduced
// group its folder icon; making one decodes a whole set of images that are
// mostly never shown.
class DeferredStandardIconEngine final : public QIconEngine {
public:
    DeferredStandardIconEngine(const OfficeStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Each override goes through icon(), so the real icon is made on the first paint, query or
        // added pixmap.
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return m_made ? m_icon.isNull() : false; } // only icons every style has are deferred
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    QString key() const override { return QStringLiteral("QtitanDeferredStandardIcon"); }
    QIconEngine* clone() const override
    {
        // A clone copies the made icon and the flag, so a copy of a drawn icon does not make it
        // again; a copy taken before the first draw makes its own.
        auto* copy = new DeferredStandardIconEngine(m_style, m_which, m_widget);
        copy->m_icon = m_icon;
        copy->m_made = m_made;
        return copy;
    }

private:
    QIcon& icon()
    {
        if (!m_made) {
            // The flag is set before making, so a style that is gone leaves an empty icon and the
            // icon is never made again.
            m_made = true;
            if (m_style)
                m_icon = m_style->OfficeStyle::standardIcon(m_which, nullptr, m_widget);
        }
        return m_icon;
    }

    // Guarded pointers: a style deleted before the first draw yields an empty icon, and a deleted
    // widget is passed on as null.
    QPointer<const OfficeStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    QIcon m_icon;
    bool m_made = false;
};

} // namespace

QIcon Office2016Style::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
    case SP_FileDialogDetailedView:
        // Only requests without an option are deferred, since the engine keeps no option.
        if (!option)
            return QIcon(new DeferredStandardIconEngine(this, icon, widget));
        break;
    default:
        break;
    }
    return OfficeStyle::standardIcon(icon, option, widget);
}

QRect Office2016Style::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl subControl, const QWidget* widget) const
{
    // The menu part of a ribbon split button is its lower part (large) or its
    // arrow (small), which is what a click is tested against.
    if (control == CC_ToolButton && subControl == SC_ToolButtonMenu && qobject_cast<const RibbonButton*>(widget)) {
        // A non-tool-button option falls through to OfficeStyle's rectangle.
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option))
            return detail::ribbonButtonMenuRect(*button);
    }
    return OfficeStyle::subControlRect(control, option, subControl, widget);
}

} // namespace Qtitan
