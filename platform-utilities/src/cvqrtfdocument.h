// Rich text as the RTF reader produces it and the writer consumes it: the
// plain text and its character styles in runs.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct CvqRtfStyle {
    QString family = QStringLiteral("Helvetica");
    float size = 12;              // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool hasColor = false;        // false: no foreground colour (reads as opaque black)
    std::uint32_t argb = 0xFF000000;
    QString link;                 // address of a hyperlink field, empty for none

    bool operator==(const CvqRtfStyle&) const = default;
};

struct CvqRtfRun {
    int start = 0;                // in UTF-16 units of the text
    int length = 0;
    CvqRtfStyle style;
};

struct CvqRtfDocument {
    QString text;
    std::vector<CvqRtfRun> runs;  // cover the text in order, no gaps
};
