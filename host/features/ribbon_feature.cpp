// The ribbon of the document window: the host's side of the ribbon contract.
// It creates the Qt application through the ribbon framework, puts a view
// controller's ribbon into the window's title-bar accessory area, prints every
// command it receives and answers the state questions from a small model of
// its own, so commands visibly enable, check and retitle controls.
#include "../hostfeature.h"
#include "../mapview.h"

#include <ribbondeck/CRibbonControlHelper.h>
#include <ribbondeck/CvqRibbonBar.h>
#include <ribbondeck/QtitanRibbonViewController.h>
#include <ribbondeck/RibbonDataVocabulary.h>

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/propertylist.h>

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// What the host knows about its document: the state behind the ribbon.
struct RibbonModel {
    // Identifiers that validateToolbarItemBlock reports as disabled. perform removes
    // ID_RIBBON_BUTTON_PASTE after a cut: or copy: command, and nothing in this file adds an
    // identifier back.
    QSet<QString> disabled{QStringLiteral("ID_RIBBON_BUTTON_PASTE"), QStringLiteral("ID_RIBBON_BUTTON_REMOVE_FILTER"),
                           QStringLiteral("ID_MAPMARKERS_MODIFY_RESOURCE_MARKER"),
                           QStringLiteral("ID_RIBBON_BUTTON_FORMAT_PAINTER")};
    // Identifiers that checkedToolbarItemBlock reports as checked. perform flips
    // ID_RIBBON_BUTTON_FULL_SCREEN and the three identifiers in m_actionOf in and out of this set.
    QSet<QString> checked{QStringLiteral("ID_RIBBON_BUTTON_MAP_VIEW"), QStringLiteral("ID_RIBBON_BUTTON_AUTO_CALC"),
                          QStringLiteral("ID_INSERT_TASK_INFORMATION")};
    // Each key is the action selector followed by the tag, so "setTaskPriority:" with tag 3 is
    // stored as "setTaskPriority:3". perform flips a key, and validateMenuItemBlock reports the
    // matching menu item as checked.
    QSet<QString> checkedCommands;          // menu entries the user checked, by command and tag
    // The menu item with this identifier is retitled "Idea (in use)" by validateMenuItemBlock.
    // This file never changes the value.
    QString usedTextMarker = QStringLiteral("ID_TEXT_MARKER_1");
    // Set by performedActionBlock on applyMapStyle: to the title's complete base name, so a title
    // of "Classic.plist" gives "Classic". The gallery check and currentThemeName both read it.
    QString mapStyle = QStringLiteral("Classic"); // the current map style, by file name
    // Filled by loadSampleData. The blocks read its "menus", "resources", "account" and "mapStyle"
    // entries.
    QVariantMap data;                       // the sample host data: menus, resources, account
};

// Three cases for the printed command lines: an invalid variant prints "nil", a variant holding
// nullptr prints "null", and anything else prints its toString().
QString describe(const QVariant& object)
{
    if (!object.isValid())
        return QStringLiteral("nil");
    if (object.metaType().id() == QMetaType::Nullptr)
        return QStringLiteral("null");
    return object.toString();
}

// Marker icons are named relative to the sample folder; the ribbon loads them by path.
QVariant absolutePaths(const QVariant& value, const QDir& base)
{
    // Lists are rebuilt item by item, so paths nested at any depth are resolved.
    if (value.metaType().id() == QMetaType::QVariantList) {
        QVariantList list;
        for (const QVariant& item : value.toList())
            list << absolutePaths(item, base);
        return list;
    }
    // In a map, only string values under iconPath or imagePath that are relative get resolved
    // against base. With base /x/sample, "icons/a.png" becomes "/x/sample/icons/a.png". Every
    // other value, including an absolute icon path, goes through the recursion and comes back
    // unchanged unless it holds deeper paths.
    if (value.metaType().id() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if ((it.key() == QLatin1String("iconPath") || it.key() == QLatin1String("imagePath"))
                && QDir::isRelativePath(it.value().toString()))
                it.value() = base.absoluteFilePath(it.value().toString());
            else
                it.value() = absolutePaths(it.value(), base);
        }
        return map;
    }
    // Strings, numbers and other scalars pass through unchanged.
    return value;
}

