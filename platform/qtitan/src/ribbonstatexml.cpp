/*
 * Writes a customised ribbon's pages, groups and action ids as XML, and reads them back strictly.
 * Any unexpected element, missing nameId or unknown type rejects the whole document, so no partial
 * result is returned. readRibbonState calls readPage for each page, and readPage calls readGroup
 * for each group. Each of these leaves the reader at its element's end, so the caller's next
 * readNextStartElement moves on to the next sibling.
 */
#include "ribbonstatexml.h"

#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace Qtitan::detail {

namespace {

const QString barTag = QStringLiteral("RibbonBar");
const QString pageTag = QStringLiteral("RibbonPage");
const QString groupTag = QStringLiteral("RibbonGroup");
const QString actionTag = QStringLiteral("RibbonAction");
const QString idAttr = QStringLiteral("nameId");
const QString typeAttr = QStringLiteral("type");
const QString titleAttr = QStringLiteral("title");
const QString visibleAttr = QStringLiteral("visible");

// Returns nothing when nameId is absent, when the type is neither empty nor one of the two group
// types, or when any child is not a RibbonAction with a nameId. An absent title or type reads as
// empty.
std::optional<StoredGroup> readGroup(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attrs = xml.attributes();
    if (!attrs.hasAttribute(idAttr))
        return std::nullopt;
    StoredGroup group;
    group.id = attrs.value(idAttr).toString();
    group.type = attrs.value(typeAttr).toString();
    group.title = attrs.value(titleAttr).toString();
    if (!group.type.isEmpty() && group.type != customGroupType && group.type != copyGroupType)
        return std::nullopt;
    while (xml.readNextStartElement()) {
        if (xml.name() != actionTag || !xml.attributes().hasAttribute(idAttr))
            return std::nullopt;
        group.actions.append(xml.attributes().value(idAttr).toString());
        // Skipping to the action's end element also skips any children it has, so the loop meets
        // the next action.
        xml.skipCurrentElement();
    }
    return group;
}

std::optional<StoredPage> readPage(QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attrs = xml.attributes();
    if (!attrs.hasAttribute(idAttr))
        return std::nullopt;
    StoredPage page;
    page.id = attrs.value(idAttr).toString();
    page.type = attrs.value(typeAttr).toString();
    page.title = attrs.value(titleAttr).toString();
    // Any value other than exactly "false", a missing attribute included, counts as visible.
    page.visible = attrs.value(visibleAttr) != QLatin1String("false");
    if (!page.type.isEmpty() && page.type != customPageType)
        return std::nullopt;
    while (xml.readNextStartElement()) {
        if (xml.name() != groupTag)
            return std::nullopt;
        std::optional<StoredGroup> group = readGroup(xml);
        if (!group)
            return std::nullopt;
        page.groups.append(*group);
    }
    return page;
}

} // namespace

// Returns false for a null or unwritable device, or on a writer error. Type attributes are written
// only when non-empty, which matches the reader taking an empty type as the ribbon's own page or
// group. The version attribute is written but never checked on reading.
bool writeRibbonState(QIODevice* device, const QList<StoredPage>& pages, bool autoFormatting)
{
    if (!device || !device->isWritable())
        return false;
    QXmlStreamWriter xml(device);
    xml.setAutoFormatting(autoFormatting);
    xml.writeStartDocument();
    xml.writeStartElement(barTag);
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (const StoredPage& page : pages) {
        xml.writeStartElement(pageTag);
        xml.writeAttribute(idAttr, page.id);
        if (!page.type.isEmpty())
            xml.writeAttribute(typeAttr, page.type);
        xml.writeAttribute(titleAttr, page.title);
        xml.writeAttribute(visibleAttr, page.visible ? QStringLiteral("true") : QStringLiteral("false"));
        for (const StoredGroup& group : page.groups) {
            xml.writeStartElement(groupTag);
            xml.writeAttribute(idAttr, group.id);
            if (!group.type.isEmpty())
                xml.writeAttribute(typeAttr, group.type);
            xml.writeAttribute(titleAttr, group.title);
            for (const QString& action : group.actions) {
                xml.writeStartElement(actionTag);
                xml.writeAttribute(idAttr, action);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}

std::optional<QList<StoredPage>> readRibbonState(QIODevice* device)
{
    if (!device || !device->isReadable())
        return std::nullopt;
    QXmlStreamReader xml(device);
    // A device whose first token is not StartDocument is rejected, an empty one included.
    if (xml.readNext() != QXmlStreamReader::StartDocument)
        return std::nullopt;
    // Whatever comes before the bar's element is the writer's business.
    while (!xml.atEnd() && !(xml.isStartElement() && xml.name() == barTag))
        xml.readNext();
    // Reaching the end without a RibbonBar start element, or meeting a parse error on the way,
    // gives nothing.
    if (xml.hasError() || !xml.isStartElement())
        return std::nullopt;
    QList<StoredPage> pages;
    while (xml.readNextStartElement()) {
        if (xml.name() != pageTag)
            return std::nullopt;
        std::optional<StoredPage> page = readPage(xml);
        if (!page)
            return std::nullopt;
        pages.append(*page);
    }
    // A parse error inside the bar also ends the readNextStartElement loop with false, so it is
    // checked here rather than taken as the end of the pages.
    if (xml.hasError())
        return std::nullopt;
    // The rest of the document must still be well-formed.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return pages;
}

} // namespace Qtitan::detail
