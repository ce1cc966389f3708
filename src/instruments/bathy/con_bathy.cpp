/*
 * Controls a bathymetric head: the parameter block lives in a prebuilt params message and the
 * three mode bytes live inside the prebuilt info message, so what is stored is exactly what goes
 * to peers. Head data messages are decoded into lastData and run through the chain with
 * coefficients taken from the head's user configuration. The chain's source choices come back as
 * callbacks and info sends. Write dispatches peer traffic: params and info are copied in, a
 * profile notice starts a column-by-column pull tracked by awaitedColumn, and requests are
 * answered with column messages built from the profile. SetActive loads params before the base
 * activation, then rebuilds both messages and resets the chain.
 */
#include "instruments/bathy/con_bathy.h"

#include "core/con_exchange.h"
#include "core/date_time.h"
#include "core/program_image.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_profile.h"
#include "instruments/common/instruments_log.h"
#include "sensors/con_globals.h"
#include "widgets/shell_prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <vector>

namespace {

// User configuration offsets (payload) of the two board generations.
constexpr int ConBathyCfgDqSerial = 46;
// The V3 configuration holds the coefficient record in one run from the DQ serial on; these two
// offsets give its CT serial and extra word for the parameter block.
constexpr int ConBathyCfgV3CtSerial = 170, ConBathyCfgV3Extra = 238;
// The V4 configuration scatters the record: DQ coefficients as float32 from 50, the clock as an
// integer at 106, the CT block at 110 and three extra words from 178; takeUserCfg reassembles them
// into the V3-shaped record.
constexpr int ConBathyCfgV4Dq = 50, ConBathyCfgV4Clock = 106, ConBathyCfgV4Ct = 110, ConBathyCfgV4Extra = 178;
// Record bytes 124..191: CT serial, the eight CT f64s.
constexpr int ConBathyCtBlock = 68;

// Any byte outside bmNull..bmMeasured, for example 200 read from a peer's info message, becomes
// bmMeasured, so a mode byte never holds an unknown value.
TBathyMode conBathyMode(int v)
{
    return v >= bmNull && v <= bmMeasured ? TBathyMode(v) : bmMeasured;
}

// Field-by-field copy from the byte record into the struct the chain takes, so the chain never
// reads the record's layout itself.
TBathyCoeffs conBathyCoeffs(const TBathyCoeffsRec& r)
{
    TBathyCoeffs c;
    c.DQSerial = r.DQSN();
    c.U0 = r.U0();
    c.Y1 = r.Y1();
    c.Y2 = r.Y2();
    c.Y3 = r.Y3();
    c.C1 = r.C1();
    c.C2 = r.C2();
    c.C3 = r.C3();
    c.D1 = r.D1();
    c.D2 = r.D2();
    c.T1 = r.T1();
    c.T2 = r.T2();
    c.T3 = r.T3();
    c.T4 = r.T4();
    c.T5 = r.T5();
    c.ClockHz = r.Clock();
    c.CTSerial = r.CTSN();
    c.Tl = r.Tl();
    c.Th = r.Th();
    c.Cl = r.Cl();
    c.Ch = r.Ch();
    c.K = r.K();
    c.TempSpan = r.TSpan();
    c.CondSpan = r.CSpan();
    c.CountScale = r.CountScale();
    return c;
}

// Same copy for the counts, taken from the decoded record each data message.
TBathyCounts conBathyCounts(const TBathyData& d)
{
    TBathyCounts c;
    c.DQSerial = d.DQSN();
    c.TempCounts = d.TempCounts();
    c.PressCounts = d.PressCounts();
    c.TempCycles = d.TempCycles();
    c.PressCycles = d.PressCycles();
    c.CTSerial = d.CTSN();
    c.CondCounts = d.CondCounts();
    c.CTTempCounts = d.CTTempCounts();
    c.ZeroCounts = d.ZeroCounts();
    c.FullCounts = d.FullCounts();
    c.Echo = d.Echo();
    c.InternalTemp = d.IntTemp();
    return c;
}

} // namespace

