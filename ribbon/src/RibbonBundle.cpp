#include "RibbonBundle.h"

#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace Quillmap {

QStringList libraryBundleFolders()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&libraryBundleFolders), &info) || !info.dli_fname)
        return {};
    const QDir libraryDir = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir();
    QStringList folders;
    for (const char* relative : {QUILLMAP_BUNDLES_FROM_LIBRARY, "../share/quillmap/bundles"}) {
        const QString folder = QDir::cleanPath(libraryDir.filePath(QString::fromUtf8(relative)));
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

cocoa::Bundle* ribbonBundle()
{
    if (cocoa::Bundle* bundle = cocoa::Bundle::bundleWithIdentifier(bundleIdentifier))
        return bundle;
    // A host built against the installed package lives anywhere: the bundle
    // is then found beside this library. Searched last, so the host's
    // choice and $QUILLMAP_BUNDLE_PATH keep winning.
    static const bool searchBesideLibrary = [] {
        for (const QString& folder : libraryBundleFolders())
            cocoa::Bundle::addSearchPath(folder);
        return true;
    }();
    Q_UNUSED(searchBesideLibrary);
    return cocoa::Bundle::bundleWithIdentifier(bundleIdentifier);
}

} // namespace Quillmap
