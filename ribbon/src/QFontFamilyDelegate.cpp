/*
 * Draws rows of a font-family list. Each row shows a TrueType or bitmap icon, then the family
 * name, drawn in that family when it covers Latin. When a non-Latin script suits the family, a
 * sample of that script follows the name. writingSystemForFont chooses the script from the
 * family's writing systems and the system UI language. adjustAlignment shrinks a font whose ascent
 * exceeds the row and raises a text rectangle that would overflow. sizeHint uses one and a half
 * times the option font's size, separately from paint's two extra points.
 */
#include "QFontFamilyDelegate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

QFontDatabase::WritingSystem writingSystemForScript(QLocale::Script script)
{
    switch (script) {
    case QLocale::LatinScript: return QFontDatabase::Latin;
    case QLocale::GreekScript: return QFontDatabase::Greek;
    case QLocale::CyrillicScript: return QFontDatabase::Cyrillic;
    case QLocale::ArmenianScript: return QFontDatabase::Armenian;
    case QLocale::HebrewScript: return QFontDatabase::Hebrew;
    case QLocale::ArabicScript: return QFontDatabase::Arabic;
    case QLocale::SyriacScript: return QFontDatabase::Syriac;
    case QLocale::ThaanaScript: return QFontDatabase::Thaana;
    case QLocale::DevanagariScript: return QFontDatabase::Devanagari;
    case QLocale::BanglaScript: return QFontDatabase::Bengali;
    case QLocale::GurmukhiScript: return QFontDatabase::Gurmukhi;
    case QLocale::GujaratiScript: return QFontDatabase::Gujarati;
    case QLocale::OdiaScript: return QFontDatabase::Oriya;
    case QLocale::TamilScript: return QFontDatabase::Tamil;
    case QLocale::TeluguScript: return QFontDatabase::Telugu;
    case QLocale::KannadaScript: return QFontDatabase::Kannada;
    case QLocale::MalayalamScript: return QFontDatabase::Malayalam;
    case QLocale::SinhalaScript: return QFontDatabase::Sinhala;
    case QLocale::ThaiScript: return QFontDatabase::Thai;
    case QLocale::LaoScript: return QFontDatabase::Lao;
    case QLocale::TibetanScript: return QFontDatabase::Tibetan;
    case QLocale::MyanmarScript: return QFontDatabase::Myanmar;
    case QLocale::GeorgianScript: return QFontDatabase::Georgian;
    case QLocale::KhmerScript: return QFontDatabase::Khmer;
    case QLocale::SimplifiedHanScript: return QFontDatabase::SimplifiedChinese;
    case QLocale::TraditionalHanScript: return QFontDatabase::TraditionalChinese;
    case QLocale::JapaneseScript: return QFontDatabase::Japanese;
    case QLocale::KoreanScript: return QFontDatabase::Korean;
    case QLocale::OghamScript: return QFontDatabase::Ogham;
    case QLocale::RunicScript: return QFontDatabase::Runic;
    case QLocale::NkoScript: return QFontDatabase::Nko;
    // Scripts without a matching writing system give Any, which means no sample is drawn.
    default: return QFontDatabase::Any;
    }
}

QFontDatabase::WritingSystem systemWritingSystem()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // The first UI language's script is preferred over the system locale's own script.
    const QLocale::Script script =
        languages.isEmpty() ? QLocale::system().script() : QLocale(languages.first()).script();
    return writingSystemForScript(script);
}

// The script a family's sample is shown in; Any for none.
QFontDatabase::WritingSystem writingSystemForFont(const QFont& font, bool* hasLatin)
{
    QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(font.families().value(0));
    // Vietnamese is dropped and Latin is removed but noted, so the list keeps only other scripts.
    // Example: a Latin and Cyrillic family under a Greek UI fails every test below and gives Any.
    systems.removeAll(QFontDatabase::Vietnamese);
    *hasLatin = systems.removeAll(QFontDatabase::Latin) > 0;
    if (systems.isEmpty())
        return QFontDatabase::Any;
    const QFontDatabase::WritingSystem system = systemWritingSystem();
    if (systems.contains(system))
        return system;
    // A UI in either Chinese script accepts the other Chinese set.
    if (system == QFontDatabase::TraditionalChinese && systems.contains(QFontDatabase::SimplifiedChinese))
        return QFontDatabase::SimplifiedChinese;
    if (system == QFontDatabase::SimplifiedChinese && systems.contains(QFontDatabase::TraditionalChinese))
        return QFontDatabase::TraditionalChinese;
    // last is the highest of the remaining systems in the enum's order. A Latin family gets a
    // sample only in three cases: one system beyond Cyrillic, up to two between Armenian and
    // Vietnamese, or up to five in the Chinese to Korean range. A family without Latin always gets
    // its last system.
    const QFontDatabase::WritingSystem last = systems.last();
    const qsizetype n = systems.size();
    if (!*hasLatin || (n == 1 && last > QFontDatabase::Cyrillic)
        || (n <= 2 && last > QFontDatabase::Armenian && last < QFontDatabase::Vietnamese)
        || (n <= 5 && last >= QFontDatabase::SimplifiedChinese && last <= QFontDatabase::Korean))
        return last;
    return QFontDatabase::Any;
}

} // namespace

