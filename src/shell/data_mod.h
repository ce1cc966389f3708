#pragma once

// TDataMod: Velkor's container of the console's shared parts, created once by start-up before
// the main window and alive until the program ends. The parts every console builds alike come
// from its TConsoleCore (store, exchange, clock, tick list, logger, card group, command server,
// global values, GPS node); it adds Velkor's own nodes and image lists. Forms reach them all
// through it. It is also the glue between them: logger and card events become signals the main
// window binds to, the other serial instruments' lines go through their processors into the
// global values, and opening and closing an application switch its node objects (TAppParts).

#include "shell/app_parts.h"
#include "shell/console_parts.h"

#include <QObject>
#include <QString>

#include <memory>

class TAppCommsServerSocket;
class TAuxProcessor;
class TBarometerProcessor;
class TCompassProcessor;
class TConAttitude;
class TConExchange;
class TConGeneric;
class TConGlobals;
class TConQelmGroup;
class TConSonarSound;
class TConsoleCore;
class TImageList;
class TLogger;
class TPipetrackerProcessor;
class TRegistryCtrlV4;
class TTimeNow;
class TTimerList;
namespace Registry {
class RegHive;
}

class TDataMod : public QObject, public TAppParts
{
    Q_OBJECT
public:
    // Hive: the registry to keep the settings in (the process's when none).
    explicit TDataMod(QObject* owner = nullptr, Registry::RegHive* Hive = nullptr);
    // Nodes off, the command server closed, processors freed; the rest goes by ownership.
    ~TDataMod() override;

    // Where this console serves its nodes to peer consoles, and where it reaches theirs (tests
    // use 0: any free port). Taken by Loaded.
    quint16 SharingPort = 4000;

    // The core completes its loading (the settings store installs the defaults on a first start
    // and records this computer's address; the logger reads its settings and joins the
    // exchange), then the module's own set-up. No node is active after.
    void Loaded();

    // The parts both programs build alike; the fields below name its parts too.
    TConsoleCore* Core = nullptr;

    // --- parts, in creation order -----------------------------------------------------------
    TRegistryCtrlV4* AppReg = nullptr;
    TTimerList* TimerList = nullptr;
    TLogger* Logger = nullptr;
    TTimeNow* TimeNow = nullptr;
    TConExchange* MainConnection = nullptr;
    TImageList* ToolImages = nullptr;
    TImageList* SpinImages = nullptr;
    TImageList* BoolImages = nullptr;
    TConQelmGroup* QelmGroup = nullptr;
    TAppCommsServerSocket* AppCommsServer = nullptr;
    TConGlobals* ConGlobals1 = nullptr;
    TConSonarSound* SonarSound = nullptr;
    TImageList* SpinImages2 = nullptr;
    TImageList* BoolImages2 = nullptr;
    TConGeneric* ConGenericGPS = nullptr;
    TConGeneric* ConGenericCompass = nullptr;
    TConGeneric* ConGenericPTrk = nullptr;
    TConAttitude* ConAttitude1 = nullptr;
    TConGeneric* ConGenericAuxDevice = nullptr;
    TConGeneric* ConGenericBarometer = nullptr;

    // What the panes run on: the exchange, clock, tick list, settings store and global values.
    TConsoleParts Parts() const;

    // The About texts, from the program's version.
    QString AboutVersion() const { return aboutVersion; }
    QString AboutBuild() const { return aboutBuild; }
    QString AboutDescription() const { return aboutDescription; }
    void SetVersionTexts(const QString& FileVersion, const QString& Comments);

    // --- TAppParts ------------------------------------------------------------------------------
    void SetPartActive(TAppPart Part, bool Active) override;
    void SetAllowRemoteConnects(bool Allow) override;
    bool IsReplaying() const override;
    void LogOff() override;

    // The card group's labels in the status bar.
    enum TCardPanel { cpQelm, cpLan, cpCom, cpVusk };

signals:
    // The logger's state, as the Record, Play and Stop actions show it.
    void LogStarted();
    void LogStopped();
    // A replay file opened (the application closes), its records began to play (it opens
    // again), the file closed, its last record played.
    void ReplayOpened();
    void ReplayStarted();
    void ReplayClosed();
    void ReplayFinished();
    // The log's size or the replay's record, for the status bar.
    void LogStatusText(const QString& Text);
    // A short message for the status bar.
    void AppMessage(const QString& Text);
    void CardStatus(TDataMod::TCardPanel Panel, const QString& Text);
    // A command client named the window's caption or icon file.
    void CaptionSet(const QString& Caption);
    void IconSet(const QString& File);

private:
    void connectLogger();
    void connectInstruments();
    void connectCardGroup();
    void connectCommandServer();
    void subscribeForwarders();

    QString aboutVersion;
    QString aboutBuild;
    QString aboutDescription;
    std::unique_ptr<TPipetrackerProcessor> FPipeTracker;
    std::unique_ptr<TCompassProcessor> FCompass;
    std::unique_ptr<TAuxProcessor> FAux;
    std::unique_ptr<TBarometerProcessor> FBarometer;
};

// The one data module, while it exists.
extern TDataMod* DataMod;
