// The kit's own texts in German, installed by RibbonBar::loadTranslation for
// a German locale. The kit ships no translation files: the table is small and
// lives in code, so it cannot go missing beside the library.
#pragma once

#include <QTranslator>

namespace Qtitan::detail {

class RibbonTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    // Languages the table has texts for ("de").
    static bool hasLanguage(const QString& language);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;
};

} // namespace Qtitan::detail
