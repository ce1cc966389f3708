#pragma once

// The application command server: outside programs connect (port 4001), ask and set what the
// console shows (application, caption, environment values, window placement, logging and
// replay) and hear of every change. What a command does is decided by whoever assigns the
// events (the data module); an unassigned get is answered with a default, an unassigned set
// ignored. Answers go to the asking connection only; notifications to every connection.

#include "links/app_command_processor.h"
#include "links/app_command_records.h"
#include "links/basic_server_socket.h"

#include <QString>

#include <functional>

class TAppCommsServerSocket;

using TServerSocAppCmdEvent = std::function<void(TAppCommsServerSocket* Sender, const TCliSrvAppCmdRec& Msg)>;
using TAppOnCommandEvent = std::function<void(TAppCommsServerSocket* Sender)>;
using TAppCommandGetStringEvent = std::function<QString(TAppCommsServerSocket* Sender)>;
using TAppCommandSetStringEvent = std::function<void(TAppCommsServerSocket* Sender, const QString& Str)>;
using TAppOnCommandGetBoolEvent = std::function<bool(TAppCommsServerSocket* Sender)>;
using TAppOnCommandSetBoolEvent = std::function<void(TAppCommsServerSocket* Sender, bool State)>;
using TAppOnCommandGetDoubleEvent = std::function<double(TAppCommsServerSocket* Sender)>;
using TAppOnCommandSetDoubleEvent = std::function<void(TAppCommsServerSocket* Sender, double Value)>;
using TAppOnCommandGetAttitudeEvent = std::function<TAttData(TAppCommsServerSocket* Sender)>;
using TAppOnCommandSetAttitudeEvent = std::function<void(TAppCommsServerSocket* Sender, const TAttData& Att)>;
using TAppOnCommandGetCompassEvent = std::function<TCompassRec(TAppCommsServerSocket* Sender)>;
using TAppOnCommandSetCompassEvent = std::function<void(TAppCommsServerSocket* Sender, const TCompassRec& Rec)>;
using TAppCommandGetNodePosEvent = std::function<TAppCmdNodePos(TAppCommsServerSocket* Sender, TNodes nd)>;
using TAppCommandSetNodePosEvent = std::function<void(TAppCommsServerSocket* Sender, const TAppCmdNodePos& Pos)>;
using TAppCommandGetFormPosEvent = std::function<TAppCmdFormPos(TAppCommsServerSocket* Sender)>;
using TAppCommandSetFormPosEvent = std::function<void(TAppCommsServerSocket* Sender, const TAppCmdFormPos& Pos)>;
using TAppCommandGetFormBorderEvent = std::function<TAppCmdFormBorder(TAppCommsServerSocket* Sender)>;
using TAppCommandSetFormBorderEvent =
    std::function<void(TAppCommsServerSocket* Sender, const TAppCmdFormBorder& Border)>;
using TAppCommandGetMenuEvent = std::function<TAppCmdMenu(TAppCommsServerSocket* Sender)>;
using TAppCommandSetMenuEvent = std::function<void(TAppCommsServerSocket* Sender, const TAppCmdMenu& Menu)>;
using TAppCommandGetTextBoxEvent = std::function<QString(TAppCommsServerSocket* Sender, int TextBoxIdx)>;
using TAppCommandSetTextBoxEvent =
    std::function<void(TAppCommsServerSocket* Sender, int TextBoxIdx, const QString& Str)>;
using TAppCommandGetAppletStringEvent = std::function<QString(TAppCommsServerSocket* Sender, int AppIdx)>;
using TAppCommandGetColourEvent = std::function<int(TAppCommsServerSocket* Sender, int AppIdx)>;
using TAppCommandSetColourEvent = std::function<void(TAppCommsServerSocket* Sender, int AppIdx, int Scheme)>;
using TAppCommandAppletMsgEvent = std::function<void(TAppCommsServerSocket* Sender, int AppIdx)>;

