#pragma once

// TConQuorNav: the controller of the USBL positioning hub. It keeps the hub's parameter block
// and sends it when the hub asks; walks a ping schedule of the responder and the addressable
// transponders on its ping timer (one ping, then the timer waits for the reply); joins each raw
// block of four-hydrophone samples from its parts, runs the USBL processor and the navigation
// calculation on it and sends the navigation record to every object on its node number, itself
// included, which logs it and passes it on with the fix it holds (OnNavFix); ReplayNavRecord
// computes a recorded record again through the calculation. It also carries the hub's modem: a
// text command puts it in modem mode (no pinging), and a block with modem samples is handed to
// the modem decoder's owner through OnModemEvent and acknowledged.
//
// Everything runs on the main thread, and a block is processed to the end before the next part
// is taken: nothing here runs the event loop. Its inputs from the rest of the console are
// SetVOS and SetAttitude; the navigation calculation sits behind TQuorNavCalc.

#include "core/con_head.h"
#include "core/device_defs.h"
#include "core/prop.h"
#include "links/usbl_nav_rec.h"
#include "positioning/modem/modem_rx_processor.h"
#include "positioning/node/quor_nav_calc.h"
#include "positioning/node/quor_nav_fix.h"
#include "positioning/node/quor_nav_params.h"
#include "positioning/node/quor_nav_raw_join.h"
#include "positioning/usbl/quor_nav_raw_block.h"
#include "positioning/usbl/usbl_processor.h"
#include "positioning/usbl/usbl_result.h"
#include "sensors/sensor_records.h"

#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class TConQuorNav;

using TNavModeEvent = std::function<void(TConQuorNav* Sender, TQuorNavModes Mode)>;
// The block's header and its first sample (channel 0, sample 0; signed 16-bit, little-endian).
using TRawHSDataEvent = std::function<void(TConQuorNav* Sender, const TQuorNavRawBlock& Hdr, const uint8_t* Data)>;
using TNavPingEvent = std::function<void(TConQuorNav* Sender, int ID)>;
using TQuorNavEvent = std::function<void(TConQuorNav* Sender)>;
// A navigation record passed on, and the node's fix as the record goes on.
using TNavFixEvent = std::function<void(TConQuorNav* Sender, const TConMsgView& Msg, const TQuorNavFix& Fix)>;

class TConQuorNav : public TConHead
{
    Q_OBJECT
    Q_PROPERTY(TIntProp* RangeIdx READ RangeIdx CONSTANT)
    Q_PROPERTY(TIntProp* RateIdx READ RateIdx CONSTANT)
    Q_PROPERTY(DeviceDefs::TQuorNavModes NavMode READ NavMode WRITE SetNavMode)
    Q_PROPERTY(bool kHz4BandWidth READ kHz4BandWidth WRITE SetkHz4BandWidth)
    Q_PROPERTY(int SyncDetectPos READ GetSyncDetectPos)

public:
    static constexpr int DefaultNode = 90;
    static constexpr int DefaultPriority = 128;
    static constexpr int DefaultPingInterval = 500;   // ms
    static constexpr int ParamsMsgSize = ConMsgHeaderSize + TQuorNavParams::Size;   // 110
    static constexpr int DefaultRange = 20, DefaultRate = 500;
    // The daughter board's image of a hub that cannot address transponders.
    static constexpr const char* PlainHubFpgaFile = "RUVEL100.mcs";

    explicit TConQuorNav(QObject* owner = nullptr);
    ~TConQuorNav() override;   // deactivates

    // --- overrides --------------------------------------------------------------------------
    // On: settings loaded (else not Ready), messages built, every property notified, AutoSend
    // on; once active the hub is rebooted.
    void SetActive(bool Value) override;
    void ConNodeListChanged(TNodes nd) override;   // with the configuration held: params to peers
    // mtQuorNavData to HeadDataReady, raw parts to their reassembly; then the head protocol.
    void Write(const TConMsgView& Msg) override;
    // With the daughter board's image present: transponders usable unless the image is the plain
    // hub's or byte 71 of the configuration is 0.
    void HandleBBUser(const TConMsgView& Msg) override;
    // A navigation record: kept, passed on (logged, OnData, OnNavFix) as replay allows, the ping
    // timer on.
    void HeadDataReady(const TConMsgView& Msg) override;
    void SendPending() override;   // then the parameters, when pending
    void SendParams() override;    // marks the parameters pending

