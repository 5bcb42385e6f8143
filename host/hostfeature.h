// A feature of the sample host: one piece of the system the host drives (the
// ribbon, the SDK, the socket client, the utilities' log). Each lives in its
// own source file and registers itself with QUILLMAP_HOST_FEATURE, so the host
// grows by adding files, not by editing a central list.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCommandLineParser;
class QMainWindow;
class QMenu;
class QTextStream;

namespace host {

class MapView;

// What the host hands every feature once its window exists.
struct HostContext {
    QMainWindow* window = nullptr;       // the document window
    MapView* mapView = nullptr;          // the map view: keyboard focus returns here
    QMenu* featureMenu = nullptr;        // a "Tools" menu where features may add entries
    const QCommandLineParser* options = nullptr;
    QTextStream* out = nullptr;          // standard output: what the host prints
    bool screenshotRun = false;          // true with --screenshot: do nothing that waits for a person
};

class HostFeature {
public:
    virtual ~HostFeature() = default;
    // Order of start: lower first. Stop runs in the reverse order.
    virtual int order() const { return 100; }
    virtual void addOptions(QCommandLineParser& parser) { (void)parser; }
    // Called before the window is made (the ribbon must create the Qt application's data first).
    virtual void prepare(const QCommandLineParser& parser) { (void)parser; }
    virtual void start(HostContext& context) = 0;
    virtual void stop() {}
};

using HostFeatureFactory = std::function<std::unique_ptr<HostFeature>()>;

// Registry of the linked-in features, filled before main runs.
std::vector<HostFeatureFactory>& featureFactories();

struct FeatureRegistration {
    explicit FeatureRegistration(HostFeatureFactory factory) { featureFactories().push_back(std::move(factory)); }
};

} // namespace host

#define QUILLMAP_HOST_FEATURE(Class) \
    static const ::host::FeatureRegistration registration_##Class([] { return std::make_unique<Class>(); })
