// The plain-Qt baseline of one repetition, in a fresh process: the same
// pages, groups, buttons, icons, texts, tool tips and menus read from the
// same ribbon bundle, built as a QTabWidget of pages holding QFrame groups
// of QToolButtons, then the same host update pass as the ribbon's. Prints
// one RESULT line for the driver.
#include "settle.h"

#include <ribbondeck/RibbonDataVocabulary.h>

#include <cocoa/appearance.h>
#include <cocoa/bundle.h>
#include <cocoa/propertylist.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace {

// What the ribbon leaves out of the same descriptions.
const QStringList skippedGroups = {"ID_RIBBON_GROUP_LAYOUT"};
const QStringList skippedItems = {"ID_RIBBON_BUTTON_ALERT", "ID_RIBBON_BUTTON_DATE_TIME", "ID_RIBBON_BUTTON_INSERT_MAP",
                                  "ID_RIBBON_BUTTON_FORMULAS", "ID_RIBBON_BUTTON_SELECT"};
// A page whose identifier is listed here gets no tab: build() skips it before reading its groups.
const QStringList contextualPages = {"ID_RIBBON_ICON_VIEW", "ID_RIBBON_TAG_VIEW", "ID_RIBBON_TIME_VIEW"};

// Constructed inside the timed section of main, so the bundle lookup and the appearance query
// below count toward build time.
struct Builder {
    // Relies on main having called registerBundle for bundleIdentifier before the Builder is
    // constructed.
    cocoa::Bundle* bundle = cocoa::Bundle::bundleWithIdentifier(bundleIdentifier);
    // Decides once whether icon() takes the light-mode image set of an entry.
    bool light = cocoa::effectiveAppearance() == cocoa::AppearanceLight;
    // Only the actions behind group buttons are collected here; menu actions are not, so update()
    // never touches them.
    QList<QAction*> groupActions;

    // Reads the plist resource of that name; a file whose top level is not a dictionary gives an
    // empty map.
    QVariantMap load(const QString& name) const
    {
        return cocoa::PropertyList::readFile(bundle->pathForResource(name, QStringLiteral("plist"))).toMap();
    }

    // The entry's value under key is used as the key for the bundle's localized string.
    QString text(const QVariantMap& entry, const QString& key) const
    {
        return bundle->localizedString(entry.value(key).toString(), QStringLiteral(""));
    }

    QIcon icon(const QVariantMap& entry) const
    {
        // In light appearance, an entry with an "appearenceModeLight" map takes its image names
        // from that map; otherwise the names come from the entry itself.
        const QVariantMap images = light && entry.contains(QStringLiteral("appearenceModeLight"))
                                       ? entry.value(QStringLiteral("appearenceModeLight")).toMap()
                                       : entry;
        QIcon icon;
        // Every non-empty name among the four keys is added to the same QIcon, so one icon holds
        // both the 16 and the 32 pixel files.
        for (const char* key : {"icon16", "icon32", "image16", "image32"}) {
            const QString name = images.value(QLatin1String(key)).toString();
            if (!name.isEmpty())
                icon.addFile(bundle->pathForImageResource(name));
        }
        return icon;
    }

    QAction* action(const QVariantMap& entry, QObject* parent) const
    {
        auto* action = new QAction(icon(entry), text(entry, QStringLiteral("title")), parent);
        action->setToolTip(text(entry, QStringLiteral("toolTip")));
        // update() reads "identifier" to decide whether to flip the action, and reads "title" to
        // restore the checked title.
        action->setProperty("identifier", entry.value(QStringLiteral("identifier")));
        // Saved before the unchecked title can replace the text, so the checked title is still
        // known after the swap.
        action->setProperty("title", action->text());
        // A button with two titles starts with its unchecked one, as in the ribbon.
        if (entry.contains(QStringLiteral("titleUnchecked")))
            action->setText(text(entry, QStringLiteral("titleUnchecked")));
        // A missing "checkable" key gives false.
        action->setCheckable(entry.value(QStringLiteral("checkable")).toBool());
        return action;
    }

    void fillMenu(QMenu* menu, const QVariantList& entries) const
    {
        for (const QVariant& value : entries) {
            const QVariantMap entry = value.toMap();
            const QString type = entry.value(QStringLiteral("type")).toString();
            // Gallery popups and skipped items are left out of menus at every depth.
            if (type == QLatin1String("GALLERY_POPUP") || skippedItems.contains(entry.value("identifier").toString()))
                continue;
            // A separator is either an entry of type SEPARATOR or an entry whose localized title
            // is a single "-".
            if (type == QLatin1String("SEPARATOR") || text(entry, QStringLiteral("title")) == QLatin1String("-")) {
                menu->addSeparator();
            } else if (entry.contains(QStringLiteral("menu"))) {
                QMenu* sub = menu->addMenu(icon(entry), text(entry, QStringLiteral("title")));
                fillMenu(sub, entry.value(QStringLiteral("menu")).toList());
            } else {
                menu->addAction(action(entry, menu));
            }
        }
    }