    // --- settings (under Key) ---------------------------------------------------------------
    bool LoadSettings();   // false without a store or a key
    void SaveSettings();   // "Params", "RangeIdx", "RatesIdx", "QuorMode", "QuorPingInterval"

    // --- parameters -------------------------------------------------------------------------
    const TQuorNavParams& Params() const { return params; }
    void SetParams(const TQuorNavParams& P);   // all 95 bytes, then the schedule; sends nothing
    TConMsgView ParamsMsg() const { return paramsMsg.view(); }
    bool ParamsPending() const { return paramsPending; }
    int CalcReplyTimeout(double R) const;       // ms
    void SetRange(double R);
    void SetVOS(double V);                      // the speed of sound of the processor and the hub
    void SetHubThreshold(double X);
    bool SetCalcThreshold(double X);
    double GetCalcThreshold() const;
    double GetPeakDetect() const;
    double GetHalfPulseSamples() const;
    int GetSyncDetectPos() const;
    void SetAttitude(const TCompassRec& Rec);   // degrees in, to the processor in radians
    const TCompassRec& Attitude() const { return attitude; }
    bool GetTransponderMode() const { return params.TransponderMode() != 0; }
    void SetTransponderMode(bool B);
    void SetDataPostTrigLen(uint32_t N);
    TQuorNavModes NavMode() const { return navMode; }
    void SetNavMode(TQuorNavModes M);
    bool kHz4BandWidth() const { return khz4; }
    void SetkHz4BandWidth(bool B);

    // --- ranges and rates -------------------------------------------------------------------
    TIntProp* RangeIdx() const { return rangeIdxProp; }
    TIntProp* RateIdx() const { return rateIdxProp; }
    void SetRangeIdx(int Value);
    int GetRangeIdx() const { return rangeIdx; }
    int GetRange() const { return range; }
    void SetRateIdx(int Value);
    int GetRatesIdx() const { return ratesIdx; }
    int GetRate() const { return rate; }
    const std::vector<int>& Ranges() const { return ranges; }
    const std::vector<int>& Rates() const { return rates; }

    // --- pinging ----------------------------------------------------------------------------
    void BuildSchedule();
    const TQuor100PingArray& Schedule() const { return schedule; }
    int ScheduleIdx() const { return scheduleIdx; }
    bool AwaitingReply() const { return awaitingReply; }
    // The owner gives a reply up as lost: the next alive record may start pinging again.
    void ClearAwaitingReply() { awaitingReply = false; }
    int GetPingInterval() const { return pingTimer.interval(); }
    bool GetPingTimerEnabled() const { return pingTimer.isActive(); }
    void SetPingTimerEnabled(bool B);
    void PingTick();   // what the ping timer runs

    // --- modem ------------------------------------------------------------------------------
    void SendModemText(const QString& S);
    bool GetModemMode() const { return modemMode; }
    void SetModemMode(bool B);
    const QString& ModemText() const { return modemText; }
    QString GetModemRxText() const { return modemRxText; }
    void SetModemRxText(const QString& S) { modemRxText = S; }
    std::array<uint8_t, TModemRxProcessor::SizeBlockSize> GetModemResult() const { return modemRx.SizeBlock(); }
    std::array<uint8_t, TModemRxConfig::Size> GetModemStats() const { return modemRx.Config().bytes(); }