// A sample picture, read as the format its suffix names: a read that guesses
// the format first loads every image plug-in, which the ribbon has done off
// the main thread once it starts.
QImage samplePicture(const QString& path)
{
    // The format comes from the lower-cased suffix, so "Preview.PNG" is read as "png".
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    // Without this, the reader would probe other formats when the named one fails.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    // If the suffix-named read fails, for example on a wrong or missing suffix, fall back to a
    // plain load that detects the format itself.
    return image.isNull() ? QImage(path) : image;
}

// prepare must run first and set m_prepared, or start and the destructor do nothing. start stores
// the context's stream, map view and window, which the ribbon's callbacks use for as long as the
// controller lives.
class RibbonFeature : public host::HostFeature {
public:
    // Clears the ribbon data only if prepare prepared it, so with --no-ribbon nothing is cleared.
    ~RibbonFeature() override
    {
        // After the window is gone: the application object goes last.
        if (m_prepared)
            Quillmap::ClearDataInQtitanRibbon();
    }

    int order() const override { return 10; } // the ribbon owns the document window's top

    void addOptions(QCommandLineParser& parser) override
    {
        // A language given here sets both the bundle's preferred languages and Qt's default locale
        // in prepare. The first check in unusableOption then tests it against the bundle's
        // localisations.
        parser.addOption({QStringLiteral("ribbon-language"),
                          QStringLiteral("Preferred language of the ribbon (en, de)."), QStringLiteral("language")});
        parser.addOption({QStringLiteral("no-ribbon"), QStringLiteral("Open the window without the ribbon.")});
        parser.addOption({QStringLiteral("ribbon-click"),
                          QStringLiteral("Trigger the ribbon control with this identifier once the window shows."),
                          QStringLiteral("identifier")});
        parser.addOption({QStringLiteral("ribbon-page"), QStringLiteral("Show the ribbon page with this index."),
                          QStringLiteral("index")});
        parser.addOption({QStringLiteral("ribbon-open"),
                          QStringLiteral("Open the menus of these ribbon controls (comma-separated identifiers)."),
                          QStringLiteral("identifiers")});
        parser.addOption({QStringLiteral("ribbon-context-page"),
                          QStringLiteral("Show the contextual page with this identifier (ID_RIBBON_TIME_VIEW, "
                                         "ID_RIBBON_ICON_VIEW, ID_RIBBON_TAG_VIEW) once the ribbon is built."),
                          QStringLiteral("identifier")});
    }

    // With --no-ribbon, m_prepared stays false, so start returns at once and the destructor clears
    // nothing.
    void prepare(const QCommandLineParser& parser) override
    {
        if (parser.isSet(QStringLiteral("no-ribbon")))
            return;
        if (parser.isSet(QStringLiteral("ribbon-language"))) {
            const QString language = parser.value(QStringLiteral("ribbon-language"));
            cocoa::setPreferredLanguages({language});
            // The application runs in that language: the ribbon kit's own
            // texts follow the default locale.
            QLocale::setDefault(QLocale(language));
        }
        // Must run before start builds the controller, and the destructor's clear depends on
        // m_prepared recording that it ran.
        Quillmap::PrepareDataForQtitanRibbon();
        m_prepared = true;
    }

