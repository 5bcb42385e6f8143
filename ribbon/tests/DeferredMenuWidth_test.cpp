// Menus built from descriptions work out their width when they first open.
#include <gtest/gtest.h>

#include "CvqRibbonControlUtilities.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

using Quillmap::CvqRibbonControlUtilities;

void fill(QMenu* menu)
{
    QFont font = menu->font();
    font.setPointSizeF(13.0);
    menu->setFont(font);
    menu->addAction(QStringLiteral("Paste"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Paste as plain text, without any formatting"));
    menu->addAction(QStringLiteral("Paste as topics"));
}

// Opens menu and closes it again from the event loop.
void openOnce(QMenu* menu)
{
    QTimer::singleShot(0, menu, &QMenu::close);
    menu->exec(QPoint(10, 10));
}

TEST(DeferredMenuWidth, FirstOpeningGivesTheWidthTheMenuHadWhenBuilt)
{
    QWidget host;
    QMenu now(&host);
    fill(&now);
    CvqRibbonControlUtilities::recalcMenuWidth(&now, CvqRibbonControlUtilities::kMenuExtraWidth);

    QMenu later(&host);
    CvqRibbonControlUtilities::recalcMenuWidthWhenFirstShown(&later, CvqRibbonControlUtilities::kMenuExtraWidth);
    fill(&later);
    CvqRibbonControlUtilities::recalcMenuWidthWhenFirstShown(&later, CvqRibbonControlUtilities::kMenuExtraWidth);
    // What opening does afterwards (validation hides the long entry) does
    // not change the width the menu was built with.
    QObject::connect(&later, &QMenu::aboutToShow, &later, [&later] { later.actions().at(2)->setVisible(false); });
    EXPECT_EQ(later.minimumWidth(), 0) << "nothing worked out before the menu opens";

    openOnce(&later);
    EXPECT_GT(now.minimumWidth(), 0);
    EXPECT_EQ(later.minimumWidth(), now.minimumWidth());

    // Once only: a wider entry added later does not widen it again.
    later.actions().at(2)->setVisible(true);
    later.addAction(QStringLiteral("An entry added much later that is a great deal wider than all of the others"));
    openOnce(&later);
    EXPECT_EQ(later.minimumWidth(), now.minimumWidth());
}

} // namespace
