// Harnesses that reach Qt code drop its log lines: every malformed input
// would print one, and the warnings are what the code is meant to do.
#pragma once

#include <QtGlobal>

inline void silenceQtMessages()
{
    static const bool silenced = (qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}), true);
    Q_UNUSED(silenced);
}
