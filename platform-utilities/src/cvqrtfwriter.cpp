/*
 * Turns a CvqRtfDocument into RTF text. write first builds Tables by scanning every run for font
 * families and RGB colours. It then emits the header and both tables, and writes the runs in
 * order, wrapping each stretch of neighbouring runs that share a non-empty link in one HYPERLINK
 * field. writeRun looks up font and colour indexes in Tables, so Tables must be built from the
 * same document. All text passes through appendEscaped, whose rules depend on where the text
 * lands.
 */
#include "cvqrtfwriter.h"

#include <cmath>
#include <map>

namespace {

enum class Context { Text, FontName, Instruction };

void appendEscaped(QString& out, QStringView text, Context context)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u';' && context == Context::FontName) {
            out += QLatin1String("\\'3b"); // a plain ";" would end the name
        } else if (u == u'"' && context == Context::Instruction) {
            out += QLatin1String("%22"); // a quote would end the address
        } else if (u == u'\n' && context == Context::Text) {
            out += QLatin1String("\\par\n");
        } else if (u == 0x2028 && context == Context::Text) {
            out += QLatin1String("\\line ");
        } else if (u == u'\t' && context == Context::Text) {
            out += QLatin1String("\\tab ");
        } else if (u == u'\f' && context == Context::Text) {
            out += QLatin1String("\\page ");
        } else if (u < 0x20) {
            out += QStringLiteral("\\'%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(static_cast<short>(u));
        }
    }
}

class Tables {
public:
    explicit Tables(const CvqRtfDocument& doc)
    {
        for (const CvqRtfRun& run : doc.runs) {
            if (!m_fonts.count(run.style.family)) {
                const int index = static_cast<int>(m_fonts.size());
                m_fonts.emplace(run.style.family, index);
                m_fontOrder.push_back(run.style.family);
            }
            if (run.style.hasColor) {
                // Alpha is dropped, so colours differing only in alpha share one entry.
                const std::uint32_t rgb = run.style.argb & 0xFFFFFF;
                if (!m_colors.count(rgb)) {
                    // The colour table starts with an empty entry, so \cf0 means the default
                    // colour.
                    const int index = static_cast<int>(m_colors.size()) + 1; // 0 is "no colour"
                    m_colors.emplace(rgb, index);
                    m_colorOrder.push_back(rgb);
                }
            }
        }
        // A document with no runs still gets one font, so \deff0 names an existing entry.
        if (m_fontOrder.empty())
            m_fontOrder.push_back(CvqRtfStyle().family);
    }

    // at() throws for a family or colour the constructor never saw.
    int font(const QString& family) const { return m_fonts.at(family); }
    int color(const CvqRtfStyle& style) const { return style.hasColor ? m_colors.at(style.argb & 0xFFFFFF) : 0; }

    void write(QString& out) const
    {
        out += QLatin1String("{\\fonttbl");
        for (std::size_t i = 0; i < m_fontOrder.size(); ++i) {
            out += QStringLiteral("{\\f%1\\fnil ").arg(i);
            appendEscaped(out, m_fontOrder[i], Context::FontName);
            out += QLatin1String(";}");
        }
        out += QLatin1String("}\n{\\colortbl;");
        for (const std::uint32_t rgb : m_colorOrder)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(rgb >> 16).arg((rgb >> 8) & 0xFF).arg(rgb & 0xFF);
        out += QLatin1String("}\n");
    }

private:
    std::map<QString, int> m_fonts;
    std::vector<QString> m_fontOrder;
    std::map<std::uint32_t, int> m_colors;
    std::vector<std::uint32_t> m_colorOrder;
};

void writeRun(QString& out, const CvqRtfDocument& doc, const CvqRtfRun& run, const Tables& tables)
{
    const CvqRtfStyle& s = run.style;
    out += QStringLiteral("{\\f%1").arg(tables.font(s.family));
    // Points become half points, rounded: a size of 10.5 gives \fs21. A size that rounds to zero
    // or less writes no \fs.
    const long halfPoints = std::lround(static_cast<double>(s.size) * 2);
    if (halfPoints > 0)
        out += QStringLiteral("\\fs%1").arg(halfPoints);
    if (s.bold)
        out += QLatin1String("\\b");
    if (s.italic)
        out += QLatin1String("\\i");
    if (s.underline)
        out += QLatin1String("\\ul");
    if (s.strikethrough)
        out += QLatin1String("\\strike");
    // The trailing space ends the control word, so text starting with a letter or digit is not
    // read as part of it.
    out += QStringLiteral("\\cf%1 ").arg(tables.color(s));
    appendEscaped(out, QStringView(doc.text).mid(run.start, run.length), Context::Text);
    out += u'}';
}

} // namespace

QString CvqRtfWriter::write(const CvqRtfDocument& doc)
{
    const Tables tables(doc);
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n");
    tables.write(out);
    out += QLatin1String("\\pard\\plain\n");
    // Each branch advances i. The inner loop stops at the first run whose link differs, which the
    // outer loop then handles.
    for (std::size_t i = 0; i < doc.runs.size();) {
        const QString& link = doc.runs[i].style.link;
        if (link.isEmpty()) {
            writeRun(out, doc, doc.runs[i], tables);
            ++i;
            continue;
        }
        // One field for all neighbouring runs of the same link.
        out += QLatin1String("{\\field{\\*\\fldinst{HYPERLINK \"");
        appendEscaped(out, link, Context::Instruction);
        out += QLatin1String("\"}}{\\fldrslt ");
        for (; i < doc.runs.size() && doc.runs[i].style.link == link; ++i)
            writeRun(out, doc, doc.runs[i], tables);
        out += QLatin1String("}}");
    }
    out += QLatin1String("}");
    return out;
}
