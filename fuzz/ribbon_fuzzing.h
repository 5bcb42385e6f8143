// Process set-up shared by the ribbon harnesses: the offscreen platform
// unless another is named, the one Qt application, and a folder for the
// whole run (removed at exit) that holds the Qt settings and an empty
// "bundle" folder for the harness's descriptions.
#pragma once

#include "ribbondeck/QtitanRibbonViewController.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>

// The run's folder; the first call sets the process up.
inline QString ribbonFuzzFolder()
{
    static const QString path = [] {
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Quillmap::PrepareDataForQtitanRibbon();
        // Kept for the whole run: the ribbon reads it until the end. Held by
        // a static, so the leak checker sees it as still in use at exit.
        static const QTemporaryDir* const folder = new QTemporaryDir;
        static const std::string removeAtExit = folder->path().toStdString();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("QuillmapFuzz"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder->filePath("settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder->filePath("settings"));
        QDir().mkpath(folder->filePath("bundle"));
        return folder->path();
    }();
    return path;
}
