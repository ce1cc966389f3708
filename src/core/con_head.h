#pragma once

// TConHead: the node object for one intelligent device ("head"). It carries the protocol that
// every head speaks: answers alives, asks for version and user configuration, sends parameters
// when the head wants them, requests data one message at a time, joins multi-part replies,
// watches for silence and reboots the head when it takes over as master. Device controllers
// derive from it and override the virtual hooks.
//
// It sends only while CanSend (master of its node, priority above 0, no replay), and always to
// node 255, where the links listen.

#include "core/con_node.h"
#include "core/head_records.h"
#include "core/node_records.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDate;
class QEventLoop;
class TConHead;
class TFastScanProcessor;
class TLanProcessor;
class TProgramImage;
class TUserCfgForm;
struct TV4DateTime;

using THeadAliveEvent = std::function<void(TConHead* Sender, TNodes nd, const TAliveRec& Alive)>;
using THeadVersionEvent = std::function<void(TConHead* Sender, TNodes nd, const TVersionInfo& Ver)>;
using THeadBBUserEvent = std::function<void(TConHead* Sender, TNodes nd, const TUserCfg& BBu)>;
using THeadFpgaVersionEvent =
    std::function<void(TConHead* Sender, TNodes nd, const TFpgaVersionInfo& FpgaVer)>;
using THeadFpgaCalibrateEvent =
    std::function<void(TConHead* Sender, TNodes nd, const TFpgaCalibrationData& FpgaCal)>;
// The joined payload: the test-data header and the 16-bit samples behind it, as received.
using THeadFpgaTestDataEvent = std::function<void(TConHead* Sender, TNodes nd, TFpgaTestDataRec TestData)>;
using THeadDataEvent = std::function<void(TConHead* Sender, TNodes nd, const TConMsgView& ConMsg)>;
using THeadScanDataEvent =
    std::function<void(TConHead* Sender, TNodes nd, const THeadReplyScanDataHdrRec& ScanData)>;
using THeadAttitudeEvent = std::function<void(TConHead* Sender, TNodes nd, const TAttData& Att)>;
using THeadAuxEvent = std::function<void(TConHead* Sender, TNodes nd, const QString& Aux)>;
using THeadGenericDataEvent = std::function<void(TConHead* Sender, TNodes nd, const TGenericDataRec& Data)>;
using THeadDateTimeEvent =
    std::function<void(TConHead* Sender, TNodes nd, const TV4DateTime& V4DateTime, TDateTime DateTime)>;
using TAdcEvent = std::function<void(TConHead* Sender, TAdcRep Adc)>;
using THeadPrgAckEvent = std::function<void(TConHead* Sender, TNodes nd, const TPrgReplyRec& PrgAck)>;
using THeadPrgProgressEvent = std::function<void(TConHead* Sender, TNodes nd, uint16_t curr)>;
using THeadPrgInfoEvent =
    std::function<void(TConHead* Sender, TNodes nd, const QString& s, uint16_t pmin, uint16_t pmax)>;
using THeadClientEvent = std::function<void(TConHead* Sender, TNodes nd)>;
using THeadBinPathEvent = std::function<void(TConHead* Sender, TNodes nd, QString& BinPath)>;

class TConHead : public TConNode
{
    Q_OBJECT
    Q_PROPERTY(bool AutoGetData MEMBER AutoGetData)
    Q_PROPERTY(bool StopLoadSettings MEMBER StopLoadSettings)

public:
    // Whole sizes of the stored messages.
    static constexpr int VersionMsgSize = ConMsgHeaderSize + HeadRec::VersionSize;           // 26
    static constexpr int FpgaVersionMsgSize = ConMsgHeaderSize + HeadRec::FpgaVersionSize;   // 29
    static constexpr int UserCfgMsgSize = ConMsgHeaderSize + HeadRec::UserCfgSize;           // 265
    static constexpr int MaxAuxChars = 101;

    explicit TConHead(QObject* owner = nullptr);
    ~TConHead() override;