    // --- processing -------------------------------------------------------------------------
    // The head's firmware revision (the version word's low byte) sets the block layout.
    int Revision() const { return int(VersionInfo().Version & 0xFF); }
    // One whole block: checked against its bytes, processed, its record sent. Parts that arrive
    // meanwhile (from a handler of the events it raises) wait for the run to end.
    void ProcessRaw(const uint8_t* Block, size_t Size);
    bool Processing() const { return inRun; }
    // A recorded navigation record computed again through this node's calculation, which it
    // takes as its fix, its observations weighted by the record's own arrival angles; that fix
    // comes back. Firmware up to revision 4 records the reply flag where the ping ID goes. A
    // record shorter than whole changes nothing: the fix comes back as it stood.
    TQuorNavFix ReplayNavRecord(const TConMsgView& Msg);
    // The fix a window shows for a record handed on with Fix: while a log is replayed, a record
    // read from the log (not one computed afresh from the log's raw blocks) is computed again.
    TQuorNavFix FixToShow(const TConMsgView& Msg, const TQuorNavFix& Fix, bool Replaying);
    const TUSBLResult& Result() const { return result; }
    const TUSBLNavRec& NavRec() const { return navRec; }
    const TUSBLNavRec& LastReply() const { return lastReply; }
    TConMsgView NavMsg() const { return navMsg.view(); }
    TDateTime PingTime() const { return pingTime; }
    int SampleCount() const { return sampleCount; }
    int HdrSampleRate() const { return hdrSampleRate; }
    bool FixValid() const { return fixValid; }
    const std::array<double, 3>& RelPos() const { return relPos; }
    const std::array<double, 3>& TargetPos() const { return targetPos; }
    const TQuorNavRawJoin& RawJoin() const { return rawJoin; }

    TUSBLProcessor& USBLProc() { return usblProc; }
    const TUSBLProcessor& USBLProc() const { return usblProc; }
    TModemRxProcessor& ModemRx() { return modemRx; }
    TQuorNavCalc& QuorNavCalcProc() { return *calc; }
    void SetQuorNavCalcProc(std::unique_ptr<TQuorNavCalc> Calc);   // owned; null: a fresh calculation

    // Set by the application.
    bool LogRaw = false;
    bool ResponderPresent = false;
    bool LSQFilter = false;
    // Replay of a log with raw data: the recomputed record replaces the recorded ones.
    bool ReplayFresh = false;
    bool ReplayRecompute = false;

    TRawHSDataEvent OnRawHsData;
    TNavModeEvent OnNavMode;
    TNavPingEvent OnNavPingID;
    TQuorNavEvent OnModemEvent;
    TQuorNavEvent OnModemModeEvent;
    TNavFixEvent OnNavFix;

private:
    void buildMessages();
    void sendCommand(uint8_t Cmd, const uint8_t* Arg);
    void setTransponderPing(bool On);
    void applyBand();
    void handleRawPart(const TConMsgView& Msg);
    void takeRawPart(const TConMsgView& Msg);
    void runRaw(const uint8_t* Block, size_t Size);
    void processUSBL(uint16_t PingID, int64_t RefPos);
    void takeFix();
    void updateFixValid();
    void updateNav();
    void updateNav(const std::array<double, 3>& Weights);   // the baselines' weights of this fix
    TQuorNavFix fixOf(const TUSBLNavRec& Rec, bool Fresh) const;
    void sendNavRecord();
    bool replaying() const;

    TQuorNavParams params = TQuorNavParams::Default();
    TConMsg paramsMsg;
    bool paramsPending = false;
    TQuorNavModes navMode = nm_SBL;
    bool khz4 = false;

    std::vector<int> ranges, rates;
    int rangeIdx = 0, range = DefaultRange, ratesIdx = 0, rate = DefaultRate;
    TIntProp* rangeIdxProp = nullptr;
    TIntProp* rateIdxProp = nullptr;

    QTimer pingTimer;
    bool awaitingReply = false;
    TQuor100PingArray schedule;
    int scheduleIdx = -1;

    TQuorNavRawJoin rawJoin;
    static constexpr size_t MaxHeldParts = 256;   // two of the largest blocks
    bool inRun = false;                           // a block is being processed
    std::deque<TConMsg> heldParts;
    int sampleCount = 0;
    int hdrSampleRate = 0;
    TDateTime pingTime = 0;

    TUSBLResult result;
    TUSBLNavRec navRec;
    TUSBLNavRec lastReply;
    TConMsg navMsg;
    TConMsg cmdMsg;
    TCompassRec attitude;

    bool modemMode = false;
    QString modemText, modemRxText;

    bool fixValid = false;
    std::array<double, 3> relPos{}, targetPos{};

    TUSBLProcessor usblProc;
    TModemRxProcessor modemRx;
    std::unique_ptr<TQuorNavCalc> calc;
};
