/*
 * Answers Qt's translation lookups from a fixed German table held in code. translate() gives a
 * text only for contexts that begin with "Qtitan::" and returns an empty string otherwise. An
 * empty string lets Qt try the next installed translator or keep the source text. Disambiguation
 * and plural count are ignored, so one source text has one German text in every class.
 */
#include "ribbontranslator.h"

#include <QHash>

#include <cstring>

namespace Qtitan::detail {

namespace {

// Source text to German, for every class of the kit (their contexts all
// start with "Qtitan::"); a text means the same in each class it appears in.
const QHash<QByteArray, QString>& german()
{
    // Built once, on the first call, as a function-local static. Keys are the raw source bytes, so
    // a lookup must match the English text exactly, punctuation included. This is why each variant
    // of "Customize the Ribbon" has its own entry.
    static const QHash<QByteArray, QString> table = {
        {"Minimize the Ribbon", QStringLiteral("Menüband minimieren")},
        {"Customize the Ribbon...", QStringLiteral("Menüband anpassen…")},
        {"Customize the Ribbon", QStringLiteral("Menüband anpassen")},
        {"Customize the Ribbon.", QStringLiteral("Menüband anpassen.")},
        {"Customize the Ribbon:", QStringLiteral("Menüband anpassen:")},
        {"Customize Ribbon", QStringLiteral("Menüband anpassen")},
        {"Commands can only be added to custom groups. Select a custom group, or make one with New Group, and try again.",
         QStringLiteral("Befehle können nur eigenen Gruppen hinzugefügt werden. Wählen Sie eine eigene Gruppe, oder "
                        "legen Sie eine mit „Neue Gruppe“ an, und versuchen Sie es erneut.")},
        {"Add commands to groups of your own, make tabs and groups, and show or hide tabs.",
         QStringLiteral("Fügen Sie eigenen Gruppen Befehle hinzu, legen Sie Registerkarten und Gruppen an, und blenden "
                        "Sie Registerkarten ein oder aus.")},
        {"Choose commands from:", QStringLiteral("Befehle auswählen:")},
        {"Customizations:", QStringLiteral("Anpassungen:")},
        {"Main Tabs", QStringLiteral("Hauptregisterkarten")},
        {"All Tabs", QStringLiteral("Alle Registerkarten")},
        {"Add >>", QStringLiteral("Hinzufügen >>")},
        {"<< Remove", QStringLiteral("<< Entfernen")},
        {"New Tab", QStringLiteral("Neue Registerkarte")},
        {"New Group", QStringLiteral("Neue Gruppe")},
        {"Rename...", QStringLiteral("Umbenennen…")},
        {"Rename", QStringLiteral("Umbenennen")},
        {"Display name:", QStringLiteral("Anzeigename:")},
        {"Reset", QStringLiteral("Zurücksetzen")},
        {"Move Up", QStringLiteral("Nach oben")},
        {"Move Down", QStringLiteral("Nach unten")},
        {"General", QStringLiteral("Allgemein")},
        {"General options for working with the ribbon.",
         QStringLiteral("Allgemeine Optionen für die Arbeit mit dem Menüband.")},
        {"Colour theme:", QStringLiteral("Farbschema:")},
        {"Colorful", QStringLiteral("Farbig")},
        {"White", QStringLiteral("Weiß")},
        {"Dark Gray", QStringLiteral("Dunkelgrau")},
        {"Black", QStringLiteral("Schwarz")},
        {"Ribbon:", QStringLiteral("Menüband:")},
        {"These options take effect at once.", QStringLiteral("Diese Optionen wirken sofort.")},
        {"Scroll left", QStringLiteral("Nach links blättern")},
        {"Scroll right", QStringLiteral("Nach rechts blättern")},
    };
    return table;
}

} // namespace

bool RibbonTranslator::hasLanguage(const QString& language)
{
    // Only the exact string "de" matches; a name such as "de_DE" does not.
    return language == QLatin1String("de");
}

QString RibbonTranslator::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Comparing the first 8 bytes checks for the "Qtitan::" prefix. Other contexts get an empty
    // answer, and so does a null context or source.
    if (!context || !sourceText || std::strncmp(context, "Qtitan::", 8) != 0)
        return {};
    return german().value(QByteArray(sourceText));
}

bool RibbonTranslator::isEmpty() const
{
    // Reports the translator as holding texts, since nothing is loaded into it from a file.
    return false;
}

} // namespace Qtitan::detail