void adjustAlignment(const QString& text, int flags, QRect& rect, QFont& font)
{
    const QFontMetricsF metricsF(font);
    // The font shrinks only when its ascent exceeds the rectangle, scaled by height over tight
    // text height. Example: 12pt, a rectangle 10 high and text 15 high give 8pt.
    if (metricsF.ascent() > rect.height()) {
        const qreal h = rect.height();
        const qreal t = metricsF.tightBoundingRect(text).height();
        if (h < t && t > 0)
            font.setPointSize(std::max(1, int(font.pointSizeF() * h / t)));
    }
    const QFontMetrics metrics(font);
    // When the text fits but the aligned layout is taller, the top moves up to the layout's top.
    if (metrics.tightBoundingRect(text).height() <= rect.height()) {
        const QRect bounds = metrics.boundingRect(rect, flags, text);
        if (bounds.height() > rect.height())
            rect.setTop(bounds.top());
    }
}

// The icons come from Qt's common style resources.
QFontFamilyDelegate::QFontFamilyDelegate(QObject* parent)
    : QAbstractItemDelegate(parent)
    , m_truetype(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fonttruetype-16.png"))
    , m_bitmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fontbitmap-16.png"))
{
}

void QFontFamilyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font(option.font);
    // The font is two points above the option font's resolved size, and never below 1.
    font.setPointSize(std::max(1, QFontInfo(font).pointSize() + 2));
    QFont sampleFont(font);
    sampleFont.setFamilies({text});

    bool hasLatin = false;
    const QFontDatabase::WritingSystem system = writingSystemForFont(sampleFont, &hasLatin);
    // Names of families without Latin are drawn in the enlarged option font.
    if (hasLatin)
        font = sampleFont;

    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        // The painter is saved only for selected rows, where the brush and pen change.
        painter->save();
        painter->setBrush(option.palette.highlight());
        painter->setPen(Qt::NoPen);
        painter->drawRect(option.rect);
        painter->setPen(QPen(option.palette.highlightedText(), 0));
    }

    // The icon is chosen by the family name's scalability.
    const QIcon& icon = QFontDatabase::isSmoothlyScalable(text) ? m_truetype : m_bitmap;
    const QSize actual = icon.actualSize(option.rect.size());
    const QRect iconRect = QStyle::alignedRect(option.direction, option.displayAlignment | Qt::AlignLeft | Qt::AlignVCenter,
                                               actual, option.rect);
    icon.paint(painter, iconRect, Qt::AlignLeft | Qt::AlignVCenter);
    QRect r = option.rect;
    // The text starts 4px past the icon on the reading side.
    if (option.direction == Qt::RightToLeft)
        r.setRight(r.right() - actual.width() - 4);
    else
        r.setLeft(r.left() + actual.width() + 4);

    const QFont previous = painter->font();
    const int flags = int(QStyle::visualAlignment(option.direction, option.displayAlignment)) | Qt::AlignVCenter
        | Qt::TextSingleLine;
    QRect textRect = r;
    // This may lower the font's size and move the rectangle's top.
    adjustAlignment(text, flags, textRect, font);
    painter->setFont(font);
    painter->drawText(textRect, flags, text);

    if (system != QFontDatabase::Any) {
        // The width uses the name's font plus two spaces, so the sample starts after the name and
        // a gap.
        const int w = painter->fontMetrics().horizontalAdvance(text + QStringLiteral("  "));
        QRect sampleRect = r;
        if (option.direction == Qt::RightToLeft)
            sampleRect.setRight(sampleRect.right() - w);
        else
            sampleRect.setLeft(sampleRect.left() + w);
        const QString sample = QFontDatabase::writingSystemSample(system);
        QFont shown = font;
        // shown is adjusted only to place sampleRect; the sample itself is drawn with sampleFont
        // or with the name's font.
        adjustAlignment(sample, flags, sampleRect, shown);
        // The sample uses the family's unadjusted font whenever it differs from the font the name
        // was drawn with.
        if (sampleFont != font)
            painter->setFont(sampleFont);
        painter->drawText(sampleRect, flags, sample);
    }
    // The font is restored here for every row, because save() ran only for selected ones.
    painter->setFont(previous);
    if (selected)
        painter->restore();
}

QSize QFontFamilyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont font(option.font);
    // Example: 10pt becomes 15pt. The width covers the name alone, with no icon or sample.
    font.setPointSize(std::max(1, QFontInfo(font).pointSize() * 3 / 2));
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}