    // One QFrame per group: a row of buttons and vertical lines, with the centred group caption
    // beneath it.
    QWidget* group(const QVariantMap& description, QWidget* page)
    {
        auto* frame = new QFrame(page);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(frame);
        auto* row = new QHBoxLayout;
        column->addLayout(row);
        for (const QVariant& value : description.value(QStringLiteral("GroupItems")).toList()) {
            const QVariantMap item = value.toMap();
            if (skippedItems.contains(item.value(QStringLiteral("identifier")).toString()))
                continue;
            // Separators become vertical lines and create no action, so they never reach
            // groupActions.
            if (item.value(QStringLiteral("type")).toString() == QLatin1String("SEPARATOR")) {
                auto* line = new QFrame(frame);
                line->setFrameShape(QFrame::VLine);
                row->addWidget(line);
                continue;
            }
            QAction* a = action(item, frame);
            groupActions << a;
            auto* button = new QToolButton(frame);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            button->setAutoRaise(true);
            if (item.contains(QStringLiteral("menu"))) {
                auto* menu = new QMenu(button);
                fillMenu(menu, item.value(QStringLiteral("menu")).toList());
                a->setMenu(menu);
                // With no "action" string the whole button opens the menu; with one, the button
                // runs the action and a separate arrow opens the menu.
                button->setPopupMode(item.value(QStringLiteral("action")).toString().isEmpty()
                                         ? QToolButton::InstantPopup
                                         : QToolButton::MenuButtonPopup);
            }
            // setDefaultAction gives the button the action's text, icon, tool tip and menu, so it
            // comes after the menu is attached.
            button->setDefaultAction(a);
            row->addWidget(button);
        }
        auto* caption = new QLabel(text(description, QStringLiteral("title")), frame);
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        return frame;
    }

    void build(QTabWidget* tabs)
    {
        const QVariantMap root = load(QStringLiteral("QtitanRibbonToolbarConfig"));
        // The root plist's "Pages" list names one plist per page, and each non-contextual page
        // becomes one tab.
        for (const QVariant& name : root.value(QStringLiteral("Pages")).toList()) {
            const QVariantMap description = load(name.toString());
            if (contextualPages.contains(description.value(QStringLiteral("identifier")).toString()))
                continue;
            auto* page = new QWidget;
            auto* row = new QHBoxLayout(page);
            for (const QVariant& g : description.value(QStringLiteral("Groups")).toList()) {
                const QVariantMap groupDescription = g.toMap();
                if (!skippedGroups.contains(groupDescription.value(QStringLiteral("identifier")).toString()))
                    row->addWidget(group(groupDescription, page));
            }
            // Keeps the groups packed at the left of the page.
            row->addStretch();
            tabs->addTab(page, text(description, QStringLiteral("title")));
        }
    }

    // The host's answers applied as the ribbon applies them.
    void update() const
    {
        for (QAction* a : groupActions) {
            // A flipped identifier is disabled, matching the ribbon child, whose validate block
            // returns false for flipped identifiers once updated is set.
            const bool enabled = !settle::flipped(a->property("identifier").toString());
            a->setEnabled(enabled);
            a->setVisible(true);
            // Only enabled checkable actions are checked and given back their saved title. For
            // example, a two-title button that is not flipped changes from its titleUnchecked text
            // to its title; a flipped one stays unchecked and keeps its unchecked text.
            if (enabled && a->isCheckable()) {
                a->setChecked(true);
                const QString title = a->property("title").toString();
                if (!title.isEmpty())
                    a->setText(title);
            }
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Runs offscreen unless the caller has already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // English strings, as in the ribbon run, so both programs lay out the same texts.
    cocoa::setPreferredLanguages({"en"});
    cocoa::Bundle::registerBundle(bundleIdentifier, QStringLiteral(RIBBON_BUNDLE_DIR));

    settle::Stopwatch watch;
    double build = 0;
    double update = 0;
    double call = 0;
    {
        // As for the ribbon: the window and its content view exist before
        // the clock starts (the first text widget loads the fonts).
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* content = new QLineEdit;
        window.resize(1280, 800);
        watch.start();
        Builder builder;
        auto* tabs = new QTabWidget;
        builder.build(tabs);
        layout->addWidget(tabs);
        // Stretch 1 gives the spare height to the content view, so the tabs keep only their own
        // height.
        layout->addWidget(content, 1);
        window.show();
        // Milliseconds from start() to the last layout or paint event after the show.
        build = watch.settledMs();

        watch.start();
        // call covers update() alone; update also includes that call, because the watch starts
        // before it.
        call = settle::callMs([&] { builder.update(); });
        update = watch.settledMs();
    }
    // Reported after the block closes, so tearing down the window is never timed.
    settle::report(build, update, call);
    return 0;
}