    // --- overrides of TConNode --------------------------------------------------------------
    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;   // the watchdog
    void ActivitySeen() override;
    void ConNodeListChanged(TNodes nd) override;
    void SetNode(TNodes Value) override;        // also readdresses the prebuilt messages
    void Write(const TConMsgView& Msg) override;
    void Invalidate(TNodes nd) override;
    void GetParamsRec(TNodeParamsRec& Rec) override;
    void GetVersionRec(TNodeVersionRec& Rec) override;
    // Parameter objects published as pointer properties read as their Value in decimal, by
    // the property's declared class: TIntProp its value, TBooProp 0 or 1, TBitProp 0, the
    // control words their words; any other class "0". A write takes decimal text only (other
    // text changes nothing; TBooProp: non-zero is True) and notifies the bound displays.
    // Other properties as TConNode.
    QString GetRemoteProperty(const QString& Name) override;
    bool SetRemoteProperty(const QString& Name, const QString& Value) override;
    bool IsHead() const override { return true; }

    // --- hooks for descendants --------------------------------------------------------------
    // Descendants repair invalid parameter values; the base must never run.
    virtual void CheckParamsValid();
    virtual void HandleAlive(const TConMsgView& Msg, const TAliveRec& Alive);
    virtual void HandleBBUser(const TConMsgView& Msg);
    virtual void HandleVersion(const TConMsgView& Msg);
    virtual void HandleAux(const TConMsgView& Msg);
    virtual void HandleFpgaVersion(const TConMsgView& Msg);
    virtual void HandleFpgaCalibration(const TConMsgView& Msg);
    virtual void HandleGenericData(const TConMsgView& Msg);
    virtual void ProcessHeadData(const TConMsgView& Msg);
    // Logs the line, replays it when a log is replayed, raises OnData.
    virtual void HeadDataReady(const TConMsgView& Msg);
    virtual void HandleSpectData(const TConMsgView& Msg);
    virtual void HandleTestData(const TConMsgView& Msg);
    virtual void HandleFpgaTestData(const TConMsgView& Msg);
    virtual void ReplayHeadData(const TConMsgView& Msg);
    virtual void SendPending();
    virtual void SendParams();      // raises OnParams
    virtual void SendGain();        // raises OnGain
    virtual void RequestData();     // pending messages, then one mtSendData
    // An open configuration dialog gets the result abort (watchdog, deactivation).
    virtual void AbortConfigForm();
    // An open configuration dialog is shown the calibration data just received.
    virtual void RefreshConfigFormCalibration();

    // --- sending (each does nothing unless CanSend) -----------------------------------------
    void SendToHead(const TConMsgView& Msg);
    void SendCommandTo(uint8_t MsgType, TNodes nd);
    void SendCommand(uint8_t MsgType) { SendCommandTo(MsgType, Node()); }
    void GetVersion();
    void GetBBUser();
    void GetDateTime();
    void DoCalibrate();
    void DoZeroCalibrate();
    void SendAux(const QString& S);      // at most 101 characters; nothing for empty text
    void QueueAux(const QString& S);
    void Ping() { PingPending = true; }
    void PostUserCfg();
    void SetDateTime(TDateTime DateTime);
    void SendUserCfg();

    void SetAutoSend(bool Value);        // switching on while active sends parameters
    bool AutoSend() const { return autoSend; }
    void PushAutoSend();
    void PopAutoSend();

    // Master only: forgets the head's state and reboots head nd; nothing is sent to 0 or 255.
    // An observer keeps what it holds (its head is not rebooted).
    void RebootNode(TNodes nd);
    void Reboot() { RebootNode(Node()); }
    void ResetTimeout();
    // While a data message is processed (ProcessHeadData, HeadDataReady): appends to it and
    // returns it; HeadDataReady, the log and OnData then see the longer message. Nothing is
    // appended past the 16-bit length or outside that processing (an invalid view then).
    TConMsgView AppendToMsg(const void* Data, int Len);
    // The data message being processed as our own copy, which may be changed in place and
    // is what goes on; an empty message outside processing.
    TConMsg& EditMsg();
    void LanDebug(TLanProcessor* Sender, const QString& S);