    // The order matters. The sample data is loaded before the blocks can be asked for menus or
    // account data. The blocks are set before the view is added and the controls are set up, so
    // any question asked during building finds an answer.
    void start(host::HostContext& context) override
    {
        auto* window = qobject_cast<cocoa::HostWindow*>(context.window);
        if (!m_prepared || !window)
            return;
        m_out = context.out;
        m_mapView = context.mapView;
        m_window = window;
        loadSampleData();

        m_controller = std::make_unique<QtitanRibbonViewController>();
        setBlocks(*m_controller);
        window->addTitlebarAccessoryView(m_controller->view());
        m_controller->setupRibbonControls();
        // The value is read now, but it is used only after the first validity check has passed.
        const QString contextPage = context.options->value(QStringLiteral("ribbon-context-page"));
        // First pass (pagesShown false): checks only the language and the contextual page
        // identifier. Page indexes and control identifiers can only be checked once the contextual
        // page is shown.
        context.refusal = unusableOption(*context.options, false);
        if (!context.refusal.isEmpty())
            return;
        // Runs the validate blocks so the controls take the model's enabled, checked and title
        // state before anything is printed.
        m_controller->updateRibbonUI();
        // Adds the View menu whose shortcuts switch contextual pages.
        addViewCommands(context);
        if (!contextPage.isEmpty())
            m_controller->showContextPage(contextPage.toUtf8().constData(), 0);
        // A page index or a control may be one of the contextual page just shown.
        context.refusal = unusableOption(*context.options, true);
        if (!context.refusal.isEmpty())
            return;
        // Without a bundle there is no ribbon bar, so this message stands in for the checks that
        // were skipped.
        if (!m_controller->bundle())
            *m_out << "ribbon: the bundle " << bundleIdentifier << " was not found\n";
        // The first "ribbon tabs:" line. The drive script waits for it, and the test expects four
        // such lines: this one plus one per view key.
        printTabs();
        if (context.featureMenu) {
            // The menu entry calls the controller directly rather than going through perform.
            QAction* customize = context.featureMenu->addAction(QStringLiteral("Customize Ribbon..."));
            QObject::connect(customize, &QAction::triggered, m_controller.get(), [this] { m_controller->customizeRibbon(); });
        }
        m_out->flush();
        // Deferred with a zero timer so the click happens once the event loop runs and the window
        // shows. The controller is the context object, so if it is destroyed first the call is
        // dropped.
        const QString click = context.options->value(QStringLiteral("ribbon-click"));
        if (!click.isEmpty())
            QTimer::singleShot(0, m_controller.get(), [this, click] { clickControl(click); });
        // The index was already range-checked by the second pass of unusableOption.
        if (context.options->isSet(QStringLiteral("ribbon-page")) && m_controller->ribbonBar())
            m_controller->ribbonBar()->setCurrentPageIndex(context.options->value(QStringLiteral("ribbon-page")).toInt());
        // Empty pieces are skipped, so "a,,b" opens a and b.
        const QStringList open =
            context.options->value(QStringLiteral("ribbon-open")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!open.isEmpty())
            QTimer::singleShot(0, m_controller.get(), [this, open] { openMenus(open); });
    }

