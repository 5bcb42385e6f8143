/*
 * Checks that setting the effective appearance changes what effectiveAppearance reports, and that
 * the shared notifier emits appearanceChanged only when the mode really changes.
 */
#include <gtest/gtest.h>

#include "cocoa/appearance.h"

#include <QSignalSpy>

namespace {

TEST(Appearance, SetModeIsReportedAndAnnouncedOncePerChange)
{
    // Starts from Light before the spy exists, so the first Dark call below is a real change.
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    QSignalSpy spy(cocoa::AppearanceNotifier::instance(), &cocoa::AppearanceNotifier::appearanceChanged);
    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    EXPECT_EQ(cocoa::effectiveAppearance(), 2);
    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    EXPECT_EQ(cocoa::effectiveAppearance(), 1);
    // Light to Dark gives one signal, Dark again gives none, and Dark to Light gives one, so there
    // are two signals, carrying 2 then 1.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).value(0).toInt(), 2);
    EXPECT_EQ(spy.at(1).value(0).toInt(), 1);
    // Any other value returns to the system's appearance, which is one of the two.
    cocoa::setEffectiveAppearance(7);
    EXPECT_TRUE(cocoa::effectiveAppearance() == 1 || cocoa::effectiveAppearance() == 2);
    // Like 7, 0 is neither mode, so later tests start from the system's appearance.
    cocoa::setEffectiveAppearance(0);
}

} // namespace
