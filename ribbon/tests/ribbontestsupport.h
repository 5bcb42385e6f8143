// Fixtures of the ribbon tests: a bundle built in a temporary folder and
// registered under the framework's identifier, and a fake host that records
// every block call and answers from tables.
#pragma once

#include "ribbondeck/QtitanRibbonViewController.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

class QIcon;
class QMenu;

namespace ribbontest {

// Points the application's settings (and the standard folders) at a
// temporary folder of the test process; returns that folder.
QString isolateSettings();
// Forgets the stored ribbon customisation, and the states kept aside.
void clearRibbonSettings();

// Grey-level distance of a pixel from colour, and the largest such distance
// over area: how much anything drawn there stands out of colour.
int greyDistance(QRgb pixel, const QColor& colour);
int strongestContrast(const QImage& image, const QRect& area, const QColor& colour);

// A ribbon bundle in a temporary folder. Creating one makes it the bundle of
// the framework's identifier.
class FixtureBundle {
public:
    FixtureBundle();
    ~FixtureBundle();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    void addPlist(const QString& name, const QVariant& root);
    void addStrings(const QString& localization, const QHash<QString, QString>& strings);
    // A PNG filled with colour.
    QString addPng(const QString& relative, QSize size, QColor colour = Qt::red);
    // An ICO whose frames have these sizes, in this order.
    QString addIco(const QString& relative, const QList<QSize>& frames);
    // Makes the bundle re-read its folder after files were added.
    void reload();

private:
    QTemporaryDir m_dir;
    // Building a ribbon from the bundle sets the process-wide menu item
    // height; it goes back with the bundle so later tests start as a fresh process.
    int m_menuItemHeight = 0;
};

// One recorded call of a host block.
struct HostCall {
    QString block;
    QStringList args;
    QVariant object;
};

// Sets every block of a controller; records the calls in order and answers
// from the tables below.
class FakeHost {
public:
    explicit FakeHost(QtitanRibbonViewController* controller);

    QList<HostCall> calls;
    QHash<QString, QVariantMap> menuReplies;        // by action
    QHash<QString, QVariantMap> galleryReplies;     // by action
    QHash<QString, bool> enabled;                   // validateToolbarItemBlock, by identifier (default true)
    QHash<QString, bool> visible;                   // default true
    QHash<QString, bool> checked;                   // checkedToolbarItemBlock
    QHash<QString, QVariantList> menus;             // menuBlock, by menu action
    QVariantMap resources;                          // resourcesDataBlock reply
    QHash<QString, QVariant> outObjects;            // validateToolbarItemBlock's out-object, by identifier
    QString themeName = QStringLiteral("Classic");  // currentThemeName ("" a custom theme)
    QImage themeImage;                              // currentThemeImage
    QWidget* mapView = nullptr;
    // Called inside performedActionBlock, after recording (for focus checks).
    std::function<void()> onPerformed;

    QStringList blocks() const;
    QList<HostCall> callsOf(const QString& block) const;
};

// Collects the warnings logged while it lives (the previous handler is
// restored afterwards); one capture at a time.
class WarningCapture {
public:
    WarningCapture();
    ~WarningCapture();
    QStringList lines() const;
    // The lines that contain every one of parts.
    QStringList matching(const QStringList& parts) const;
};

// The widths of an icon's images, smallest first.
QList<int> iconWidths(const QIcon& icon);

// The text of every action of a menu, separators as "-".
QStringList menuTexts(const QMenu* menu);

} // namespace ribbontest
