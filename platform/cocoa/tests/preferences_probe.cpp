// Another process writing the same preferences, for tests of writers at once.
//
//   preferences_probe <folder> <application id> keys <prefix> <count>
//       stores <prefix>0 .. <prefix><count - 1>, one change each
//   preferences_probe <folder> <application id> count <key> <times>
//       adds 1 to the integer under <key>, <times> times
//   preferences_probe <folder> <application id> hold <key> <milliseconds>
//       stores true under <key> in a change that holds the file lock for
//       <milliseconds>; prints "locked" once it has the lock
//
// Exits 0 when every change reported success.
#include "cocoa/preferences.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s folder id keys|count|hold name n\n", argv[0]);
        return 2;
    }
    cocoa::Preferences::setFolder(QString::fromLocal8Bit(argv[1]));
    cocoa::Preferences prefs(QString::fromLocal8Bit(argv[2]));
    const QString mode = QString::fromLatin1(argv[3]);
    const QString name = QString::fromLocal8Bit(argv[4]);
    const int n = QString::fromLatin1(argv[5]).toInt();
    if (mode == QLatin1String("hold")) {
        return prefs.update([&](QVariantMap& values) {
            values.insert(name, true);
            std::printf("locked\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(n));
        }) ? 0 : 1;
    }
    int failures = 0;
    for (int i = 0; i < n; ++i) {
        const bool ok = mode == QLatin1String("keys")
            ? prefs.setValue(name + QString::number(i), i)
            : prefs.update([&](QVariantMap& values) { values.insert(name, values.value(name).toLongLong() + 1); });
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
