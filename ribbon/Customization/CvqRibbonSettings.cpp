#include "CvqRibbonSettings.h"

#include "CvqRibbonCustomizeManager.h"
#include "CvqSettingsStore.h"

#include <qtitan/RibbonBar.h>

#include <QBuffer>
#include <QSettings>
#include <QXmlStreamReader>

namespace Quillmap {

namespace {

const QString stateKey = QStringLiteral("stateRibbon");
// States the user stored that stopped fitting the ribbon (after an update
// renamed a command, or in another language), newest last. One replaced by
// the default layout names that layout, so that it comes back once it fits
// and nothing newer was stored; one set aside for another of the user's
// layouts names none and comes back once the stored one no longer fits.
const QString keptKey = QStringLiteral("stateRibbonKept");
const QString keptStateField = QStringLiteral("state");
const QString keptReplacedByField = QStringLiteral("replacedBy");
// On the bar: its layout as last read from or stored in the file. A window
// that changed nothing since leaves a layout another window stored alone.
const char* const syncedProperty = "storedRibbonLayout";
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

QByteArray CvqRibbonSettings::currentState() const
{
    Qtitan::RibbonCustomizeManager* manager = m_ribbonBar ? m_ribbonBar->customizeManager() : nullptr;
    if (!manager)
        return QByteArray();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    manager->saveStateToDevice(&buffer, true);
    return buffer.data();
}

void CvqRibbonSettings::writeSettings()
{
    if (!m_ribbonBar || !m_ribbonBar->customizeManager())
        return;
    const QByteArray mine = currentState();
    const QByteArray synced = m_ribbonBar->property(syncedProperty).toByteArray();
    // Decided on the file as it is now, under its lock: another window (in
    // another process) may have stored its layout since this one read the
    // file. One of another language does not fit this ribbon; it is kept for
    // the window that made it, and this window's layout is stored. One of
    // this language, stored or set aside, is newer than this window's layout
    // where this window has changed nothing since: it stays.
    bool stores = false;
    const bool saved = CvqSettingsStore::update([&](const QSettings& current) {
        const QByteArray stored = current.value(stateKey).toByteArray();
        if (!stored.isEmpty() && stored != mine && mine == synced && (fits(stored) || keepsNewer(current, mine)))
            return CvqSettingsStore::Values{};
        stores = true;
        const QVariantList kept = current.value(keptKey).toList();
        QVariantList keep;
        bool standsIn = false;
        for (const QVariant& record : kept) {
            const QVariantMap map = record.toMap();
            standsIn = standsIn || (!stored.isEmpty() && map.value(keptReplacedByField).toByteArray() == stored);
            // What is stored now need not be kept as well.
            if (map.value(keptStateField).toByteArray() != mine)
                keep.append(record);
        }
        const auto isKept = [&keep](const QByteArray& state) {
            for (const QVariant& record : keep)
                if (record.toMap().value(keptStateField).toByteArray() == state)
                    return true;
            return false;
        };
        if (!stored.isEmpty() && stored != mine && !standsIn && !isKept(stored) && !fits(stored))
            keep.append(QVariantMap{{keptStateField, stored}});
        CvqSettingsStore::Values values{{stateKey, mine}};
        if (keep != kept)
            values.append({keptKey, keep.isEmpty() ? QVariant() : QVariant(keep)});
        return values;
    });
    if (saved && stores)
        m_ribbonBar->setProperty(syncedProperty, mine);
}

bool CvqRibbonSettings::keepsNewer(const QSettings& current, const QByteArray& mine)
{
    // A window of another language stored its layout and set aside the one
    // of this language: the newest kept that fits is what the next window of
    // this language takes.
    const QVariantList kept = current.value(keptKey).toList();
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        const QByteArray state = kept.at(i).toMap().value(keptStateField).toByteArray();
        if (fits(state))
            return state != mine;
    }
    return false;
}

bool CvqRibbonSettings::fits(const QByteArray& state)
{
    QByteArray data = state;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return checkState(&buffer);
}

bool CvqRibbonSettings::applyState(const QByteArray& state)
{
    CvqRibbonCustomizeManager* manager = managerOf(m_ribbonBar);
    if (!manager || state.isEmpty())
        return false;
    QByteArray data = state;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const bool fits = checkState(&buffer);
    buffer.seek(0);
    // A state the kit refuses to load is no better than one that does not fit.
    return fits && manager->loadStateFromDevice(&buffer);
}

void CvqRibbonSettings::readSettings()
{
    CvqRibbonCustomizeManager* manager = managerOf(m_ribbonBar);
    if (!manager)
        return;
    // The common case stores nothing: the stored layout fits and stands in
    // for no kept one. It is applied as it reads, without the lock.
    {
        const QSettings settings;
        const QByteArray stored = settings.value(stateKey).toByteArray();
        bool standsIn = false;
        for (const QVariant& record : settings.value(keptKey).toList())
            standsIn = standsIn || record.toMap().value(keptReplacedByField).toByteArray() == stored;
        if (!standsIn && applyState(stored)) {
            m_ribbonBar->setProperty(syncedProperty, currentState());
            return;
        }
    }
    // Anything else stores, and is decided on the file as it reads under its
    // lock, so that a window of another language starting or closing
    // meanwhile loses nothing.
    CvqSettingsStore::update([&](const QSettings& settings) { return read(settings); });
    m_ribbonBar->setProperty(syncedProperty, currentState());
}

CvqSettingsStore::Values CvqRibbonSettings::read(const QSettings& settings)
{
    CvqRibbonCustomizeManager* manager = managerOf(m_ribbonBar);
    const QByteArray stored = settings.value(stateKey).toByteArray();
    QVariantList kept = settings.value(keptKey).toList();
    const auto keptAt = [&kept](qsizetype i, const QString& field) { return kept.at(i).toMap().value(field).toByteArray(); };
    // The stored layout is one we put in place of kept state i, not one the
    // user made; a state set aside for another of the user's layouts has
    // nothing standing in for it.
    const auto standsInFor = [&](qsizetype i) {
        const QByteArray replacedBy = keptAt(i, keptReplacedByField);
        return !replacedBy.isEmpty() && replacedBy == stored;
    };
    const auto isKept = [&](const QByteArray& state) {
        for (qsizetype i = 0; i < kept.size(); ++i)
            if (keptAt(i, keptStateField) == state)
                return true;
        return false;
    };

    if (applyState(stored)) {
        // A kept state comes back once it fits, while the layout that stood
        // in for it is still what is stored (the user has not changed it since).
        for (qsizetype i = kept.size() - 1; i >= 0; --i) {
            if (standsInFor(i) && applyState(keptAt(i, keptStateField))) {
                kept.removeAt(i);
                return {{stateKey, currentState()}, {keptKey, kept}};
            }
        }
        return {};
    }

    // The stored state does not fit. The newest kept one that fits now takes
    // its place; otherwise the default layout does. What the user stored is
    // never dropped: it is kept until it fits again (a layout made in one
    // language and one made in another take turns).
    bool ours = false;
    for (qsizetype i = 0; i < kept.size(); ++i)
        ours = ours || standsInFor(i);
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        if (applyState(keptAt(i, keptStateField))) {
            kept.removeAt(i);
            if (!ours && !stored.isEmpty() && !isKept(stored))
                kept.append(QVariantMap{{keptStateField, stored}});
            return {{stateKey, currentState()}, {keptKey, kept}};
        }
    }
    const bool editMode = manager->isEditMode();
    manager->setEditMode(true);
    manager->reset(nullptr);
    manager->commit();
    manager->setEditMode(editMode);
    const QByteArray replacement = currentState();
    if (ours) {
        for (QVariant& record : kept) {
            QVariantMap map = record.toMap();
            if (map.value(keptReplacedByField).toByteArray() == stored)
                map.insert(keptReplacedByField, replacement);
            record = map;
        }
    } else if (!stored.isEmpty() && !isKept(stored)) {
        kept.append(QVariantMap{{keptStateField, stored}, {keptReplacedByField, replacement}});
    }
    // The default and the kept copy of what it replaces go in one save: at
    // no instant is the user's layout missing from the file.
    CvqSettingsStore::Values values{{stateKey, replacement}};
    if (!kept.isEmpty())
        values.append({keptKey, kept});
    return values;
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
