// Keeps the SDK log ("MERXA-LOG.log" in Documents) and the preferences of a
// test binary in a temporary home, and starts the SDK log once.
#pragma once

#include "MerxaStore.h"

#include <cocoa/preferences.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace merxa::store::testing {

class SandboxHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        QDir(m_home.path()).mkpath("Documents");
        cocoa::Preferences::setFolder(m_home.path() + "/prefs");
        cocoa::Preferences::setCurrentApplicationId(QStringLiteral("merxa.webdialog.test"));
        MerxaStore_InitLogInfo();
    }

    static QString logPath() { return QDir::homePath() + "/Documents/MERXA-LOG.log"; }
    static QByteArray log()
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_home;
};

inline ::testing::Environment* const kSandboxHome = ::testing::AddGlobalTestEnvironment(new SandboxHome);

} // namespace merxa::store::testing
