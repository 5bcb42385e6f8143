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
    // Set by a feature's start() when an option's value proves unusable only
    // once the feature stands (a page the ribbon does not have): the host
    // prints it, stops what it started and exits with 2.
    QString refusal;
};

class HostFeature {
public:
    virtual ~HostFeature() = default;
    // Order of start: lower first. Stop runs in the reverse order.
    virtual int order() const { return 100; }
    virtual void addOptions(QCommandLineParser& parser) { (void)parser; }
    // Why one of the feature's option values cannot be used, asked before
    // anything starts; empty when they all can. The host prints it and exits with 2.
    virtual QString checkOptions(const QCommandLineParser& parser) const { (void)parser; return {}; }
    // Called before the window is made (the ribbon must create the Qt application's data first).
    virtual void prepare(const QCommandLineParser& parser) { (void)parser; }
    virtual void start(HostContext& context) = 0;
    virtual void stop() {}
};

using HostFeatureFactory = std::function<std::unique_ptr<HostFeature>()>;

// Why the file an option names cannot be read ("No such file or directory",
// "it is a folder"), or empty when it can.
QString whyUnreadable(const QString& path);

// Registry of the linked-in features, filled before main runs.
std::vector<HostFeatureFactory>& featureFactories();

struct FeatureRegistration {
    explicit FeatureRegistration(HostFeatureFactory factory) { featureFactories().push_back(std::move(factory)); }
};

} // namespace host

#define QUILLMAP_HOST_FEATURE(Class) \
    static const ::host::FeatureRegistration registration_##Class([] { return std::make_unique<Class>(); })
