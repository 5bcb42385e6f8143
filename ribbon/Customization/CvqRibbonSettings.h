// The user's ribbon customisation between runs: the kit's saved-state XML
// under "stateRibbon" in the application's default QSettings, shared by all
// windows. Before the kit sees a stored state it is checked against the
// ribbon the current descriptions build; a state that does not fit (broken
// XML, a page, group or command this ribbon does not have) is not applied:
// the default layout is shown and stored in its place, and the state the user
// stored is kept under "stateRibbonKept" and applied again once it fits
// (while the stored layout is still the one that replaced it). A kept state
// that comes back in place of a stored one of the user's that does not fit
// trades places with it, so layouts made in two languages take turns. Windows
// of two languages may be open at once (in two processes): each reads and
// stores on the file as it is under its lock, and a window storing its layout
// keeps the other language's layout that the file holds, so neither is lost
// whatever order they start and close in; a window that changed nothing since
// it read or stored its layout leaves a newer one of its language alone. Every change of the stored keys is
// one save (CvqSettingsStore): bounded in time, and either whole or not at all.
//
// Made on the stack for one call; the bar is not owned and its customise
// manager must be a CvqRibbonCustomizeManager with its identifier maps filled.
// Thread: main thread.
#pragma once

#include "CvqSettingsStore.h"
#include "ribbondeck_export.h"

class QByteArray;
class QIODevice;
class QSettings;
class QXmlStreamReader;

namespace Qtitan {
class RibbonBar;
}

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonSettings {
public:
    explicit CvqRibbonSettings(Qtitan::RibbonBar* bar);
    ~CvqRibbonSettings();

    // Applies the stored state, or resets the ribbon and stores the default.
    void readSettings();
    // Stores the ribbon's current state.
    void writeSettings();
    // True when the document in device fits the current ribbon.
    bool checkState(QIODevice* device);
    bool parsingStatePage(QXmlStreamReader& reader);
    bool parsingStateGroup(QXmlStreamReader& reader);

private:
    // The bar's layout as the kit's saved-state XML.
    QByteArray currentState() const;
    // Checks state and has the kit load it; false when it does not fit or
    // the kit refuses it (the bar is then unchanged).
    bool applyState(const QByteArray& state);
    bool fits(const QByteArray& state);
    // Whether current keeps aside a layout that fits this ribbon, newer than mine.
    bool keepsNewer(const QSettings& current, const QByteArray& mine);
    // Applies what settings hold; returns the keys to store.
    CvqSettingsStore::Values read(const QSettings& settings);

    Qtitan::RibbonBar* m_ribbonBar = nullptr;
};

} // namespace Quillmap
