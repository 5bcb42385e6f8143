/*
 * Checks that a HostWindow places a titlebar accessory above its content view and makes only its
 * own widgets first responder. It also checks that full-screen and miniaturize changes post
 * notifications whose object is the window, and that the default NotificationCenter stops calling
 * observers once they are destroyed or removed. Recorder subscribes itself to the default center
 * and keeps each notification's name and object in arrival order, so the tests can compare exact
 * sequences.
 */
#include <gtest/gtest.h>

#include "cocoa/hostwindow.h"
#include "cocoa/notifications.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Registers itself as the observer, so the center forgets it when it is destroyed (as the third
// test checks), and the lambda that captures this is never called afterwards.
struct Recorder : QObject {
    QStringList seen;
    QList<QObject*> objects;
    void observe(const QString& name)
    {
        cocoa::NotificationCenter::defaultCenter()->addObserver(this, name, [this](const cocoa::Notification& n) {
            seen << n.name;
            objects << n.object;
        });
    }
};

TEST(HostWindow, AccessoryViewsSitAboveTheContent)
{
    cocoa::HostWindow window;
    auto* accessory = new QWidget;
    accessory->setFixedHeight(40);
    auto* content = new QLineEdit;
    window.addTitlebarAccessoryView(accessory);
    window.setContentView(content);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(cocoa::HostWindow::windowOf(accessory), &window);
    EXPECT_EQ(window.contentView(), content);
    // Both top-left corners are mapped into window coordinates, so a smaller y means the accessory
    // sits higher than the content.
    EXPECT_LT(accessory->mapTo(&window, QPoint(0, 0)).y(), content->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_TRUE(window.makeFirstResponder(content));
    EXPECT_EQ(window.firstResponder(), content);
    QLineEdit stranger;
    // The stranger is a separate top-level widget outside this window, so the window refuses to
    // make it first responder.
    EXPECT_FALSE(window.makeFirstResponder(&stranger)) << "a widget of another window";
}

TEST(HostWindow, StateChangesPostNotificationsAboutTheWindow)
{
    cocoa::HostWindow window;
    window.show();
    Recorder recorder;
    for (const QString& name : {cocoa::NSWindowDidEnterFullScreenNotification, cocoa::NSWindowDidExitFullScreenNotification,
                                cocoa::NSWindowDidMiniaturizeNotification, cocoa::NSWindowDidDeminiaturizeNotification})
        recorder.observe(name);
    // Two toggles, one miniaturize and one deminiaturize post four notifications; the list
    // comparison below fails on any extra or reordered one of the observed names.
    window.toggleFullScreen();
    EXPECT_TRUE(window.isFullScreenWindow());
    window.toggleFullScreen();
    window.miniaturize();
    EXPECT_TRUE(window.isMiniaturized());
    window.deminiaturize();
    EXPECT_EQ(recorder.seen, (QStringList{cocoa::NSWindowDidEnterFullScreenNotification,
                                          cocoa::NSWindowDidExitFullScreenNotification,
                                          cocoa::NSWindowDidMiniaturizeNotification,
                                          cocoa::NSWindowDidDeminiaturizeNotification}));
    for (QObject* object : recorder.objects)
        EXPECT_EQ(object, &window);
}

TEST(NotificationCenter, DestroyedObserversAreForgotten)
{
    int calls = 0;
    {
        QObject observer;
        // The observer lives only in this scope: the first post counts 1, and the post after its
        // destruction must leave calls at 1.
        cocoa::NotificationCenter::defaultCenter()->addObserver(&observer, "Ping", [&](const cocoa::Notification&) { ++calls; });
        cocoa::NotificationCenter::defaultCenter()->postNotification("Ping", nullptr);
    }
    cocoa::NotificationCenter::defaultCenter()->postNotification("Ping", nullptr);
    EXPECT_EQ(calls, 1);
    QObject removed;
    cocoa::NotificationCenter::defaultCenter()->addObserver(&removed, "Ping", [&](const cocoa::Notification&) { ++calls; });
    // Removed before any post, so this observer is never called and calls stays 1.
    cocoa::NotificationCenter::defaultCenter()->removeObserver(&removed);
    cocoa::NotificationCenter::defaultCenter()->postNotification("Ping", nullptr);
    EXPECT_EQ(calls, 1);
}

} // namespace
