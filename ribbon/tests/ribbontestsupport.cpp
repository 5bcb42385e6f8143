/*
 * Support code for the ribbon tests. Settings are isolated in one temporary folder for the whole
 * process. A FixtureBundle writes property lists, strings, PNG and ICO files into its own
 * temporary folder and re-registers that folder under bundleIdentifier after each write. A
 * FakeHost installs every controller block as a lambda that appends a HostCall and answers from
 * its public tables. WarningCapture swaps in a global message handler. Small helpers compare icon
 * sizes, menu texts and grey-level contrast.
 */
#include "ribbontestsupport.h"

#include "ribbondeck/RibbonDataVocabulary.h"
#include "testsupport.h"

#include <cocoa/bundle.h>
#include <cocoa/propertylist.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QIcon>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

namespace ribbontest {

namespace {

// This state is shared by every WarningCapture. A second capture made while one lives clears the
// list and saves the capture handler as the "previous" one.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Only warnings are kept. Other message types are dropped, and nothing is passed on to the
// previous handler.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

} // namespace

WarningCapture::WarningCapture()
{
    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(captureWarning);
}

WarningCapture::~WarningCapture()
{
    qInstallMessageHandler(g_previousHandler);
    // Cleared so that a later capture never sees these lines.
    g_warnings.clear();
}

QStringList WarningCapture::lines() const
{
    return g_warnings;
}

// A line is kept only if it contains every part. With an empty parts list, all_of is true, so
// every line matches.
QStringList WarningCapture::matching(const QStringList& parts) const
{
    QStringList found;
    for (const QString& line : g_warnings) {
        if (std::all_of(parts.cbegin(), parts.cend(), [&line](const QString& part) { return line.contains(part); }))
            found << line;
    }
    return found;
}

QString isolateSettings()
{
    // One folder for the whole test process, removed when it ends.
    static QTemporaryDir folder;
    // The static lambda runs once, on the first call. Test mode and both settings paths are set
    // before any QSettings is created. An organisation name is set only when none exists, so that
    // QSettings() has one to use.
    static const bool done = [] {
        QStandardPaths::setTestModeEnabled(true);
        if (QCoreApplication::organizationName().isEmpty())
            QCoreApplication::setOrganizationName(QStringLiteral("QuillmapTests"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)done;
    // Every call returns the same folder.
    return folder.path();
}

void clearRibbonSettings()
{
    isolateSettings();
    // Default-constructed QSettings objects use the paths set above, so only the isolated folder
    // loses these keys.
    QSettings().remove(QStringLiteral("stateRibbon"));
    QSettings().remove(QStringLiteral("stateRibbonKept"));
}

// Saves the current process-wide height so the destructor can write it back.
FixtureBundle::FixtureBundle()
    : m_menuItemHeight(s_menuItemHeight)
{
    isolateSettings();
    // Writing Info.plist through addPlist registers the bundle at once, before any description is
    // added.
    addPlist("Info.plist", QVariantMap{{"CFBundleIdentifier", bundleIdentifier}, {"CFBundleDevelopmentRegion", "en"}});
    reload();
}

FixtureBundle::~FixtureBundle()
{
    // Later lookups must not find files of a folder that is gone.
    cocoa::Bundle::registerBundle(bundleIdentifier, QString());
    // Writes the saved height back into the static member.
    s_menuItemHeight = m_menuItemHeight;
}

void FixtureBundle::addPlist(const QString& name, const QVariant& root)
{
    // Appends the extension only when it is missing: "HomePage" becomes "HomePage.plist", and
    // "Info.plist" stays as it is. mkpath creates any subfolder named in the file name.
    const QString file = name.endsWith(".plist") ? name : name + ".plist";
    QDir().mkpath(QFileInfo(m_dir.filePath(file)).path());
    cocoa::PropertyList::writeFile(m_dir.filePath(file), root);
    reload();
}

void FixtureBundle::addStrings(const QString& localization, const QHash<QString, QString>& strings)
{
    QByteArray text;
    for (auto it = strings.cbegin(); it != strings.cend(); ++it) {
        QString value = it.value();
        // Backslashes are escaped before quotes, so the backslash added for a quote is not
        // doubled: a"b becomes a\"b. Entries follow the hash order, so the order of lines in the
        // file can vary.
        value.replace("\\", "\\\\").replace("\"", "\\\"");
        text += QStringLiteral("\"%1\" = \"%2\";\n").arg(it.key(), value).toUtf8();
    }
    // Each localisation gets its own .lproj folder, for example en.lproj/Localizable.strings.
    testsupport::writeFile(m_dir.filePath(localization + ".lproj/Localizable.strings"), text);
    reload();
}

QString FixtureBundle::addPng(const QString& relative, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    image.save(path, "PNG");
    reload();
    return path;
}

// Builds an ICO file: a 6-byte header, one 16-byte entry per frame, then the PNG data. Each
// entry's offset counts from the start of the file.
QString FixtureBundle::addIco(const QString& relative, const QList<QSize>& frames)
{
    // An icon directory whose entries hold PNG data.
    QList<QByteArray> images;
    for (int i = 0; i < frames.size(); ++i) {
        QImage image(frames[i], QImage::Format_ARGB32);
        // The hue steps by 60 per frame so that neighbouring frames differ in colour; it wraps
        // after six frames.
        image.fill(QColor::fromHsv((i * 60) % 360, 200, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        images << png;
    }
    QByteArray data;
    // ICO fields are little-endian, so the low byte is written first.
    auto put16 = [&data](quint16 v) { data.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)); put16(quint16(v >> 16)); };
    put16(0);
    put16(1);
    put16(quint16(frames.size()));
    // The first image starts after the directory: with two frames, 6 + 16 × 2 = 38.
    quint32 offset = 6 + 16 * quint32(frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        // One byte holds the size, so 256 or more is written as 0.
        data.append(char(frames[i].width() >= 256 ? 0 : frames[i].width()));
        data.append(char(frames[i].height() >= 256 ? 0 : frames[i].height()));
        data.append(char(0)).append(char(0));
        // One colour plane, 32 bits per pixel.
        put16(1);
        put16(32);
        put32(quint32(images[i].size()));
        put32(offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& png : images)
        data.append(png);
    const QString path = m_dir.filePath(relative);
    testsupport::writeFile(path, data);
    reload();
    return path;
}

void FixtureBundle::reload()
{
    cocoa::Bundle::registerBundle(bundleIdentifier, m_dir.path());
}

// Every block appends its HostCall before answering, so calls keeps the order of the controller's
// requests.
FakeHost::FakeHost(QtitanRibbonViewController* c)
{
    isolateSettings();
    c->performedActionBlock = [this](const QString& action, const QString& title, int groupTag, int tag,
                                     const QVariant& object) {
        calls.append({"performedAction", {action, title, QString::number(groupTag), QString::number(tag)}, object});
        if (onPerformed)
            onPerformed();
    };
    c->menuBlock = [this](const QString& menuAction) {
        calls.append({"menu", {menuAction}, {}});
        return menus.value(menuAction);
    };
    c->validateToolbarItemBlock = [this](const QString& reserved, const QString& identifier, bool* visibleOut,
                                         QVariant* outObject) {
        // A null out-pointer is recorded as "NULL". Visibility defaults to true, the out-object is
        // written only when outObjects has an entry, and the returned enablement defaults to true.
        calls.append({"validateToolbarItem", {reserved, identifier, visibleOut ? "visible*" : "NULL",
                                              outObject ? "out*" : "NULL"}, {}});
        if (visibleOut)
            *visibleOut = visible.value(identifier, true);
        if (outObject && outObjects.contains(identifier))
            *outObject = outObjects.value(identifier);
        return enabled.value(identifier, true);
    };
    c->validateMenuItemBlock = [this](const QString& action, const QString& identifier, const QString& title, int tag,
                                      QVariant* info) {
        calls.append({"validateMenuItem", {action, identifier, title, QString::number(tag), info ? "info*" : "NULL"}, {}});
        // An action missing from menuReplies gets an empty QVariantMap.
        return menuReplies.value(action);
    };
    c->validateGalleryItemBlock = [this](const QString& action, const QString& title, int tag) {
        calls.append({"validateGalleryItem", {action, title, QString::number(tag)}, {}});
        return galleryReplies.value(action);
    };
    c->resourcesDataBlock = [this](int source, int reserved) {
        calls.append({"resourcesData", {QString::number(source), QString::number(reserved)}, {}});
        return resources;
    };
    c->hasResourceBlock = [this](const QString& name, const QString& reserved) {
        calls.append({"hasResource", {name, reserved}, {}});
        // Reports a resource for any name starting with "x".
        return name.startsWith("x");
    };
    c->onResourceClicked = [this](int row) {
        calls.append({"onResourceClicked", {QString::number(row)}, {}});
        return true;
    };
    c->resourceCount = [this] {
        calls.append({"resourceCount", {}, {}});
        return 3;
    };
    c->checkedToolbarItemBlock = [this](const QString& identifier) {
        calls.append({"checkedToolbarItem", {identifier}, {}});
        return checked.value(identifier, false);
    };
    c->currentThemeName = [this] {
        calls.append({"currentThemeName", {}, {}});
        return themeName;
    };
    c->currentThemeImage = [this] {
        calls.append({"currentThemeImage", {}, {}});
        return themeImage;
    };
    // Unlike the other blocks, this one is not recorded.
    c->currentViewFromMapWindowControllerBlock = [this] { return mapView; };
    c->sendDataToHandlerBlock = [this](const QString& identifier, const QString& action, int tag, const QVariant& value) {
        calls.append({"sendDataToHandler", {identifier, action, QString::number(tag)}, value});
    };
}

QStringList FakeHost::blocks() const
{
    QStringList names;
    for (const HostCall& call : calls)
        names << call.block;
    return names;
}

QList<HostCall> FakeHost::callsOf(const QString& block) const
{
    QList<HostCall> result;
    for (const HostCall& call : calls)
        if (call.block == block)
            result << call;
    return result;
}

// Widths are sorted ascending, and duplicate sizes stay in the list.
QList<int> iconWidths(const QIcon& icon)
{
    QList<int> result;
    for (const QSize& size : icon.availableSizes())
        result << size.width();
    std::sort(result.begin(), result.end());
    return result;
}

QStringList menuTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// qGray weighs only red, green and blue, so alpha is ignored. A black pixel compared with white
// gives 255.
int greyDistance(QRgb pixel, const QColor& colour)
{
    return std::abs(qGray(pixel) - qGray(colour.rgb()));
}

int strongestContrast(const QImage& image, const QRect& area, const QColor& colour)
{
    int best = 0;
    // The area is clipped to the image first. An area entirely outside it gives 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            best = std::max(best, greyDistance(image.pixel(x, y), colour));
    return best;
}

} // namespace ribbontest
