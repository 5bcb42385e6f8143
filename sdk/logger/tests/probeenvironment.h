// How the logger's tests run their probes: in a home of their own (the
// Documents folder the log goes to is read from it), in UTC, with no
// XDG_CONFIG_HOME that leads elsewhere.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace probeenvironment {

inline QProcessEnvironment inHome(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    return env;
}

// Only a hang reaches it: a probe that waits for its writer takes seconds on
// a busy machine.
constexpr int kHangMs = 120000;

} // namespace probeenvironment