class TAppCommsServerSocket : public TBasicServerSocket
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 4001;

    explicit TAppCommsServerSocket(QObject* owner = nullptr);
    ~TAppCommsServerSocket() override;

    // One packet to every connection, in order of connection.
    void Broadcast(uint8_t Op, const TAppCmdValue& Value);   // in the op's own shape
    void BroadcastString(const QString& Str, uint8_t Op);
    void BroadcastByte(uint8_t Value, uint8_t Op);
    void BroadcastCommand(uint8_t Op);

    void NotifyVOS(double Value) { Broadcast(2, Value); }
    void NotifyLatitude(double Value) { Broadcast(5, Value); }
    void NotifyApp(const QString& App) { BroadcastString(App, 8); }
    void NotifyCaption(const QString& Caption) { BroadcastString(Caption, 13); }
    void NotifyIcon(const QString& Icon) { BroadcastString(Icon, 16); }
    void NotifyNodePos(const TAppCmdNodePos& Pos) { Broadcast(19, Pos); }
    void NotifyFormPos(const TAppCmdFormPos& Pos) { Broadcast(22, Pos); }
    void NotifyReplayFile(const QString& FileName) { BroadcastString(FileName, 26); }
    void NotifyReplayOff() { BroadcastCommand(27); }
    void NotifyReplayCont(bool State) { BroadcastByte(State, 28); }
    void NotifyReplayPause(bool State) { BroadcastByte(State, 29); }
    void NotifyLogOn(const QString& FileName) { BroadcastString(FileName, 34); }
    void NotifyLogOff() { BroadcastCommand(35); }
    void NotifyLogInfo(const QString& Info) { BroadcastString(Info, 38); }
    void NotifyFormBorder(const TAppCmdFormBorder& Border) { Broadcast(45, Border); }
    void NotifyDensity(double Value) { Broadcast(58, Value); }
    void NotifyManualBarometer(double Value) { Broadcast(61, Value); }
    void NotifyBarometerHeight(double Value) { Broadcast(64, Value); }
    void NotifyBarometerOffset(double Value) { Broadcast(67, Value); }
    void NotifyAuxString(const TAppCmdAuxString& Aux) { Broadcast(70, Aux); }
    void NotifyAltitude(double Value) { Broadcast(78, Value); }
    void NotifyBarometer(double Value) { Broadcast(81, Value); }
    void NotifyGPSString(const QString& Sentence) { BroadcastString(Sentence, 84); }
    void NotifyAttitude(const TAttData& Att) { Broadcast(85, Att); }
    void NotifyCompass(const TCompassRec& Rec) { Broadcast(88, Rec); }
    void NotifyCursor(const TAppCmdCursor& Cursor) { Broadcast(91, Cursor); }

    TServerSocAppCmdEvent OnCommand;
    TAppOnCommandEvent Closedown, StopLog, ReplayOff;
    TAppCommandGetStringEvent OnGetApp, OnGetApps, OnGetClasses, OnGetCaption, OnGetIcon, OnGetUserMsg, OnGetLog,
        OnGetLogInfo, OnGetReplay, OnGetExeName, OnGetApplets;
    TAppCommandSetStringEvent OnSetApp, OnSetCaption, OnSetIcon, OnSetUserMsg, StartLog, OnSetLogInfo, ReplayFile,
        OnSetEventStr;
    TAppOnCommandSetBoolEvent OnReplayPause, OnReplayCont;
    TAppOnCommandGetBoolEvent OnGetReplayPause, OnGetReplayCont;
    TAppOnCommandGetDoubleEvent OnGetVOS, OnGetLattitude, OnGetDensity, OnGetManualBarometer, OnGetBarometerHeight,
        OnGetBarometerOffset, OnGetAltitude, OnGetBarometer;
    TAppOnCommandSetDoubleEvent OnSetVOS, OnSetLattitude, OnSetDensity, OnSetManualBarometer, OnSetBarometerHeight,
        OnSetBarometerOffset, OnSetAltitude, OnSetBarometer;
    TAppOnCommandGetAttitudeEvent OnGetAttitude;
    TAppOnCommandSetAttitudeEvent OnSetAttitude;
    TAppOnCommandGetCompassEvent OnGetCompass;
    TAppOnCommandSetCompassEvent OnSetCompass;
    TAppCommandGetNodePosEvent OnGetNodePos;
    TAppCommandSetNodePosEvent OnSetNodePos;
    TAppCommandGetFormPosEvent OnGetFormPos;
    TAppCommandSetFormPosEvent OnSetFormPos;
    TAppCommandGetFormBorderEvent OnGetFormBorder;
    TAppCommandSetFormBorderEvent OnSetFormBorder;
    TAppCommandGetMenuEvent OnGetMenu;
    TAppCommandSetMenuEvent OnSetMenu;
    TAppCommandGetTextBoxEvent OnGetTextBox;
    TAppCommandSetTextBoxEvent OnSetTextBox;
    TAppCommandGetAppletStringEvent OnAppletGetColours;
    TAppCommandGetColourEvent OnAppletGetColour;
    TAppCommandSetColourEvent OnAppletSetColour;
    TAppCommandAppletMsgEvent OnAppletDesignColour;

protected:
    TSocketPacketProcessor* CreateProcessor(QTcpSocket* Socket) override;
    void HandleCommandPacket(TSocketPacketProcessor* Processor, const QByteArray& Packet) override;

private:
    void sendAll(const QByteArray& Packet);

    TAppCommandProcessor processor;
};
