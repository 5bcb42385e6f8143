// Start of a benchmark process that builds the real ribbon: the offscreen
// platform unless another is named, English, the Qt application the ribbon
// makes, and the bundle at bundleDir registered under the ribbon's identifier.
#pragma once

#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>

inline void startRibbonProcess(const QString& bundleDir)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    cocoa::setPreferredLanguages({"en"});
    Quillmap::PrepareDataForQtitanRibbon();
    cocoa::Bundle::registerBundle(bundleIdentifier, bundleDir);
}
