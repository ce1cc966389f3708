/*
 * Controls a pod head: keeps a camera parameter message, loads its payload from and saves it to
 * the head's registry key as "Params", and sends it to the head and peers when active,
 * send-enabled and able to send. Data messages of at least DataMsgSize are decoded into
 * TTavixData, then into engineering values scaled by coefficients read from the head's user
 * configuration, and Values gathers them for display. Each parameter setter changes one payload
 * byte and resends the whole message. HeadDataReady checks a QPointer after each outside call,
 * since a receiver may delete the controller, and ends by polling for the next data.
 */
#include "instruments/pod/con_tavix.h"

#include "core/byte_order.h"
#include "core/con_exchange.h"
#include "core/program_image.h"
#include "core/reg_keys.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "instruments/common/instruments_log.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplied first, so whole degrees come out whole: the turn counter truncates to degrees.
double conTavixSteps(int16_t Steps)
{
    // 6400 steps make a turn: 3200 steps give 180 degrees and 16 steps give 0.9.
    return double(Steps) * 360.0 / 6400.0;
}

double conTavixVolts(double Raw, double Vref)
{
    // A 12-bit full scale: raw 2048 with Vref 5 gives 2.5 V.
    return Raw * Vref / 4096.0;
}

// First-order filter with weight 0.1, rounded half to even.
int32_t conTavixSmooth(int32_t s, uint16_t Raw)
{
    // s 100 and raw 200 give 110; s 0 and raw 5 give 0.5, which rounds to 0.
    return int32_t(std::nearbyint((double(Raw) - double(s)) * 0.1 + double(s)));
}

} // namespace

TTavixData TTavixData::fromBytes(const uint8_t* p)
{
    TTavixData d;
    // Offsets are counted from the payload start; HeadDataReady checks the message length before
    // calling this.
    d.Adc0 = LE::get16(p + 4);
    d.Adc1 = LE::get16(p + 6);
    d.Adc2 = LE::get16(p + 8);
    d.Adc3 = LE::get16(p + 10);
    std::copy_n(p + 12, 4, d.V55Adc.begin());
    d.AttValid = p[16];
    d.CpValid = p[17];
    d.Pitch = LE::getI16(p + 18);
    d.Roll = LE::getI16(p + 20);
    d.Heading = LE::getI16(p + 22);
    d.CpAdc = LE::getI16(p + 25);
    d.CygnusValid = p[27];
    d.CygnusStatus = p[28];
    d.WallThickness = LE::get16(p + 29);
    d.EchoValid = p[31];
    d.EchoCount = LE::get32(p + 32);
    return d;
}

TTavixCoeffs TTavixCoeffs::fromUserCfg(const TUserCfg& Cfg)
{
    const uint8_t* b = Cfg.Bytes.data();
    TTavixCoeffs c;
    // Each coefficient is a little-endian double at a fixed offset in the user configuration
    // record.
    c.PsiScale = LE::getF64(b + PsiScaleAt);
    c.PsiOffset = LE::getF64(b + PsiOffsetAt);
    c.RollOffset = LE::getF64(b + RollOffsetAt);
    c.PitchOffset = LE::getF64(b + PitchOffsetAt);
    c.HeadingOffset = LE::getF64(b + HeadingOffsetAt);
    c.CO2Vref = LE::getF64(b + CO2VrefAt);
    c.PTVref = LE::getF64(b + PTVrefAt);
    c.CPVref = LE::getF64(b + CPVrefAt);
    c.CPGain = LE::getF64(b + CPGainAt);
    c.TGain = LE::getF64(b + TGainAt);
    c.TZero = LE::getF64(b + TZeroAt);
    for (size_t i = 0; i < 4; ++i) {
        c.ScaleV55[i] = LE::getF64(b + ScaleV55At + 8 * int(i));
        c.OffsetV55[i] = LE::getF64(b + OffsetV55At + 8 * int(i));
    }
    return c;
}