    // --- configuration ----------------------------------------------------------------------
    // Takes a user configuration (from the head or a dialog) as the head's.
    void SetUserCfg(const TUserCfg& Cfg);
    int GetHeadType() const;             // bits 8-11 of the stored version word
    // Whole mtBBUserData length to send for a configuration whose length word is 0; 0 when
    // the table has none.
    static int DefaultUserCfgLength(int HeadType, int Subtype);

    // Stored records (as last received).
    TVersionInfo VersionInfo() const;
    TUserCfg UserCfg() const;
    TFpgaVersionInfo FpgaVersion() const;
    const TFpgaCalibrationData& FpgaCalibration() const { return fpgaCalibration; }
    const TFpgaVersionInfo& DaughterFpgaVersion() const { return daughterFpga; }
    TConMsgView VersionMsg() const { return versionMsg.view(); }
    TConMsgView FpgaVersionMsg() const { return fpgaVersionMsg.view(); }
    TConMsgView UserCfgMsg() const { return userCfgMsg.view(); }
    TConMsgView CommandMsg() const { return cmdMsg.view(); }

    // The last acknowledge received (a short one zero-filled).
    uint8_t PrgAckCode() const { return prgAck.Code; }
    uint16_t PrgAckValue() const { return prgAck.Value; }
    void ClearPrgAck();

    int AliveCount() const { return aliveCount; }
    int TimeoutCount() const { return timeoutCount; }
    bool TimedOut() const { return timedOut; }
    bool WasMaster() const { return wasMaster; }
    const QStringList& PendingAux() const { return pendingAux; }

    // --- head configuration -----------------------------------------------------------------
    // Receiver clock divider for a sample rate of Freq: the sample clock over Freq, rounded up
    // past a small tolerance, at least MinDivider; 65535 for a frequency of 0 or a quotient
    // that does not fit.
    uint16_t ClockDivider(uint32_t Freq) const;
    // Divider and taps of a receive filter FiltLen seconds long over Blocks blocks (taps per
    // block at most 512); returns the sample rate. A length of 0 or less, or no blocks: Taps 0,
    // the minimum divider, result 0.
    uint32_t CalcRxFilter(uint8_t Blocks, double FiltLen, uint32_t& Taps, uint16_t& Divider) const;
    // The operator's "configure this node": a warning outside service mode, the dialog of the
    // head's kind, and the edited configuration programmed into the head. True when the dialog
    // closed with OK and the configuration was programmed.
    bool EditConfig();
    // Shows the configuration dialog of FormClass modally; on OK the edited configuration
    // becomes the head's. False when no such dialog exists, on Cancel and on abort.
    bool EditUserCfg(const QString& FormClass);
    TUserCfgForm* ConfigForm() const { return cfgForm; }

    // --- programming (flash, configuration, bootstrap, FPGA) --------------------------------
    // One operation at a time in the whole console; each reports through OnPrgInfo and
    // OnPrgProgress, and ends with False at the first step that fails, sending nothing more.
    // Deactivating or destroying the head aborts a running operation ("Programming aborted").
    struct TPrgTimeouts {
        int EraseSector = 3000;
        int Block = 2000;
        int BootUpdate = 5000;
        int FpgaErase = 3000;
        int UserCode = 2000;
    };
    static TPrgTimeouts PrgTimeouts;   // milliseconds, monotonic
    enum TPrgWait { pwAck, pwTimeout, pwAborted };
    // Waits, keeping the event loop running, for the next acknowledge with a code other than 0.
    TPrgWait WaitPrgAck(int TimeoutMs, TPrgReplyRec& Ack);
    void PrgDone(uint16_t Code);   // OnPrgAck with code 5
    static bool ProgrammingBusy();  // an operation runs somewhere in this console