    // Settings are saved while the controller still exists. Resetting it also cancels any
    // zero-timer calls queued on it.
    void stop() override
    {
        // The customisation is kept for the next run.
        if (m_controller)
            m_controller->saveRibbonSettings();
        m_controller.reset();
    }

private:
    // Why a ribbon option's value cannot be used, asked of the built ribbon;
    // empty when they all can. The options that name a page or a control
    // (pagesShown) are asked once the contextual page asked for shows.
    QString unusableOption(const QCommandLineParser& options, bool pagesShown) const
    {
        // Builds a message such as "Invalid value for --ribbon-page: '9' (a page index from 0 to
        // 5)." for a bar with six pages.
        const auto invalid = [&options](const char* option, const QString& value, const QString& why) {
            return QStringLiteral("Invalid value for --%1: '%2' (%3).").arg(QLatin1String(option), value, why);
        };
        const QString language = options.value(QStringLiteral("ribbon-language"));
        // Checked only in the first pass, and only when a bundle exists to list its localisations.
        if (!pagesShown && options.isSet(QStringLiteral("ribbon-language")) && m_controller->bundle()) {
            const QStringList known = m_controller->bundle()->localizations();
            // The primary language drops any region, so "de-AT" and "pt_BR" give "de" and "pt".
            const QString primary = language.section(u'-', 0, 0).section(u'_', 0, 0);
            // The language is accepted when it matches exactly, matches with '-' replaced by '_',
            // or matches its primary language. An empty value is always rejected.
            if (language.isEmpty() || (!known.contains(language) && !known.contains(QString(language).replace(u'-', u'_'))
                                       && !known.contains(primary)))
                return invalid("ribbon-language", language,
                               QStringLiteral("the ribbon has %1").arg(known.join(QStringLiteral(", "))));
        }
        // The remaining checks all need the built bar.
        Quillmap::CvqRibbonBar* bar = m_controller->ribbonBar();
        if (!bar)
            return {}; // no bundle: said so already, and nothing to check against
        const QString contextPage = options.value(QStringLiteral("ribbon-context-page"));
        // First pass: only the contextual page identifier is checked, by asking the controller for
        // its helper, and the method then returns.
        if (!pagesShown) {
            if (options.isSet(QStringLiteral("ribbon-context-page")) && !m_controller->contextualIndexViewPageHelper(contextPage))
                return invalid("ribbon-context-page", contextPage,
                               QStringLiteral("one of ID_RIBBON_TIME_VIEW, ID_RIBBON_ICON_VIEW, ID_RIBBON_TAG_VIEW"));
            return {};
        }
        if (options.isSet(QStringLiteral("ribbon-page"))) {
            const QString page = options.value(QStringLiteral("ribbon-page"));
            bool isNumber = false;
            const int index = page.toInt(&isNumber);
            // A non-numeric value fails toInt and leaves isNumber false. Valid indexes run from 0
            // to pageCount() - 1.
            if (!isNumber || index < 0 || index >= bar->pageCount())
                return invalid("ribbon-page", page, QStringLiteral("a page index from 0 to %1").arg(bar->pageCount() - 1));
        }
        const QString click = options.value(QStringLiteral("ribbon-click"));
        // The control is searched for on every page, including the contextual page shown before
        // this pass.
        if (options.isSet(QStringLiteral("ribbon-click")) && !controlAction(click))
            return invalid("ribbon-click", click, QStringLiteral("no ribbon control has this identifier"));
        // The first identifier that names no control, or a control without a menu, is the one
        // reported.
        for (const QString& identifier :
             options.value(QStringLiteral("ribbon-open")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (QAction* action = controlAction(identifier); !action || !action->menu())
                return invalid("ribbon-open", identifier, QStringLiteral("no ribbon control with a menu has this identifier"));
        return {};
    }

    // The action of the ribbon control with this identifier, or null.
    QAction* controlAction(const QString& identifier) const
    {
        // Walks pages, then groups, then actions, in bar order, hidden pages included, and returns
        // the first action whose identifier property matches. A null bar yields null.
        Quillmap::CvqRibbonBar* bar = m_controller->ribbonBar();
        for (int p = 0; bar && p < bar->pageCount(); ++p)
            for (Qtitan::RibbonGroup* group : bar->page(p)->groups())
                for (QAction* action : group->actions())
                    if (action->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == identifier)
                        return action;
        return nullptr;
    }

    // The tabs as the user sees them (after the stored customisation).
    void printTabs()
    {
        // Hidden pages are left out, so a contextual page appears only while shown. The test
        // splits this line on " | ".
        QStringList tabs;
        if (Quillmap::CvqRibbonBar* bar = m_controller->ribbonBar())
            for (Qtitan::RibbonPage* page : bar->pages())
                if (!page->isHidden())
                    tabs << page->title();
        *m_out << "ribbon tabs: " << tabs.join(QStringLiteral(" | ")) << "\n";
    }

    void loadSampleData()
    {
        // The sample folder is found relative to the executable, in ../share/quillmap/sample.
        const QDir sample(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillmap/sample"));
        // Icon and image paths in the property list are made absolute before anything else reads
        // the data.
        m_model.data = absolutePaths(cocoa::PropertyList::readFile(sample.filePath(QStringLiteral("host-data.plist"))),
                                     sample)
                           .toMap();
        // The map styles: files by absolute path, previews as images.
        QVariantMap styles = m_model.data.value(QStringLiteral("mapStyle")).toMap();
        // Keeps the shape of a list of groups. With load false,
        // [["a.plist"],["b.plist","c.plist"]] becomes the same lists holding absolute paths; with
        // load true, it holds the pictures read from those paths.
        const auto perGroup = [&sample](const QVariant& groups, bool load) {
            QVariantList result;
            for (const QVariant& group : groups.toList()) {
                QVariantList entries;
                for (const QVariant& name : group.toList()) {
                    const QString path = sample.absoluteFilePath(name.toString());
                    entries << (load ? QVariant(samplePicture(path)) : QVariant(path));
                }
                result << QVariant(entries);
            }
            return result;
        };
        // The gallery gets the style files as absolute paths.
        styles.insert(QStringLiteral("groupPaths"), perGroup(styles.value(QStringLiteral("groupPaths")), false));
        // The gallery's previews are replaced by decoded images.
        styles.insert(QStringLiteral("groupImages"), perGroup(styles.value(QStringLiteral("groupImages")), true));
        m_model.data.insert(QStringLiteral("mapStyle"), styles);
    }

    // Pops up the menus of the named controls side by side under the ribbon,
    // in rows as wide as the map view.
    void openMenus(const QStringList& identifiers)
    {
        // Menus are laid out from 8 pixels inside the map view's top-left corner, in global
        // coordinates.
        Quillmap::CvqRibbonBar* bar = m_controller->ribbonBar();
        const QPoint origin = m_mapView->mapToGlobal(QPoint(8, 8));
        QPoint at = origin;
        int rowHeight = 0;
        for (const QString& identifier : identifiers) {
            // Every action that has a menu and this identifier is popped up, so one identifier can
            // open more than one menu.
            for (int p = 0; bar && p < bar->pageCount(); ++p)
                for (Qtitan::RibbonGroup* group : bar->page(p)->groups())
                    for (QAction* action : group->actions()) {
                        QMenu* menu = action->menu();
                        if (!menu || action->property(CRibbonControlHelper::propertyKeyIdentifier).toString() != identifier)
                            continue;
                        const QSize size = menu->sizeHint().expandedTo(menu->minimumSize());
                        // A menu wraps to a new row only if it is not the first in its row and
                        // would pass 16 pixels short of the map view's right edge. With origin x
                        // 100 and width 800, the limit is 884: two 300-wide menus fit at 100 and
                        // 408, and a third, starting at 716, wraps.
                        if (at.x() > origin.x() && at.x() + size.width() > origin.x() + m_mapView->width() - 16) {
                            // The next row starts 8 pixels below the tallest menu of the row just
                            // finished.
                            at = QPoint(origin.x(), at.y() + rowHeight + 8);
                            rowHeight = 0;
                        }
                        menu->popup(at);
                        // Advances by the menu's actual width after popup, which may differ from
                        // the size hint used for the wrap test.
                        at.rx() += menu->width() + 8;
                        rowHeight = std::max(rowHeight, menu->height());
                    }
        }
    }

    void setBlocks(QtitanRibbonViewController& c)
    {
        // Prints the command, then records a new map style before perform queues the refresh, so
        // the gallery and theme name read the new style.
        c.performedActionBlock = [this](const QString& action, const QString& title, int groupTag, int tag,
                                        const QVariant& object) {
            *m_out << "command: " << action << " title=\"" << title << "\" groupTag=" << groupTag << " tag=" << tag
                   << " object=" << describe(object) << "\n";
            m_out->flush();
            if (action == QLatin1String("applyMapStyle:"))
                m_model.mapStyle = QFileInfo(title).completeBaseName();
            perform(action, tag);
        };
        // Menu contents come from the sample data's "menus" map keyed by the menu action. An
        // unknown action gives an empty list.
        c.menuBlock = [this](const QString& menuAction) {
            return m_model.data.value(QStringLiteral("menus")).toMap().value(menuAction).toList();
        };
        // Every control is visible. The account button and the map style gallery also receive
        // their sample data as objects. A control is enabled unless it is in the disabled set.
        c.validateToolbarItemBlock = [this](const QString&, const QString& identifier, bool* visible, QVariant* outObject) {
            if (visible)
                *visible = true;
            if (outObject && identifier == QLatin1String("ID_RIBBON_BUTTON_ACCOUNT"))
                *outObject = m_model.data.value(QStringLiteral("account"));
            if (outObject && identifier == QLatin1String("ID_RIBBON_GALLERY_MAP_STYLE"))
                *outObject = m_model.data.value(QStringLiteral("mapStyle"));
            return !m_model.disabled.contains(identifier);
        };
        // Menu items are always enabled. They are checked when perform has toggled their
        // selector-plus-tag key on.
        c.validateMenuItemBlock = [this](const QString& action, const QString& identifier, const QString&, int tag,
                                         QVariant*) {
            QVariantMap reply{{QtitanRibbonMenuItemEnabledKey, true}};
            const QString key = action + QString::number(tag);
            if (m_model.checkedCommands.contains(key))
                reply.insert(QtitanRibbonMenuItemCheckedKey, true);
            if (identifier == m_model.usedTextMarker)
                reply.insert(QtitanRibbonMenuItemTitleKey, QStringLiteral("Idea (in use)"));
            return reply;
        };
        // Only applyMapStyle: items can be checked, namely the one whose title's base name equals
        // the current style.
        c.validateGalleryItemBlock = [this](const QString& action, const QString& title, int) {
            QVariantMap reply{{QtitanRibbonMenuItemEnabledKey, true}};
            if (action == QLatin1String("applyMapStyle:"))
                reply.insert(QtitanRibbonMenuItemCheckedKey,
                             QFileInfo(title).completeBaseName() == m_model.mapStyle);
            return reply;
        };
        // Resources are looked up by the source number written as a string key, such as "2".
        c.resourcesDataBlock = [this](int source, int) {
            return m_model.data.value(QStringLiteral("resources")).toMap().value(QString::number(source)).toMap();
        };
        // Only the name "Anna" counts as an existing resource.
        c.hasResourceBlock = [](const QString& name, const QString&) { return name == QLatin1String("Anna"); };
        c.onResourceClicked = [this](int row) {
            *m_out << "resource clicked: row " << row << "\n";
            m_out->flush();
            return true;
        };
        // The count is fixed at 3 and does not depend on the sample data.
        c.resourceCount = [] { return 3; };
        c.checkedToolbarItemBlock = [this](const QString& identifier) { return m_model.checked.contains(identifier); };
        c.currentThemeName = [this] { return m_model.mapStyle; };
        c.currentThemeImage = [] { return QImage(); };
        c.currentViewFromMapWindowControllerBlock = [this]() -> QWidget* { return m_mapView; };
        // Values sent from controls are only printed. The model does not change.
        c.sendDataToHandlerBlock = [this](const QString& identifier, const QString& action, int tag, const QVariant& value) {
            *m_out << "value: " << action << " identifier=" << identifier << " tag=" << tag << " value=" << describe(value)
                   << "\n";
            m_out->flush();
        };
    }

    // The map window's views on keys: each view brings its contextual page.
    void addViewCommands(host::HostContext& context)
    {
        // Assumes the host supplies a feature menu, unlike the customise entry in start, which
        // checks for it.
        QMenu* menu = context.featureMenu->addMenu(QStringLiteral("&View"));
        // Each view's menu title, shortcut and contextual page. The map view has no page, so
        // choosing it hides all three.
        const struct {
            const char* title;
            const char* key;
            const char* page;
        } views[] = {{"&Time View", "Ctrl+Alt+1", ID_RIBBON_TIME_VIEW_CVALUE},
                     {"&Icon View", "Ctrl+Alt+2", ID_RIBBON_ICON_VIEW_CVALUE},
                     {"T&ag View", "Ctrl+Alt+3", ID_RIBBON_TAG_VIEW_CVALUE},
                     {"&Map View", "Ctrl+Alt+0", nullptr}};
        for (const auto& view : views) {
            QAction* action = menu->addAction(QString::fromLatin1(view.title));
            action->setShortcut(QKeySequence(QString::fromLatin1(view.key)));
            // With an application-wide context, the keys act whichever of the host's windows has
            // focus.
            action->setShortcutContext(Qt::ApplicationShortcut);
            const char* page = view.page;
            // After each switch the tabs are printed and flushed. The drive script relies on this
            // so the output shows one line per key.
            QObject::connect(action, &QAction::triggered, m_controller.get(), [this, page] {
                showView(page);
                printTabs();
                m_out->flush();
            });
        }
    }

    // The map window shows one view at a time: the page of the view shown
    // (none for the map view), the others' hidden.
    void showView(const char* shownPage)
    {
        // Hides every contextual page other than the one to show; a null argument hides all three.
        // Pages are compared by text with strcmp, not by pointer.
        for (const char* page : {ID_RIBBON_TIME_VIEW_CVALUE, ID_RIBBON_ICON_VIEW_CVALUE, ID_RIBBON_TAG_VIEW_CVALUE})
            if (!shownPage || std::strcmp(page, shownPage) != 0)
                m_controller->hideContextPage(page);
        // Showing comes after hiding, so at most one of these pages is visible.
        if (shownPage)
            m_controller->showContextPage(shownPage, 0);
    }

    // What a click on the control would do: its action is triggered.
    void clickControl(const QString& identifier)
    {
        // An identifier that matches no control does nothing. start has already rejected such
        // identifiers from --ribbon-click.
        if (QAction* action = controlAction(identifier))
            action->trigger();
    }

    // The document's answer to a command; the ribbon is asked to refresh after it.
    void perform(const QString& action, int tag)
    {
        // remove returns true only if the identifier was present, so this inserts exactly when it
        // removes nothing.
        const auto toggle = [this](const QString& identifier) {
            if (!m_model.checked.remove(identifier))
                m_model.checked.insert(identifier);
        };
        // Copying or cutting makes paste available for the rest of the run.
        if (action == QLatin1String("cut:") || action == QLatin1String("copy:")) {
            m_model.disabled.remove(QStringLiteral("ID_RIBBON_BUTTON_PASTE"));
        } else if (action == QLatin1String("paste:") || action == QLatin1String("insertTopic:")) {
            // New topics are numbered from the current count, so with two topics the next is
            // "Topic 3".
            m_mapView->addTopic(QStringLiteral("Topic %1").arg(m_mapView->topics().size() + 1));
        } else if (action == QLatin1String("insertSubtopic:")) {
            m_mapView->addTopic(QStringLiteral("Subtopic"));
        } else if (action == QLatin1String("toggleFullScreen:")) {
            m_window->toggleFullScreen();
            toggle(QStringLiteral("ID_RIBBON_BUTTON_FULL_SCREEN"));
        } else if (action == QLatin1String("showTimeView:")) {
            showView(ID_RIBBON_TIME_VIEW_CVALUE);
        } else if (action == QLatin1String("showIconView:")) {
            showView(ID_RIBBON_ICON_VIEW_CVALUE);
        } else if (action == QLatin1String("showTagView:")) {
            showView(ID_RIBBON_TAG_VIEW_CVALUE);
        } else if (action == QLatin1String("showMapView:")) {
            showView(nullptr);
        } else if (action == QLatin1String("setTextMarker:") || action == QLatin1String("setTaskPriority:")
                   || action == QLatin1String("setTaskProgress:")) {
            // Each tag of these three commands has its own key, so toggling priority 2 leaves
            // priority 3 as it was.
            const QString key = action + QString::number(tag);
            if (!m_model.checkedCommands.remove(key))
                m_model.checkedCommands.insert(key);
        } else if (action == QLatin1String("customizeRibbon:")) {
            m_controller->customizeRibbon();
        }
        // The three toggle buttons flip their checked state when the command received is the
        // selector m_actionOf gives for them.
        for (const QString& identifier : {QStringLiteral("ID_RIBBON_BUTTON_FORMAT_PAINTER"),
                                          QStringLiteral("ID_RIBBON_BUTTON_FOCUS_ON_TOPIC"),
                                          QStringLiteral("ID_RIBBON_BUTTON_MILESTONE")})
            if (action == m_actionOf.value(identifier))
                toggle(identifier);
        // Refresh once the ribbon has finished handling the click.
        QTimer::singleShot(0, m_controller.get(), [this] { m_controller->updateRibbonUI(); });
    }

    // The document state that the ribbon's callbacks read and that perform changes.
    RibbonModel m_model;
    // Maps each toggle button's identifier to the selector its command arrives with. perform uses
    // it to decide which button to flip.
    const QHash<QString, QString> m_actionOf{{QStringLiteral("ID_RIBBON_BUTTON_FORMAT_PAINTER"), QStringLiteral("formatPainter:")},
                                            {QStringLiteral("ID_RIBBON_BUTTON_FOCUS_ON_TOPIC"), QStringLiteral("focusOnTopic:")},
                                            {QStringLiteral("ID_RIBBON_BUTTON_MILESTONE"), QStringLiteral("toggleMilestone:")}};
    // Created in start and destroyed in stop. Queued timers and the callbacks' connections use it
    // as their context object.
    std::unique_ptr<QtitanRibbonViewController> m_controller;
    // Set in start. The callbacks dereference these pointers without checking, which holds because
    // they only run once start has set them.
    QTextStream* m_out = nullptr;
    host::MapView* m_mapView = nullptr;
    cocoa::HostWindow* m_window = nullptr;
    // Set only by prepare, and read by start and the destructor.
    bool m_prepared = false;
};

QUILLMAP_HOST_FEATURE(RibbonFeature);

} // namespace
