// A small ribbon described in a fixture bundle, shown in a host window with
// a map view, driven by a fake host.
#pragma once

#include "ribbontestsupport.h"

#include <cocoa/hostwindow.h>

#include <QLineEdit>

#include <functional>
#include <memory>

class QToolButton;

namespace Qtitan {
class RibbonGroup;
class RibbonPage;
}

namespace ribbontest {

// Writes the fixture descriptions: pages "Home" and "View" and the hidden
// contextual time page (see fixtureribbon.cpp for the items).
void writeFixtureDescriptions(FixtureBundle& bundle);

struct FixtureWindow {
    // describe writes the bundle's descriptions before the ribbon is built.
    // Each window starts from the descriptions alone, without a stored
    // customisation, unless it is made as a restart.
    explicit FixtureWindow(const std::function<void(FixtureBundle&)>& describe = writeFixtureDescriptions);
    struct Restart {};
    explicit FixtureWindow(Restart);
    // A restart after an update: other descriptions, the stored customisation kept.
    struct KeepStoredState {};
    FixtureWindow(const std::function<void(FixtureBundle&)>& describe, KeepStoredState);
    ~FixtureWindow();

private:
    FixtureWindow(const std::function<void(FixtureBundle&)>& describe, bool clearStoredCustomisation);

public:
    FixtureBundle bundle;
    std::unique_ptr<cocoa::HostWindow> window;
    QLineEdit* mapView = nullptr;
    std::unique_ptr<QtitanRibbonViewController> controller;
    std::unique_ptr<FakeHost> host;
};

// The action of a group whose "Identifier" is identifier, or null.
QAction* actionById(Qtitan::RibbonGroup* group, const QString& identifier);
QAction* actionById(QtitanRibbonViewController* controller, const QString& identifier);
// The tool button that shows action.
QToolButton* buttonOf(QAction* action);

} // namespace ribbontest