    bool ProgramHead(bool Confirm);
    bool ProgramCfg();
    bool ProgramBoot(const QString& FileName);
    bool ChangeNode(TNodes NewNode);
    bool ChangeBoardType(int NewType);   // 0..15
    // Targets: 1 flash, 2 FPGA, 3 daughter FPGA.
    bool ProgramFpgaFile(const QString& FileName, uint8_t Target);   // a binary image
    bool ProgramFpga(const QString& FileName, uint8_t Target, bool Confirm);   // an Intel-hex image
    bool ProgramMainFpga(bool Confirm);
    bool ProgramDaughterFpga();
    static uint32_t DateCode(const QDate& Day);   // hex digits reading ddmmyyyy

    // --- firmware files ---------------------------------------------------------------------
    int FirmwareKind() const;
    QString GetBinPath();                  // with a trailing separator; OnUseBinPath may change it
    QString GetBinFileName() const;        // names as stored; empty when none
    QString GetFpgaFileName() const;
    QString GetDaughterFpgaFileName() const;
    bool BinFileExists();
    bool FpgaFileExists();
    bool DaughterFpgaFileExists();
    QString GetTypeName() const;
    void CheckBinFile();                   // sets BinFileOk
    bool CheckFpgaFile();
    bool CheckDaughterFpgaFile();
    // The FPGA image in FileName has the block count and byte sum that Ver reports (a missing
    // file counts as matching, no name or an unreadable image as not).
    bool FpgaFileMatches(const TFpgaVersionInfo& Ver, const QString& FileName) const;

    // --- state ------------------------------------------------------------------------------
    // Device kind, derived from each configuration.
    bool IsSonar = false;
    bool IsTransponder = false;
    bool IsDigitalSonar = false;
    bool IsEchosounder = false;
    bool IsDoppler = false;
    bool IsDigitalPositioning = false;
    bool IsHub = false;
    bool IsGenericTransponder = false;
    bool HasTilt = false;
    bool SingleFrequency = true;
    bool CanInterleave = false;
    // Receiver clocks (Hz) and the smallest clock divider.
    uint32_t SampleClock = 50500000;
    uint32_t FilterClock = 101000000;
    uint16_t MinDivider = 18;

    bool HasUserCfg = false;
    bool HasFpgaVersion = false;
    bool HasDaughterFpga = false;
    bool BinFileOk = false;
    bool FpgaFileOk = false;
    bool DaughterFpgaOk = false;
    bool ParamsDirty = false;
    bool AutoGetData = true;
    bool Paused = false;            // data requests held
    bool NoReboot = false;
    bool StopLoadSettings = false;
    bool PingPending = false;
    bool UserCfgPending = false;

    // --- events -----------------------------------------------------------------------------
    THeadAliveEvent OnAlive;
    THeadVersionEvent OnVersion;
    THeadBBUserEvent OnBBUser;
    THeadFpgaVersionEvent OnFpgaVersion;
    THeadFpgaCalibrateEvent OnFpgaCalibrate;
    THeadFpgaTestDataEvent OnFpgaTestData;
    THeadDataEvent OnData;
    THeadScanDataEvent OnScanData;
    THeadAttitudeEvent OnAttitudeData;
    THeadAuxEvent OnAux;
    THeadGenericDataEvent OnGenericData;
    THeadDateTimeEvent OnDateTime;
    TAdcEvent OnAdc;
    THeadPrgAckEvent OnPrgAck;
    THeadPrgProgressEvent OnPrgProgress;
    THeadPrgInfoEvent OnPrgInfo;
    THeadClientEvent OnParams;
    THeadClientEvent OnGain;
    THeadClientEvent OnMaster;
    THeadClientEvent OnTimeout;
    THeadClientEvent OnInvalidate;
    THeadClientEvent OnPerformance;
    THeadClientEvent OnUnitChange;
    THeadBinPathEvent OnUseBinPath;

protected:
    TLanProcessor& Lan() { return *lan; }

