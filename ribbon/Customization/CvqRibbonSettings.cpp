#include "CvqRibbonSettings.h"

#include "CvqRibbonCustomizeManager.h"

#include <qtitan/RibbonBar.h>

#include <QBuffer>
#include <QSettings>
#include <QXmlStreamReader>

namespace Quillmap {

namespace {

const QString stateKey = QStringLiteral("stateRibbon");
const QString nameIdAttr = QStringLiteral("nameId");
const QString typeAttr = QStringLiteral("type");

CvqRibbonCustomizeManager* managerOf(Qtitan::RibbonBar* bar)
{
    return bar ? qobject_cast<CvqRibbonCustomizeManager*>(bar->customizeManager()) : nullptr;
}

// The next child element when it is called name and carries a nameId;
// false at the end of the parent, on anything else, or on an XML error.
bool nextEntry(QXmlStreamReader& reader, QLatin1String name, QXmlStreamAttributes* attributes, bool* ok)
{
    *ok = false;
    if (!reader.readNextStartElement()) {
        *ok = !reader.hasError();
        return false;
    }
    *attributes = reader.attributes();
    *ok = reader.name() == name && attributes->hasAttribute(nameIdAttr);
    return *ok;
}

} // namespace

CvqRibbonSettings::CvqRibbonSettings(Qtitan::RibbonBar* bar)
    : m_ribbonBar(bar)
{
}

CvqRibbonSettings::~CvqRibbonSettings() = default;

void CvqRibbonSettings::writeSettings()
{
    Qtitan::RibbonCustomizeManager* manager = m_ribbonBar ? m_ribbonBar->customizeManager() : nullptr;
    if (!manager)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    manager->saveStateToDevice(&buffer, true);
    QSettings settings;
    settings.setValue(stateKey, buffer.data());
}

void CvqRibbonSettings::readSettings()
{
    CvqRibbonCustomizeManager* manager = managerOf(m_ribbonBar);
    if (!manager)
        return;
    QByteArray data = QSettings().value(stateKey).toByteArray();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const bool fits = checkState(&buffer);
    buffer.seek(0);
    // A state the kit refuses to load is no better than one that does not fit.
    if (fits && manager->loadStateFromDevice(&buffer))
        return;
    const bool editMode = manager->isEditMode();
    manager->setEditMode(true);
    manager->reset(nullptr);
    manager->commit();
    manager->setEditMode(editMode);
    writeSettings();
}

bool CvqRibbonSettings::checkState(QIODevice* device)
{
    if (!device || !device->seek(0))
        return false;
    QXmlStreamReader reader(device);
    if (reader.readNext() != QXmlStreamReader::StartDocument)
        return false;
    while (!(reader.isStartElement() && reader.name() == QLatin1String("RibbonBar"))) {
        if (reader.atEnd() || reader.hasError())
            return false;
        reader.readNext();
    }
    if (!parsingStatePage(reader))
        return false;
    // A document broken anywhere, even after what was checked, is not loaded.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

bool CvqRibbonSettings::parsingStatePage(QXmlStreamReader& reader)
{
    CvqRibbonCustomizeManager* manager = managerOf(m_ribbonBar);
    if (!manager)
        return false;
    QXmlStreamAttributes attributes;
    bool ok = false;
    while (nextEntry(reader, QLatin1String("RibbonPage"), &attributes, &ok)) {
        if (attributes.value(typeAttr) == QLatin1String("CustomPage")) {
            reader.skipCurrentElement();
            continue;
        }
        // A built-in page without a name names nothing this ribbon has.
        const QString id = attributes.value(nameIdAttr).toString();
        if (id.isEmpty() || !manager->pageById(id))
            return false;
        if (!parsingStateGroup(reader))
            return false;
    }
    return ok;
}

bool CvqRibbonSettings::parsingStateGroup(QXmlStreamReader& reader)
{
    CvqRibbonCustomizeManager* manager = managerOf(m_ribbonBar);
    if (!manager)
        return false;
    QXmlStreamAttributes attributes;
    bool ok = false;
    while (nextEntry(reader, QLatin1String("RibbonGroup"), &attributes, &ok)) {
        const QString id = attributes.value(nameIdAttr).toString();
        const QStringView type = attributes.value(typeAttr);
        if (type == QLatin1String("CopyGroup") || type == QLatin1String("CustomGroup") || id.isEmpty()) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("RibbonAction"))
                    return false;
                const QString action = reader.attributes().value(nameIdAttr).toString();
                if (!action.isEmpty() && !manager->actionById(action))
                    return false;
                reader.skipCurrentElement();
            }
        } else {
            if (!manager->groupById(id))
                return false;
            reader.skipCurrentElement();
        }
        if (reader.hasError())
            return false;
    }
    return ok;
}

} // namespace Quillmap
