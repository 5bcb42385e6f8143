// Which shared objects this process has mapped, for tests of what the web
// view loads and when.
#pragma once

#include <QString>

namespace webviewtest {

// True when a file whose name contains namePart is mapped into this process.
bool isMapped(const QString& namePart);

// Qt WebEngine's core library, the first piece of the engine to come in.
inline const QString kWebEngineCore = QStringLiteral("libQt6WebEngineCore.so");
// Our module that wraps it.
inline const QString kEngineModule = QStringLiteral("libQuillmapWebViewEngine.so");

// Whether Qt WebEngine was mapped when main() began, before any test ran.
bool webEngineMappedAtStart();

} // namespace webviewtest
