// A small application ribbon for the customisation tests: its own page class
// for the pages users make, and a window whose ribbon is built from the same
// "description" every time.
#pragma once

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonCustomizeManager.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"

#include <QBuffer>
#include <QMainWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ribbontest {

using namespace Qtitan;

// A page class of the application's own, made for the pages users create.
class AppPage : public RibbonPage {
    Q_OBJECT
public:
    using RibbonPage::RibbonPage;
};

// Makes the pages that customisation creates instances of AppPage rather than plain RibbonPage.
class AppManager : public RibbonCustomizeManager {
    Q_OBJECT
public:
    using RibbonCustomizeManager::RibbonCustomizeManager;
    // Each page is created with no parent widget.
    RibbonPage* createPageInstance() override { return new AppPage(static_cast<QWidget*>(nullptr)); }
};

class AppBar : public RibbonBar {
    Q_OBJECT
public:
    using RibbonBar::RibbonBar;

protected:
    // The manager made for this bar is an AppManager, with the bar as its QObject parent.
    RibbonCustomizeManager* createCustomizeManagerInstance() override { return new AppManager(this); }
};

// One window's ribbon, built from the same "description" every time.
struct Window {
    // Declared before bar, so it is constructed first and can be bar's parent; members initialise
    // in declaration order.
    QMainWindow window;
    AppBar* bar = new AppBar(&window);
    // Set only at the end of the constructor, once the ribbon is built; action() and save() need
    // it.
    RibbonCustomizeManager* manager = nullptr;

    Window()
    {
        // The ribbon takes the window's menu-bar slot.
        window.setMenuBar(bar);
        RibbonPage* home = bar->addPage(QStringLiteral("Home"));
        RibbonGroup* clipboard = home->addGroup(QStringLiteral("Clipboard"));
        auto* pasteMenu = new QMenu(&window);
        pasteMenu->addAction(QStringLiteral("Paste Special"));
        pasteMenu->addSeparator();
        pasteMenu->addAction(QStringLiteral("Paste Text"));
        // Paste carries pasteMenu, which has two entries around a separator; the window owns the
        // menu.
        clipboard->addAction(QIcon(), QStringLiteral("Paste"), Qt::ToolButtonTextUnderIcon, pasteMenu);
        clipboard->addAction(QIcon(), QStringLiteral("Cut"), Qt::ToolButtonTextBesideIcon);
        clipboard->addAction(QIcon(), QStringLiteral("Copy"), Qt::ToolButtonTextBesideIcon);
        RibbonGroup* font = home->addGroup(QStringLiteral("Font"));
        font->addAction(QIcon(), QStringLiteral("Bold"), Qt::ToolButtonTextBesideIcon);
        font->addAction(QIcon(), QStringLiteral("Italic"), Qt::ToolButtonTextBesideIcon);
        RibbonPage* insert = bar->addPage(QStringLiteral("Insert"));
        insert->addGroup(QStringLiteral("Topics"))->addAction(QIcon(), QStringLiteral("Topic"), Qt::ToolButtonTextUnderIcon);
        insert->addGroup(QStringLiteral("Media"))->addAction(QIcon(), QStringLiteral("Picture"), Qt::ToolButtonTextUnderIcon);
        RibbonPage* tags = bar->addPage(QStringLiteral("Tag View"));
        // Only the "Tag View" page gets a context colour.
        tags->setContextColor(ContextColorYellow);
        tags->addGroup(QStringLiteral("Tags"))->addAction(QIcon(), QStringLiteral("Show Tags"), Qt::ToolButtonTextBesideIcon);
        window.resize(900, 300);
        window.show();
        // Fetched only after every page, group and action above exists, so the default state it
        // records covers the whole description.
        manager = bar->customizeManager();
        manager->setDefaultState();
    }

    // Returns the first page whose title matches exactly, or nullptr when none does. With
    // duplicate titles, later pages are never found.
    RibbonPage* page(const QString& title) const
    {
        for (RibbonPage* p : bar->pages())
            if (p->title() == title)
                return p;
        return nullptr;
    }

    // Searches every action the manager knows, not just one page. Returns the first exact text
    // match, or nullptr.
    QAction* action(const QString& text) const
    {
        for (QAction* a : manager->actionsAll())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // A failed save is recorded by EXPECT_TRUE, but the test goes on and gets whatever bytes were
    // written.
    QByteArray save() const
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(manager->saveStateToDevice(&buffer, true));
        return buffer.data();
    }

    // The data is set before opening, so the manager reads from the first byte. Returns the
    // manager's own success flag.
    bool load(const QByteArray& xml) const
    {
        QBuffer buffer;
        buffer.setData(xml);
        buffer.open(QIODevice::ReadOnly);
        return manager->loadStateFromDevice(&buffer);
    }

    // Titles of the pages and their groups (and custom groups' commands).
    QStringList outline() const
    {
        // For the built description the lines start "Home", "  Clipboard: Paste,Cut,Copy", "
        // Font: Bold,Italic". A hidden page's title is put in parentheses.
        QStringList lines;
        for (RibbonPage* p : bar->pages()) {
            lines << (p->isHidden() ? QStringLiteral("(%1)") : QStringLiteral("%1")).arg(p->title());
            for (RibbonGroup* g : p->groups()) {
                QStringList texts;
                for (QAction* a : g->actions())
                    texts << a->text();
                // A group with no actions gives "  Title: " with nothing after the colon.
                lines << QStringLiteral("  %1: %2").arg(g->title(), texts.join(QLatin1Char(',')));
            }
        }
        return lines;
    }
};

} // namespace ribbontest
