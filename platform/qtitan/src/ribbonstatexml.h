// The saved-state document of a ribbon's customisation:
//
//   <RibbonBar version="1">
//     <RibbonPage nameId="..." title="..." visible="true" [type="CustomPage"]>
//       <RibbonGroup nameId="..." title="..." [type="CustomGroup" | "CopyGroup"]>
//         <RibbonAction nameId="..."/>        (custom and copied groups only)
//
// Writing and strict reading only; what the ids name is the manager's business.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace Qtitan::detail {

inline const QString customPageType = QStringLiteral("CustomPage");
inline const QString customGroupType = QStringLiteral("CustomGroup");
inline const QString copyGroupType = QStringLiteral("CopyGroup");

struct StoredGroup {
    QString id;
    QString type;   // empty for a group of the ribbon's own
    QString title;
    QStringList actions;
};

struct StoredPage {
    QString id;
    QString type;   // empty or customPageType
    QString title;
    bool visible = true;
    QList<StoredGroup> groups;
};

bool writeRibbonState(QIODevice* device, const QList<StoredPage>& pages, bool autoFormatting);

// The pages of the first RibbonBar element; nothing when the document is not
// well-formed or does not have exactly the structure above.
std::optional<QList<StoredPage>> readRibbonState(QIODevice* device);

} // namespace Qtitan::detail
