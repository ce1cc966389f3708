#pragma once

// A console for video simulator panes: settings in a hive of their own with the shipped pane
// and control node keys, an exchange with a logger whose clock the test moves, test cameras and
// a log folder. Forms are made offscreen as the shell makes them and painted once.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/video_sim/video3d_sim_form.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "shell/app_form_classes.h"
#include "shell/console_parts.h"

#include "support/test_video_devices.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace Video3DSimFixture {

inline const QString SimAppKey = QStringLiteral("Apps\\VideoSim");
inline const QString SimPaneKey = QStringLiteral("Apps\\VideoSim\\VideoSim");
inline const QString SimHeadKey = QStringLiteral("Heads\\VideoSim");
inline const QString SimVideoKey = QStringLiteral("Video");

struct SimConsole
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TTimerList timers;
    QTemporaryDir logDir;
    TDateTime now = DateTimeToDouble(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)));
    TLogger logger;
    TestSupport::TTestVideoDevices cams;
    QStringList messages;

    SimConsole()
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
        reg.WriteString(SimPaneKey, QStringLiteral("Head"), QStringLiteral("VideoSim"));
        reg.WriteByte(SimPaneKey, QStringLiteral("AppClass"), atVideo3DSim);
        reg.WriteInteger(SimHeadKey, QStringLiteral("Node"), 243);
        reg.WriteInteger(SimHeadKey, QStringLiteral("Priority"), 128);
        reg.WriteByte(SimHeadKey, QStringLiteral("AppClass"), atVideo3DSim);
        logger.UseRegistry = false;
        logger.SetRegCtrl(&reg);
        logger.SetConnection(&ex);
        logger.Loaded();
        logger.Now = [this] { return now; };
    }
    ~SimConsole()
    {
        if (logger.IsLogging())
            logger.LogOff();
        if (logger.IsReplaying())
            logger.CloseReplay();
    }
    SimConsole(const SimConsole&) = delete;
    SimConsole& operator=(const SimConsole&) = delete;

    // A camera offering the three recording sizes; it delivers 320 x 240 until asked.
    int addCamera(const QString& Name = QStringLiteral("Cam"))
    {
        return cams.Add(Name, {QSize(320, 240), QSize(640, 480), QSize(800, 600)}, QSize(320, 240));
    }
    void video(const QString& Value, const QVariant& V)
    {
        if (V.typeId() == QMetaType::Bool)
            reg.WriteBool(SimVideoKey, Value, V.toBool());
        else if (V.typeId() == QMetaType::Int)
            reg.WriteInteger(SimVideoKey, Value, V.toInt());
        else
            reg.WriteString(SimVideoKey, Value, V.toString());
    }

    TConsoleParts parts()
    {
        TConsoleParts p;
        p.Connection = &ex;
        p.Clock = &clock;
        p.Timers = &timers;
        p.RegCtrl = &reg;
        p.Logger = &logger;
        return p;
    }

    // The pane as the shell makes it, after its first paint; its messages land in messages.
    std::unique_ptr<TbaVideo3DSimForm> form(bool Replaying = false)
    {
        auto f = std::make_unique<TbaVideo3DSimForm>(TAppFormArgs{nullptr, &reg, SimPaneKey, SimAppKey, Replaying},
                                                     parts(), &cams);
        f->OnAppMessage = [this](TBasicAppForm*, const QString& Text) { messages << Text; };
        f->resize(400, 300);
        f->show();
        f->grab();   // the first paint, as on screen

        return f;
    }

    void advanceMs(double Ms) { now += Ms / MsPerDay; }
    QString file(const QString& Name) const { return logDir.filePath(Name); }
};

} // namespace Video3DSimFixture