// A function-local static, shared by every controller and built on first use, so a unit can
// register its popup class through SetPopupClass during its own static initialisation.
std::array<TPopupClassOpener, TConBathy::PopupCount>& TConBathy::popupClasses()
{
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TConBathy::TConBathy(QObject* owner)
    : TConHead(owner), chain(std::make_unique<TBathyChain>()), profile(std::make_unique<TBathyProfile>())
{
    ConClass = atBathy;
    RemoteConnectType = 1;
    // Each slot gets its settings name from PopupNames and its opener from the shared class table.
    popups.Bind(PopupNames, popupClasses(), this, &PopupParent);
    // The coefficient popups open with or without a host.
    popups[bpCoeffsDQ].NeedsParent = false;
    popups[bpCoeffsCT].NeedsParent = false;
    // If the info message is not yet at full size, the modes start as zero bytes; SetActive
    // overwrites them on activation.
    buildMessages();
}

TConBathy::~TConBathy()
{
    // Runs first, while the block is intact; it writes nothing unless LoadParams succeeded
    // earlier.
    SaveParams();
    // An open popup edits this controller: it goes now, not later.
    popups.Free();
    // Also drops any pending column pull before the base deactivates.
    SetActive(false);
}

void TConBathy::buildMessages()
{
    // The headers are rebuilt from scratch, so the params payload is copied back in from params.
    InitMsgHeader(paramsMsg, uint16_t(BathyMsg::ParamsMsgSize));
    SetMsgType(paramsMsg, mtBathyParams);
    paramsMsg.setBytes(BathyMsg::PayloadAt, params.Bytes.data(), params.Bytes.size());

    // The modes survive a rebuild.
    std::array<uint8_t, 3> modes{};
    // The mode bytes are carried over only from a full-size info message; otherwise they start at
    // zero.
    if (infoMsg.Length() == BathyMsg::InfoMsgSize)
        std::copy_n(infoMsg.data() + BathyMsg::PayloadAt, 3, modes.begin());
    InitMsgHeader(infoMsg, uint16_t(BathyMsg::InfoMsgSize));
    SetMsgType(infoMsg, mtBathyInfo);
    infoMsg.setBytes(BathyMsg::PayloadAt, modes.data(), modes.size());
}

void TConBathy::setParams(const TBathyParamsRec& P)
{
    // Every change to the block goes through here; writing params directly would leave paramsMsg
    // sending a stale block.
    params = P;
    paramsMsg.setBytes(BathyMsg::PayloadAt, params.Bytes.data(), params.Bytes.size());
}

TConGlobals& TConBathy::globals() const
{
    // Globals is a QPointer, so a destroyed globals object reads as null and falls back to the
    // current one.
    return Globals ? *Globals : TConGlobals::Current();
}

// --- activation and settings ----------------------------------------------------------------

bool TConBathy::LoadParams()
{
    // Without a store or a usable key nothing is read, and paramsLoaded stays false so SaveParams
    // will not overwrite the stored block.
    if (!RegCtrl || !IsUsableKey(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    std::array<uint8_t, TBathyParamsRec::Size> bytes{};
    // A short block is zero-filled, so its check below puts the defaults in.
    reg.ReadBinary(Key, QStringLiteral("Params"), bytes.data(), int(bytes.size()));
    setParams(TBathyParamsRec::fromBytes(bytes.data(), int(bytes.size())));
    CheckParamsValid();
    Name = reg.ReadString(Key, QStringLiteral("Name"), QString());
    // The defaults for node settings that are absent: empty location, node 0, priority 0, the
    // bathy class, remote connect type 1.
    ReadNodeKey(reg, {QString(), 0, 0, atBathy, 1});
    paramsLoaded = true;
    return true;
}

void TConBathy::SaveParams()
{
    if (!paramsLoaded || !RegCtrl || !IsUsableKey(Key))
        return;
    RegCtrl->WriteBinary(Key, QStringLiteral("Params"), params.Bytes.data(), int(params.Bytes.size()));
}

void TConBathy::CheckParamsValid()
{
    // A zero temperature cycle count marks an unset block: the whole block, offsets included, is
    // replaced by the defaults.
    if (params.DQTempN() == 0)
        setParams(TBathyParamsRec::Default());
}

void TConBathy::SetActive(bool Value)
{
    const bool was = Active();
    // Only the inactive-to-active edge reloads; a failed load leaves Ready false but the base
    // activation below still runs.
    if (Value && !was) {
        if (!LoadParams()) {
            Ready = false;
        } else {
            // Cleared without notice: peers are told nothing until this node sends a notice of its
            // own.
            ClearProfile(false);
            buildMessages();
            // Activation always starts from density mean, barometer measured and sound velocity
            // measured, whatever the bytes held before.
            infoMsg.data()[BathyMsg::PayloadAt + 0] = bmMean;
            infoMsg.data()[BathyMsg::PayloadAt + 1] = bmMeasured;
            infoMsg.data()[BathyMsg::PayloadAt + 2] = bmMeasured;
            chain->Reset();
            awaitedColumn = -1;
            Ready = true;
            SetParamsReady(true);
        }
    }
    // Deactivating drops any pending pull so a later column arrival does not request the next one.
    if (!Value)
        awaitedColumn = -1;
    TConHead::SetActive(Value);
    // Checked again after the base call, because the base may refuse activation; only then is the
    // head rebooted and each source choice re-run, which may send info.
    if (Value && !was && Active()) {
        Reboot();
        updateBarometerSource();
        updateDensitySource();
        updateVOSSource();
    }
}

void TConBathy::SetParamsReady(bool Value)
{
    paramsReady = Value;
    // Setting true while inactive only records the flag; the block goes out on a later SendParams.
    if (Value && Active())
        SendParams();
}

void TConBathy::SendParams()
{
    if (!Active() || !CanSend() || !paramsReady)
        return;
    qCDebug(lcInstruments, "Send Params DQSN=%u", unsigned(params.DQSN()));
    // Sent to the head first and then to the peers, before the base handling.
    SendToHead(paramsMsg.view());
    SendToPeers(paramsMsg.view());
    TConHead::SendParams();
}

// --- parameter properties ---------------------------------------------------------------------

void TConBathy::SetParamDQTempN(quint32 Value)
{
    // An unchanged value sends nothing; the copy keeps params valid until setParams replaces it
    // whole.
    if (Value == params.DQTempN())
        return;
    TBathyParamsRec p = params;
    p.SetDQTempN(Value);
    setParams(p);
    // Before the head's configuration has arrived the value is only stored.
    if (HasUserCfg)
        SendParams();
}

void TConBathy::SetParamDQPressN(quint32 Value)
{
    if (Value == params.DQPressN())
        return;
    TBathyParamsRec p = params;
    p.SetDQPressN(Value);
    setParams(p);
    if (HasUserCfg)
        SendParams();
}

void TConBathy::offsetChanged()
{
    // Offsets are the console's business: the head never hears of them.
    if (HasUserCfg && CanSend())
        SendToPeers(paramsMsg.view());
}

void TConBathy::SetParamAltOffset(qint32 Value)
{
    if (Value == params.AltOffset())
        return;
    TBathyParamsRec p = params;
    p.SetAltOffset(Value);
    setParams(p);
    offsetChanged();
}

void TConBathy::SetParamDQOffset(qint16 Value)
{
    if (Value == params.DQOffset())
        return;
    TBathyParamsRec p = params;
    p.SetDQOffset(Value);
    setParams(p);
    offsetChanged();
}

void TConBathy::SetParamDQZero(qint16 Value)
{
    if (Value == params.DQZero())
        return;
    TBathyParamsRec p = params;
    p.SetDQZero(Value);
    setParams(p);
    offsetChanged();
}

// --- modes and sources --------------------------------------------------------------------------

void TConBathy::setMode(int At, TBathyMode Value)
{
    // At selects the payload byte: 0 density, 1 barometer, 2 sound velocity, matching the
    // DensityMode, BarometerMode and LocVOSMode readers.
    infoMsg.data()[BathyMsg::PayloadAt + At] = uint8_t(conBathyMode(int(Value)));
}

void TConBathy::SetDensityMode(TBathyMode Value)
{
    setMode(0, Value);
    updateDensitySource();
}

void TConBathy::SetBarometerMode(TBathyMode Value)
{
    setMode(1, Value);
    updateBarometerSource();
}

void TConBathy::SetLocVOSMode(TBathyMode Value)
{
    setMode(2, Value);
    updateVOSSource();
}

void TConBathy::updateBarometerSource()
{
    const TBathyMode mode = BarometerMode();
    // The chain returns whether a notice is due; the callback and info send below run only then.
    const bool due = chain->UpdateBarometerSource(mode, TBathyGlobals::From(globals()));
    // In manual and measured modes the record's pressure field is refreshed with the value in use,
    // even when no notice is due.
    if (mode == bmManual || mode == bmMeasured)
        lastData.SetMbar(chain->BarometerInUseMbar());
    if (!due)
        return;
    if (OnBarometerMode)
        OnBarometerMode(this, chain->BarometerSource);
    SendInfo();
}

void TConBathy::updateVOSSource()
{
    // Only a true result from the chain fires OnLocVOSMode and sends info.
    if (!chain->UpdateVOSSource(LocVOSMode(), TBathyGlobals::From(globals())))
        return;
    if (OnLocVOSMode)
        OnLocVOSMode(this, chain->VOSSource);
    SendInfo();
}

void TConBathy::updateDensitySource()
{
    const TBathyMode mode = DensityMode();
    const bool due = chain->UpdateDensitySource(mode, TBathyGlobals::From(globals()), *profile);
    // With density null the record keeps the density it was decoded with.
    if (mode != bmNull)
        lastData.SetDensity(chain->DensityInUseF32());
    if (!due)
        return;
    if (OnDensityMode)
        OnDensityMode(this, chain->DensitySource);
    SendInfo();
}

// These report the chain's state from the last Process or source update.
int TConBathy::ValidMask() const { return int(chain->ValidMask); }
TBathyMode TConBathy::DensitySource() const { return chain->DensitySource; }
TBathyMode TConBathy::BarometerSource() const { return chain->BarometerSource; }
TBathyMode TConBathy::VOSSource() const { return chain->VOSSource; }
double TConBathy::DensityInUse() const { return chain->DensityInUse; }
double TConBathy::BarometerInUse() const { return chain->BarometerInUse; }
double TConBathy::VOSInUse() const { return chain->VOSInUse; }
bool TConBathy::DepthAlarmOn() const { return chain->DepthAlarmOn; }

void TConBathy::SetDisplayConductivity(bool Value)
{
    // Fires OnDisplayToggle even when the value is unchanged.
    displayConductivity = Value;
    if (OnDisplayToggle)
        OnDisplayToggle(this);
}

// --- messages -----------------------------------------------------------------------------------

void TConBathy::Write(const TConMsgView& Msg)
{
    // Invalid messages skip the bathy handlers, but the base Write below sees every message.
    if (Msg.valid()) {
        switch (Msg.MsgType()) {
        case mtBathyParams:
            processParams(Msg);
            break;
        case mtBathyData:
            HeadDataReady(Msg);
            break;
        case mtBathyInfo:
            processInfo(Msg);
            break;
        case mtBathyProfile:
            processProfileNotice(Msg);
            break;
        case mtSendBathyProfileReq:
            processProfileRequest(Msg);
            break;
        case mtSendBathyProfile:
            processProfileColumn(Msg);
            break;
        default:
            break;
        }
    }
    TConHead::Write(Msg);
}

void TConBathy::processParams(const TConMsgView& Msg)
{
    // A short block is never partly read.
    if (Msg.Length() < BathyMsg::ParamsMsgSize) {
        qCDebug(lcInstruments, "Params from %d dropped: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    qCDebug(lcInstruments, "Process Params Nd=%d", int(Node()));
    // A peer takes the master's offsets only; cycles and serials are its own head's business.
    const TBathyParamsRec got = TBathyParamsRec::fromBytes(Msg.data() + BathyMsg::PayloadAt, TBathyParamsRec::Size);
    // Starting from the local block keeps cycle counts and serials; nothing is re-sent from here.
    TBathyParamsRec p = params;
    p.SetAltOffset(got.AltOffset());
    p.SetDQOffset(got.DQOffset());
    p.SetDQZero(got.DQZero());
    setParams(p);
}

void TConBathy::processInfo(const TConMsgView& Msg)
{
    if (Msg.Length() < BathyMsg::InfoMsgSize) {
        qCDebug(lcInstruments, "Info from %d dropped: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    qCDebug(lcInstruments, "Process Info Nd=%d", int(Node()));
    // All three bytes are read before any setter runs, because each setter may send info.
    const uint8_t* p = Msg.data() + BathyMsg::PayloadAt;
    const uint8_t density = p[0], barometer = p[1], vos = p[2];
    // Barometer is applied before density; each setter re-runs its own source choice and may send
    // info and fire a callback.
    SetBarometerMode(conBathyMode(barometer));
    SetDensityMode(conBathyMode(density));
    SetLocVOSMode(conBathyMode(vos));
}

void TConBathy::processProfileNotice(const TConMsgView& Msg)
{
    if (Msg.Length() < BathyMsg::NoticeMsgSize) {
        qCDebug(lcInstruments, "Profile notice from %d dropped: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    qCDebug(lcInstruments, "Process Profile Nd=%d", int(Node()));
    // The notice's column byte is not read: every notice restarts the pull at column 0. A node
    // that can send ignores the request inside RequestProfileColumn.
    RequestProfileColumn(0);
}

void TConBathy::processProfileRequest(const TConMsgView& Msg)
{
    if (Msg.Length() < BathyMsg::RequestMsgSize) {
        qCDebug(lcInstruments, "Profile request from %d dropped: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    // One byte, so 0..255; SendProfileColumn drops anything past the last column.
    const int col = Msg.u8(BathyMsg::ColumnIndexAt);
    qCDebug(lcInstruments, "Process Profile Request Rec=%d Nd=%d", col, int(Node()));
    SendProfileColumn(col);
}

void TConBathy::processProfileColumn(const TConMsgView& Msg)
{
    if (Msg.Length() < BathyMsg::ColumnMinSize) {
        qCDebug(lcInstruments, "Profile column from %d dropped: length %d", int(Msg.Tx()), int(Msg.Length()));
        return;
    }
    const int col = Msg.u8(BathyMsg::ColumnIndexAt);
    qCDebug(lcInstruments, "Process Profile Rec=%d Nd=%d", col, int(Node()));
    // Out-of-range columns are dropped before anything reaches the profile.
    if (col >= BathyMsg::ColumnCount) {
        qCDebug(lcInstruments, "Profile column %d ignored", col);
        return;
    }
    // RowCount little-endian doubles, 8 bytes apart from ColumnValuesAt.
    std::vector<double> values(BathyMsg::RowCount);
    const uint8_t* p = Msg.data() + BathyMsg::ColumnValuesAt;
    for (int i = 0; i < BathyMsg::RowCount; ++i)
        values[size_t(i)] = LE::getF64(p + 8 * i);
    // Every copy that arrives is stored, awaited or not; only the chaining below depends on
    // awaitedColumn.
    profile->SetColumn(col, values.data());
    profile->SetTop(Msg.u16(BathyMsg::ColumnTopAt));
    // Only the column asked for moves the pull on: the master answers every peer's request to
    // all peers, and asking again for each copy would multiply the transfer per peer.
    if (col != awaitedColumn)
        return;
    // Column 7 of eight ends the pull with -1; earlier columns ask for the next.
    if (col + 1 < BathyMsg::ColumnCount)
        RequestProfileColumn(col + 1);
    else
        awaitedColumn = -1;
}

void TConBathy::SendInfo()
{
    // Info goes to peers only and needs an active master with peers to hear it.
    if (!Active() || !CanSend() || !HasPeers())
        return;
    qCDebug(lcInstruments, "Send Info Nd %d", int(Node()));
    SendToPeers(infoMsg.view());
}

void TConBathy::SendProfileNotice()
{
    if (!Active() || !CanSend() || !HasPeers())
        return;
    qCDebug(lcInstruments, "Send Profile Nd=%d", int(Node()));
    TConMsg m;
    InitMsgHeader(m, uint16_t(BathyMsg::NoticeMsgSize));
    SetMsgType(m, mtBathyProfile);
    // Always announces all columns, so a receiving peer re-pulls the whole profile.
    m.data()[BathyMsg::NoticeColumnsAt] = BathyMsg::AllColumns;
    SendToPeers(m.view());
}

void TConBathy::RequestProfileColumn(int Col)
{
    TBasicConExchange* ex = Connection();
    // The opposite gate to the send methods: only a node that cannot send asks, and only for
    // 0..ColumnCount-1.
    if (!Active() || CanSend() || !ex || Col < 0 || Col >= BathyMsg::ColumnCount)
        return;
    qCDebug(lcInstruments, "Send Profile Request Rec=%d Nd=%d", Col, int(Node()));
    TConMsg m;
    InitMsgHeader(m, uint16_t(BathyMsg::RequestMsgSize));
    SetMsgType(m, mtSendBathyProfileReq);
    // Transmitter and receiver 0; the route is chosen by the Send call below.
    m.setTx(0);
    m.setRx(0);
    m.data()[BathyMsg::ColumnIndexAt] = uint8_t(Col);
    // Set before sending, so a reply that arrives during Send is already matched.
    awaitedColumn = Col;
    // To the master, never to a head: here, the first object of our own list; on a console of
    // its own, list 255 carries it to the serving console, whose head client hands messages
    // addressed to no node to its list's first object.
    if (ex->IsLocal())
        ex->Send(this, Node(), true, m.view());
    else
        ex->Send(this, NodeConsole, false, m.view());
}

void TConBathy::buildColumnMsg(TConMsg& Msg, int Col) const
{
    InitMsgHeader(Msg, uint16_t(BathyMsg::ColumnMsgSize));
    SetMsgType(Msg, mtSendBathyProfile);
    uint8_t* p = Msg.data();
    p[BathyMsg::ColumnIndexAt] = uint8_t(Col);
    // The current top travels in every column, so a peer's top follows whichever column arrives
    // last.
    LE::put16(p + BathyMsg::ColumnTopAt, uint16_t(profile->Top()));
    const double* values = profile->ColumnData(Col);
    for (int i = 0; i < BathyMsg::RowCount; ++i)
        LE::putF64(p + BathyMsg::ColumnValuesAt + 8 * i, values[i]);
    // The final byte of the message is written as zero, after the values.
    p[BathyMsg::ColumnMsgSize - 1] = 0;
}

void TConBathy::SendProfileColumn(int Col)
{
    // The range check comes before the state check, so a bad index is traced even on an inactive
    // node.
    if (Col < 0 || Col >= BathyMsg::ColumnCount) {
        // The store has eight columns; anything past them is no column to send.
        qCDebug(lcInstruments, "Profile request for column %d ignored", Col);
        return;
    }
    if (!Active() || !CanSend() || !HasPeers())
        return;
    qCDebug(lcInstruments, "Send Profile Rec=%d Nd=%d", Col, int(Node()));
    TConMsg m;
    buildColumnMsg(m, Col);
    SendToPeers(m.view());
}

void TConBathy::ConNodeListChanged(TNodes nd)
{
    // A changed node list makes the master re-announce its block, a profile notice and its modes,
    // so peers pull the profile again; the base always hears of the change.
    if (HasUserCfg && CanSend()) {
        qCDebug(lcInstruments, "ConNodeListChanged Nd=%d", int(Node()));
        SendToPeers(paramsMsg.view());
        SendProfileNotice();
        SendInfo();
    }
    TConHead::ConNodeListChanged(nd);
}

// --- the head's configuration and data ---------------------------------------------------------

void TConBathy::takeUserCfg(const TConMsgView& Msg)
{
    const TUserCfg cfg = TUserCfg::decode(Msg);
    const uint8_t* b = cfg.Bytes.data();
    // The image type of the head's version picks the layout; any other type returns with params
    // and coeffs untouched.
    const int type = ImageTypeOf(VersionInfo().Version);
    TBathyParamsRec p = params;
    if (type == ImageTypeBathy) {
        p.SetDQSN(LE::get32(b + ConBathyCfgDqSerial));
        p.SetCTSN(LE::get32(b + ConBathyCfgV3CtSerial));
        p.SetExtra(LE::get32(b + ConBathyCfgV3Extra));
        // The V3 layout holds the record byte for byte, so one copy fills every coefficient.
        std::copy_n(b + ConBathyCfgDqSerial, TBathyCoeffsRec::Size, coeffs.Bytes.begin());
    } else if (type == ImageTypeV4Bathy) {
        const uint32_t dq = LE::get32(b + ConBathyCfgDqSerial);
        p.SetDQSN(dq);
        p.SetCTSN(LE::get32(b + ConBathyCfgV4Ct));
        p.SetExtra(LE::get32(b + ConBathyCfgV4Extra));
        coeffs.SetDQSN(dq);
        // 68 bytes: the CT serial and the CT coefficients, landing at the record's CT position.
        std::copy_n(b + ConBathyCfgV4Ct, ConBathyCtBlock, coeffs.Bytes.begin() + TBathyCoeffsRec::CTSNAt);
        for (int i = 0; i < 3; ++i)
            coeffs.SetExtra(i, LE::get32(b + ConBathyCfgV4Extra + 4 * i));
        // The V4 board keeps the quartz coefficients as float32: widened exactly.
        for (int i = 0; i < TBathyCoeffsRec::DqCount; ++i)
            coeffs.SetDq(i, double(LE::getF32(b + ConBathyCfgV4Dq + 4 * i)));
        // The clock arrives as a 32-bit integer and is stored as a double.
        coeffs.SetF64(TBathyCoeffsRec::ClockAt, double(LE::get32(b + ConBathyCfgV4Clock)));
    } else {
        return;
    }
    setParams(p);
}

void TConBathy::HandleBBUser(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    // Taken before the base handling, so params and coeffs are current when the base processes the
    // configuration.
    takeUserCfg(Msg);
    TConHead::HandleBBUser(Msg);
    // Open coefficient popups are refreshed; with none visible no signal is emitted.
    if (IsCoeffsDQVisible() || IsCoeffsCTVisible())
        emit CoeffsChanged();
}

void TConBathy::HeadDataReady(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    // Coefficients come from the configuration, so data arriving earlier is dropped and no new
    // request is sent.
    if (!HasUserCfg) {
        qCDebug(lcInstruments, "Data from %d before the configuration: ignored", int(Msg.Tx()));
        return;
    }
    if (Msg.Length() < BathyMsg::DataMsgSize) {
        // Kept in the log as it came, but nothing is read from it; the head is still polled.
        qCDebug(lcInstruments, "Data from %d not decoded: length %d", int(Msg.Tx()), int(Msg.Length()));
        if (TBasicConExchange* ex = Connection())
            ex->LogMsg(Msg);
        // A short message still polls the head, so one bad message does not stall the data stream.
        RequestData();
        return;
    }
    lastData = TBathyData::fromBytes(Msg.data() + BathyMsg::PayloadAt, TBathyData::Size);
    // The offsets are stamped from the local block into the record that the callbacks see.
    lastData.SetAltOffset(params.AltOffset());
    lastData.SetDQOffset(params.DQOffset());
    lastData.SetDQZero(params.DQZero());

    TBathyChainSettings settings;
    settings.DensityMode = DensityMode();
    settings.BarometerMode = BarometerMode();
    settings.LocVOSMode = LocVOSMode();
    settings.DQOffsetMm = params.DQOffset();
    settings.DQZeroMm = params.DQZero();
    settings.DepthAlarmEnable = DepthAlarmEnable;
    settings.DepthAlarmMin = DepthAlarmMin;
    settings.DepthAlarmMax = DepthAlarmMax;
    const TBathyChainEvents ev =
        chain->Process(conBathyCounts(lastData), conBathyCoeffs(coeffs), settings, TBathyGlobals::From(globals()), *profile);
    // As in the source updates: pressure follows the value in use in manual and measured modes,
    // density unless null.
    if (settings.BarometerMode == bmManual || settings.BarometerMode == bmMeasured)
        lastData.SetMbar(chain->BarometerInUseMbar());
    if (settings.DensityMode != bmNull)
        lastData.SetDensity(chain->DensityInUseF32());

    // Any callback or send may destroy this controller; the guard goes null then, and each later
    // step checks it before touching members.
    QPointer<TConBathy> self(this);
    // Up to three info sends can go out for one data message, one per source that changed.
    if (ev.BarometerSource) {
        if (OnBarometerMode)
            OnBarometerMode(this, chain->BarometerSource);
        SendInfo();
    }
    if (ev.VOSSource && self) {
        if (OnLocVOSMode)
            OnLocVOSMode(this, chain->VOSSource);
        SendInfo();
    }
    if (ev.DensitySource && self) {
        if (OnDensityMode)
            OnDensityMode(this, chain->DensitySource);
        SendInfo();
    }
    if (ev.DepthAlarm && self && OnDepthAlarm)
        OnDepthAlarm(this);
    if (!self)
        return;
    // Base handling comes after the bathy events, and OnBathyData after it, with the completed
    // record.
    TConHead::HeadDataReady(Msg);
    if (!self)
        return;
    if (OnBathyData)
        OnBathyData(this, lastData);
    if (!self)
        return;
    if (IsDiagVisible())
        emit DiagChanged();
    // Requesting the next data last means each processed message polls exactly once.
    RequestData();
}

// --- profile ------------------------------------------------------------------------------------

int TConBathy::ProfileTop() const
{
    return profile->Top();
}

void TConBathy::ClearProfile(bool Notify)
{
    profile->Clear();
    if (Notify)
        SendProfileNotice();
}

bool TConBathy::LoadProfile(const QString& FileName, QString* Error)
{
    // On a failed parse no callback fires and peers get no notice.
    if (!profile->Load(FileName, Error))
        return false;
    if (OnProfileLoaded)
        OnProfileLoaded(this);
    SendProfileNotice();
    return true;
}

bool TConBathy::SaveProfile(const QString& FileName, QString* Error)
{
    if (Error)
        Error->clear();
    // An empty profile returns false with Error already cleared, so false with an empty Error
    // means nothing to write.
    if (profile->Top() == 0)
        return false;
    return profile->Save(FileName, Error);
}

bool TConBathy::LoadProfileDialog(QString* Error)
{
    if (Error)
        Error->clear();
    ProfileFileName.clear();
    // The prompt starts in the last folder used; the folder and name are updated only after a
    // non-empty choice.
    QString name = ProfileFolder;
    if (!Prompts().AskFileName(PopupParent, TShellPrompts::fmOpen, QStringLiteral("Select Profile"),
                               QStringLiteral("Profiles (*.BP3)"), QStringLiteral("BP3"), name) ||
        name.isEmpty())
        return false;
    ProfileFolder = QFileInfo(name).absolutePath();
    ProfileFileName = name;
    return LoadProfile(name, Error);
}

bool TConBathy::SaveProfileDialog(QString* Error)
{
    if (Error)
        Error->clear();
    // Same empty-profile rule as SaveProfile, checked before any prompt appears.
    if (profile->Top() == 0)
        return false;
    // The proposed name from the current time, in the C locale whatever the system's.
    const QString proposed = QLocale::c().toString(DoubleToDateTime(GetNow()), QStringLiteral("ddd_d_MMM_hh_mm"));
    // The proposed name is placed in the last folder when one is known.
    QString name = ProfileFolder.isEmpty() ? proposed : QDir(ProfileFolder).filePath(proposed);
    if (!Prompts().AskFileName(PopupParent, TShellPrompts::fmSave, QStringLiteral("Save Profile"),
                               QStringLiteral("Profiles (*.BP3)"), QStringLiteral("BP3"), name) ||
        name.isEmpty())
        return false;
    ProfileFolder = QFileInfo(name).absolutePath();
    ProfileFileName = name;
    return SaveProfile(name, Error);
}

// --- application settings and popups ---------------------------------------------------------

void TConBathy::LoadAppSettings(TRegistryCtrl* Reg, const QString& AppKey)
{
    // A missing store or a blank or whitespace-only key reads nothing and leaves current values.
    if (!Reg || AppKey.trimmed().isEmpty())
        return;
    // Defaults when absent: alarm window 2 to 10, alarm off, modes measured.
    DepthAlarmMin = Reg->ReadFloat(AppKey, RegName(QStringLiteral("DepthAlarmMin")), 2);
    DepthAlarmMax = Reg->ReadFloat(AppKey, RegName(QStringLiteral("DepthAlarmMax")), 10);
    DepthAlarmEnable = Reg->ReadBool(AppKey, RegName(QStringLiteral("DepthAlarmEnable")), false);
    popups.Load(*Reg, AppKey, RegName(QString()));
    SetDisplayConductivity(Reg->ReadBool(AppKey, RegName(QStringLiteral("DisplayConductivity")), false));
    // Each mode goes through conBathyMode and its setter, so loading re-runs the source choice and
    // may send info to peers.
    SetDensityMode(conBathyMode(Reg->ReadInteger(AppKey, RegName(QStringLiteral("DensityMode")), bmMeasured)));
    SetBarometerMode(conBathyMode(Reg->ReadInteger(AppKey, RegName(QStringLiteral("BarometerMode")), bmMeasured)));
    SetLocVOSMode(conBathyMode(Reg->ReadInteger(AppKey, RegName(QStringLiteral("LocVosMode")), bmMeasured)));
}

void TConBathy::RestorePopups(TRegistryCtrl* Reg, const QString& AppKey)
{
    if (!Reg || AppKey.trimmed().isEmpty())
        return;
    // Restoring opens the popups, so it is kept separate from LoadAppSettings and needs
    // PopupParent for the hosted ones.
    popups.Restore(*Reg, AppKey, PopupParent, RegName(QString()));
}

void TConBathy::SaveAppSettings(TRegistryCtrl* Reg, const QString& AppKey)
{
    if (!Reg || AppKey.trimmed().isEmpty())
        return;
    // Same names as LoadAppSettings, so a save followed by a load round-trips each value.
    Reg->WriteFloat(AppKey, RegName(QStringLiteral("DepthAlarmMin")), DepthAlarmMin);
    Reg->WriteFloat(AppKey, RegName(QStringLiteral("DepthAlarmMax")), DepthAlarmMax);
    Reg->WriteBool(AppKey, RegName(QStringLiteral("DepthAlarmEnable")), DepthAlarmEnable);
    popups.Save(*Reg, AppKey, RegName(QString()));
    Reg->WriteBool(AppKey, RegName(QStringLiteral("DisplayConductivity")), displayConductivity);
    Reg->WriteInteger(AppKey, RegName(QStringLiteral("DensityMode")), int(DensityMode()));
    Reg->WriteInteger(AppKey, RegName(QStringLiteral("BarometerMode")), int(BarometerMode()));
    Reg->WriteInteger(AppKey, RegName(QStringLiteral("LocVosMode")), int(LocVOSMode()));
}

void TConBathy::ShowPopup(TBathyPopup Which, bool Show)
{
    // The slot decides whether it can open, for example a hosted popup without PopupParent.
    popups[Which].Show(Show);
}

void TConBathy::TogglePopup(TBathyPopup Which)
{
    popups[Which].Toggle();
}