    // SetActive of a head with settings of its own. Switched on: Load reads the settings (false:
    // they cannot be used, and the head stays off as not Ready), Build makes the messages from
    // them and Announce hands the parameters to the owner (nothing goes out: the head is not on
    // yet); then parameters go out by themselves, and a head that came on reboots to start on
    // them. RebootEachStart reboots it also on a switch-on while it was on already.
    void StartUp(bool Value, const std::function<bool()>& Load, const std::function<void()>& Build,
                 const std::function<void()>& Announce, bool RebootEachStart = false);

private:
    class PrgSession;
    void deriveDeviceKind();
    void addressAsFromHead(TConMsg& Stored, int Size, uint8_t MsgType) const;
    void setVersionInfo(const TVersionInfo& Ver);
    void prgInfo(const QString& S, uint16_t pmin, uint16_t pmax);
    void prgProgress(uint16_t curr);
    void abortProgramming();
    bool loadImage(const QString& Path, int Kind, TProgramImage& Image);
    bool sendPrg(TConMsg& Msg);   // clears the acknowledges, then sends
    TPrgWait waitBlockAck(int TimeoutMs, TPrgReplyRec& Ack);
    bool eraseSectors(PrgSession& S, TNodes nd, uint16_t First, uint16_t Count);
    bool programHead(PrgSession& S, bool Confirm);
    bool programImageBlocks(PrgSession& S, TProgramImage& Image, uint16_t First, const char* Step,
                            const char* Failed, const char* BadReply);
    bool eraseFpga(PrgSession& S, uint8_t Target);
    bool programFpgaImage(PrgSession& S, const QByteArray& Image, uint8_t Target);
    bool programUserCode(PrgSession& S, uint32_t Code, uint8_t Target);
    bool changeVersion(PrgSession& S, const TVersionInfo& NewRec);
    void handleHeadData(const TConMsgView& Msg);
    void handleScanData(const TConMsgView& Msg);
    // ProcessHeadData, then HeadDataReady with the message as processing left it.
    void processData(const TConMsgView& Msg);
    template <class Done>
    void joinThen(const TConMsgView& Msg, Done done);
    void shortPayload(const TConMsgView& Msg, int need) const;   // traced when Msg holds less
    void logAndReplay(const TConMsgView& Msg);   // to the logger, and ReplayHeadData while replaying
    void sendStoredToPeers();
    void sendTracedCommand(const char* Name, uint8_t MsgType);   // traced "<Name> to <node>"

    std::unique_ptr<TLanProcessor> lan;
    std::unique_ptr<TFastScanProcessor> fastScan;
    TConMsgView dataInWork;   // the data message being processed
    TConMsg dataEdited;       // its copy once it was changed
    bool dataIsEdited = false;

    TConMsg versionMsg;       // 26 bytes, Length 0 until received
    TConMsg fpgaVersionMsg;   // 29 bytes
    TConMsg userCfgMsg;       // 265 bytes
    TFpgaCalibrationData fpgaCalibration;
    TFpgaVersionInfo daughterFpga;

    // Prebuilt messages readdressed by SetNode.
    TConMsg cmdMsg;           // 15 bytes
    TConMsg auxMsg;           // up to 118 bytes
    TConMsg sendDataMsg;      // 19 bytes: u32 ms of day at 15

    TPrgReplyRec prgAck;
    std::deque<TPrgReplyRec> prgAcks;   // acknowledges not yet taken by a wait
    QEventLoop* prgLoop = nullptr;      // the running wait
    bool prgRunning = false;
    bool prgAborted = false;
    TUserCfgForm* cfgForm = nullptr;    // the open configuration dialog
    QStringList pendingAux;
    std::vector<bool> autoSendStack;
    int aliveCount = 0;
    int timeoutCount = 0;
    bool timedOut = false;
    bool wasMaster = false;
    bool autoSend = false;
};