std::array<TPopupClassOpener, TConTavix::PopupCount>& TConTavix::popupClasses()
{
    // One array shared by every TConTavix, built on first use.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TConTavix::TConTavix(QObject* owner) : TConHead(owner)
{
    ConClass = atTavix;
    RemoteConnectType = 1;
    popups.Bind(PopupNames, popupClasses(), this, &PopupParent);
    // paramsMsg is still empty here, so ParamBytes yields zeros and the first payload is all zero.
    initParamsMsg();
}

TConTavix::~TConTavix()
{
    // An open popup reads this controller: it goes now, not later.
    popups.Free();
    // Runs after the popups are freed, so no popup sees the deactivation.
    SetActive(false);
}

void TConTavix::initParamsMsg()
{
    // The parameter bytes survive a rebuild; only the header takes the node anew.
    const std::array<uint8_t, TavixMsg::ParamsCount> keep = ParamBytes();
    paramsMsg = TConMsg();
    // The header is rebuilt around the kept bytes, so a call after LoadSettings keeps the loaded
    // payload.
    InitMsgHeader(paramsMsg, uint16_t(TavixMsg::ParamsMsgSize));
    SetMsgType(paramsMsg, mtTavixParams);
    paramsMsg.setBytes(TavixMsg::PayloadAt, keep.data(), keep.size());
}

std::array<uint8_t, TavixMsg::ParamsCount> TConTavix::ParamBytes() const
{
    std::array<uint8_t, TavixMsg::ParamsCount> b{};
    // An empty or short message gives zeros instead of reading past its end.
    if (paramsMsg.Length() >= TavixMsg::ParamsMsgSize)
        std::copy_n(paramsMsg.data() + TavixMsg::PayloadAt, b.size(), b.begin());
    return b;
}

uint8_t TConTavix::GetParam(int Index) const
{
    // Out-of-range indexes read as 0; setParam has no such check, so its callers pass only the tp
    // constants.
    if (Index < 0 || Index >= TavixMsg::ParamsCount)
        return 0;
    return paramsMsg.data()[TavixMsg::PayloadAt + Index];
}

void TConTavix::setParam(int Index, uint8_t Value)
{
    paramsMsg.data()[TavixMsg::PayloadAt + Index] = Value;
}

// --- activation and settings ------------------------------------------------------------------

bool TConTavix::LoadSettings()
{
    // Without a registry or a usable key nothing loads and SetActive leaves Ready false.
    if (!RegCtrl || !IsUsableKey(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    std::array<uint8_t, TavixMsg::ParamsCount> bytes{};
    // A short value is zero-filled.
    reg.ReadBinary(Key, QStringLiteral("Params"), bytes.data(), int(bytes.size()));
    paramsMsg.setBytes(TavixMsg::PayloadAt, bytes.data(), bytes.size());
    ReadNodeKey(reg, {QString(), 0, 0, atTavix, 1});
    // SaveParams writes nothing until this is set, so a zero payload never overwrites a stored
    // value.
    paramsLoaded = true;
    return true;
}

void TConTavix::SaveParams()
{
    if (!paramsLoaded || !RegCtrl || !IsUsableKey(Key))
        return;
    const std::array<uint8_t, TavixMsg::ParamsCount> b = ParamBytes();
    RegCtrl->WriteBinary(Key, QStringLiteral("Params"), b.data(), int(b.size()));
}

void TConTavix::SetActive(bool Value)
{
    const bool was = Active();
    // Settings load only on a change from inactive to active; a repeated SetActive(true) does not
    // reload them.
    if (Value && !was) {
        if (!LoadSettings()) {
            Ready = false;
        } else {
            initParamsMsg();
            Ready = true;
            // Not active yet: nothing goes out, but the owner shows the loaded camera state.
            SendParams();
            SetSendEnabled(true);
        }
    }
    TConHead::SetActive(Value);
    // Reboot only when this call did the activation and the base class accepted it.
    if (Value && !was && Active())
        Reboot();
}

void TConTavix::SetSendEnabled(bool Value)
{
    sendEnabled = Value;
    // Enabling while active sends at once; disabling only stops later sends.
    if (Value && Active())
        SendParams();
}

void TConTavix::SendParams()
{
    if (Active() && CanSend() && sendEnabled) {
        qCDebug(lcInstruments, "Send Tavix Params Nd=%d", int(Node()));
        SendToHead(paramsMsg.view());
        SendToPeers(paramsMsg.view());
    }
    // The base class sends its own parameters even when this message did not go out.
    TConHead::SendParams();
}

// --- parameter setters ------------------------------------------------------------------------

void TConTavix::SetCamEnable(int Camera, bool Value)
{
    if (Camera != 0 && Camera != 1)
        return;
    setParam(Camera == 0 ? tpCam1Enable : tpCam2Enable, Value ? 1 : 0);
    // With one camera on, the video line is the one that is on.
    if (!(GetParam(tpCam1Enable) && GetParam(tpCam2Enable)))
        setParam(tpLineSelect, GetParam(tpCam2Enable));
    SendParams();
}

void TConTavix::setParamAndSend(int Index, uint8_t Value)
{
    setParam(Index, Value);
    SendParams();
}

void TConTavix::SetPan(uint8_t Value)
{
    setParamAndSend(tpPan, Value);
}

void TConTavix::SetTilt(uint8_t Value)
{
    setParamAndSend(tpTilt, Value);
}

void TConTavix::SetFocus(uint8_t Value)
{
    setParamAndSend(tpFocus, Value);
}

void TConTavix::SetLineSelect(uint8_t Value)
{
    setParamAndSend(tpLineSelect, Value);
}

void TConTavix::SetCpRef(uint8_t Value)
{
    setParamAndSend(tpCpRef, Value);
}

// --- messages ---------------------------------------------------------------------------------

void TConTavix::Write(const TConMsgView& Msg)
{
    if (Msg.valid()) {
        switch (Msg.MsgType()) {
        case mtTavixData:
            HeadDataReady(Msg);
            break;
        case mtTavixParams:
            // Another console's cameras are its own business.
            qCDebug(lcInstruments, "Tavix params from %d ignored", int(Msg.Tx()));
            break;
        default:
            break;
        }
    }
    // Every message, valid or not and of any type, also goes to the base class.
    TConHead::Write(Msg);
}

void TConTavix::ConNodeListChanged(TNodes nd)
{
    // A changed node list resends the parameters to peers, but only once a user configuration has
    // arrived.
    if (HasUserCfg && CanSend()) {
        qCDebug(lcInstruments, "Send Params to Peers");
        SendToPeers(paramsMsg.view());
    }
    TConHead::ConNodeListChanged(nd);
}

void TConTavix::HandleBBUser(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    const int type = ImageTypeOf(VersionInfo().Version);
    // Configurations from any other image type are dropped without base handling and leave coeffs
    // unchanged.
    if (type != ImageTypeTavix) {
        qCDebug(lcInstruments, "Tavix user configuration from %d ignored: image type %d", int(Msg.Tx()), type);
        return;
    }
    TConHead::HandleBBUser(Msg);
    // Coefficients are read after the base class has taken in the configuration.
    coeffs = TTavixCoeffs::fromUserCfg(UserCfg());
}

void TConTavix::decodeData()
{
    // Invalid attitude reads as 0 degrees on all three axes.
    if (data.AttValid) {
        roll = conTavixSteps(data.Roll);
        pitch = conTavixSteps(data.Pitch);
        heading = conTavixSteps(data.Heading);
    } else {
        roll = pitch = heading = 0;
    }
    // Signed counts over 32768 times Vref, then the gain: 16384 with Vref 2.5 and gain 1 give 1.25
    // V.
    cpVolts = data.CpValid ? double(data.CpAdc) * coeffs.CPVref / 32768.0 * coeffs.CPGain : 0.0;
    adcVolts[0] = conTavixVolts(data.Adc0, coeffs.PTVref);
    adcVolts[1] = conTavixVolts(data.Adc1, coeffs.PTVref);
    // Psi and pod temperature are linear in channels 0 and 1, which are not smoothed.
    psi = (adcVolts[0] - coeffs.PsiOffset) * coeffs.PsiScale;
    podTemp = (adcVolts[1] - coeffs.TZero) * coeffs.TGain;
    // The smoothed values persist across records and start at 0, so the first raw 1000 yields only
    // 100.
    smoothAdc2 = conTavixSmooth(smoothAdc2, data.Adc2);
    smoothAdc3 = conTavixSmooth(smoothAdc3, data.Adc3);
    adcVolts[2] = conTavixVolts(smoothAdc2, coeffs.CO2Vref);
    adcVolts[3] = conTavixVolts(smoothAdc3, coeffs.CO2Vref);
    // Cygnus reads valid only when its valid byte is nonzero and status bit 0 is clear.
    cygnusValid = data.CygnusValid != 0 && (data.CygnusStatus & 1) == 0;
}

void TConTavix::HeadDataReady(const TConMsgView& Msg)
{
    if (!Msg.valid())
        return;
    // A short message leaves the previous decoded values in place.
    if (Msg.Length() < TavixMsg::DataMsgSize) {
        // Kept in the log as it came, but nothing is read from it; the pod is still polled.
        qCDebug(lcInstruments, "Tavix data from %d not decoded: length %d", int(Msg.Tx()), int(Msg.Length()));
        if (TBasicConExchange* ex = Connection())
            ex->LogMsg(Msg);
        RequestData();
        return;
    }
    data = TTavixData::fromBytes(Msg.data() + TavixMsg::PayloadAt);
    hasData = true;
    decodeData();

    // Any of the three calls below may delete this controller, so each is followed by a check.
    QPointer<TConTavix> self(this);
    if (DiagFormVisible())
        emit DiagChanged();
    if (!self)
        return;
    if (OnTavixData)
        OnTavixData(this, data);
    if (!self)
        return;
    TConHead::HeadDataReady(Msg);
    if (!self)
        return;
    // Requesting the next data here keeps the pod polled after every full record.
    RequestData();
}

// --- decoded values ---------------------------------------------------------------------------

double TConTavix::AdcVolts(int Channel) const
{
    if (Channel < 0 || Channel > 3)
        return 0;
    return adcVolts[size_t(Channel)];
}

double TConTavix::V55Value(int Channel) const
{
    if (Channel < 0 || Channel > 3)
        return 0;
    const size_t i = size_t(Channel);
    // Raw byte times scale plus offset, per channel.
    return double(data.V55Adc[i]) * coeffs.ScaleV55[i] + coeffs.OffsetV55[i];
}

TTavixValues TConTavix::Values() const
{
    TTavixValues v;
    v.Active = Active();
    v.HasData = hasData;
    v.AttValid = data.AttValid != 0;
    v.CpValid = data.CpValid != 0;
    v.CygnusValid = cygnusValid;
    v.EchoValid = data.EchoValid != 0;
    v.Psi = psi;
    v.PodTemp = podTemp;
    v.Roll = roll;
    v.Pitch = pitch;
    v.Heading = heading;
    v.CpVolts = cpVolts;
    for (int i = 0; i < 4; ++i)
        v.V55[size_t(i)] = V55Value(i);
    v.WallThickness = data.WallThickness;
    v.EchoCount = data.EchoCount;
    return v;
}

// --- application settings ---------------------------------------------------------------------

void TConTavix::LoadPopupSettings(TRegistryCtrl* Reg, const QString& AppKey)
{
    // A blank application key loads nothing.
    if (!Reg || AppKey.trimmed().isEmpty())
        return;
    popups.Load(*Reg, AppKey, RegName(QString()));
}

void TConTavix::RestorePopups(TRegistryCtrl* Reg, const QString& AppKey)
{
    if (!Reg || AppKey.trimmed().isEmpty())
        return;
    popups.Restore(*Reg, AppKey, PopupParent, RegName(QString()));
}

void TConTavix::SavePopupSettings(TRegistryCtrl* Reg, const QString& AppKey)
{
    if (!Reg || AppKey.trimmed().isEmpty())
        return;
    popups.Save(*Reg, AppKey, RegName(QString()));
}
