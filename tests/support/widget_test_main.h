#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace TestSupport {

// The main of a test program with widgets: they need a QApplication. Settings, data, the hive and
// the single-instance socket go to a folder of this run, set before the application reads its
// environment.
inline int RunWidgetTests(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const auto set = [&](const char* name, const QString& sub) {
        QDir().mkpath(home.filePath(sub));
        QFile::setPermissions(home.filePath(sub), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, QFile::encodeName(home.filePath(sub)));
    };
    set("XDG_DATA_HOME", QStringLiteral("data"));
    set("XDG_CONFIG_HOME", QStringLiteral("config"));
    set("XDG_RUNTIME_DIR", QStringLiteral("run"));
    qputenv("VELKOR_HIVE", QFile::encodeName(home.filePath(QStringLiteral("config/Velkor.reg"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace TestSupport
