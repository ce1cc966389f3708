#pragma once

// TConTavix: the controller of a Tavix pod on the generic head protocol. The pod reports
// pressure, temperature, attitude, four auxiliary bytes, two further analogue channels, a CP
// probe reading and either a wall-thickness gauge or an echo count; it also switches two
// cameras and moves camera 2. The controller keeps the pod's seven parameter bytes in a
// prebuilt 22-byte message, sends the whole set to the pod and the peers on every change,
// decodes each data message with the pod's stored user configuration and polls for the next.
//
// Short messages: data under 51 bytes is logged, not decoded, raises no event, and the next
// request still goes. A peer console's parameter message changes nothing.

#include "core/con_head.h"
#include "widgets/popup_holder.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;
class TConTavix;
class TRegistryCtrl;

namespace TavixMsg {
constexpr int PayloadAt = 15;
constexpr int ParamsCount = 7;
constexpr int ParamsMsgSize = PayloadAt + ParamsCount;   // 22
constexpr int DataSize = 36;
constexpr int DataMsgSize = PayloadAt + DataSize;         // 51
} // namespace TavixMsg

// The params bytes, in message (and "Params") order.
enum TTavixParam : uint8_t { tpCam1Enable, tpCam2Enable, tpLineSelect, tpPan, tpTilt, tpFocus, tpCpRef };
// Camera 2 moves: Pan 1 left / 2 right, Tilt 1 down / 2 up, Focus 1 in / 2 out; 0 stops.
enum TTavixMove : uint8_t { tmStop = 0, tmLeft = 1, tmRight = 2, tmDown = 1, tmUp = 2, tmIn = 1, tmOut = 2 };

// One data record as the pod sends it (36 bytes after the header, little-endian).
struct TTavixData {
    static constexpr int Size = TavixMsg::DataSize;

    uint16_t Adc0 = 0, Adc1 = 0, Adc2 = 0, Adc3 = 0;
    std::array<uint8_t, 4> V55Adc{};
    uint8_t AttValid = 0;
    uint8_t CpValid = 0;
    int16_t Pitch = 0, Roll = 0, Heading = 0;   // 1/6400 of a turn
    int16_t CpAdc = 0;                          // full scale 32768
    uint8_t CygnusValid = 0;
    uint8_t CygnusStatus = 0;                   // bit 0: the reading is not valid
    uint16_t WallThickness = 0;                 // mm
    uint8_t EchoValid = 0;
    uint32_t EchoCount = 0;

    // Reads Size bytes at p.
    static TTavixData fromBytes(const uint8_t* p);
};

// The calibration the console uses from the pod's user configuration (doubles at 46..190).
struct TTavixCoeffs {
    static constexpr int PsiScaleAt = 46, PsiOffsetAt = 54, RollOffsetAt = 62, PitchOffsetAt = 70,
                         HeadingOffsetAt = 78, CO2VrefAt = 86, PTVrefAt = 94, CPVrefAt = 102, CPGainAt = 110,
                         TGainAt = 118, TZeroAt = 126, ScaleV55At = 134, OffsetV55At = 166;

    double PsiScale = 0, PsiOffset = 0;
    double RollOffset = 0, PitchOffset = 0, HeadingOffset = 0;   // kept, not applied
    double CO2Vref = 0, PTVref = 0, CPVref = 0, CPGain = 0, TGain = 0, TZero = 0;
    std::array<double, 4> ScaleV55{}, OffsetV55{};

    static TTavixCoeffs fromUserCfg(const TUserCfg& Cfg);
};

// What the read-outs need of one pod after its last data message.
struct TTavixValues {
    bool Active = false;
    bool HasData = false;   // a record was received since the controller was made
    bool AttValid = false, CpValid = false, CygnusValid = false, EchoValid = false;
    double Psi = 0, PodTemp = 0;          // psi, degrees C
    double Roll = 0, Pitch = 0, Heading = 0;   // degrees
    double CpVolts = 0;
    std::array<double, 4> V55{};          // V55Value(0..3)
    uint16_t WallThickness = 0;           // mm
    uint32_t EchoCount = 0;
};

// Fired after each decode, before the inherited data handling.
using TTavixDataEvent = std::function<void(TConTavix* Sender, const TTavixData& Data)>;

class TConTavix : public TConHead
{
    Q_OBJECT

public:
    // The image type of the version word that carries a Tavix configuration.
    static constexpr int ImageTypeTavix = 8;

    enum TTavixPopup : uint8_t { tpSetup, tpDiag };
    static constexpr int PopupCount = 2;
    // Settings names (each + "FormPosn", "FormEnable", "FormVisible", through RegName).
    static constexpr std::array<const char*, PopupCount> PopupNames = {"Setup", "Diag"};

    explicit TConTavix(QObject* owner = nullptr);
    // Frees open popups, deactivates.
    ~TConTavix() override;

    // --- overrides ----------------------------------------------------------------------------
    void SetActive(bool Value) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;
    void HandleBBUser(const TConMsgView& Msg) override;   // image type 8 only
    void HeadDataReady(const TConMsgView& Msg) override;
    // Active, CanSend and SendEnabled: the params message to the pod and the peers; then
    // OnParams in any case.
    void SendParams() override;

    // --- head settings (under Key) ------------------------------------------------------------
    // "Params" (short: zero-filled), "Location", "Node", "Priority", "AppClass",
    // "RemoteConnectType". False, reading nothing, without a store or a usable key.
    bool LoadSettings();
    void SaveParams();   // "Params" only; nothing without a store or a usable key

    // --- parameters ---------------------------------------------------------------------------
    bool SendEnabled() const { return sendEnabled; }
    void SetSendEnabled(bool Value);   // switching on while active sends
    // Params byte Index (tpCam1Enable .. tpCpRef); 0 above 6.
    uint8_t GetParam(int Index) const;
    std::array<uint8_t, TavixMsg::ParamsCount> ParamBytes() const;
    // Camera 0 or 1; unless both are on afterwards, LineSelect follows camera 2. Sends.
    void SetCamEnable(int Camera, bool Value);
    // Each stores the byte and sends.
    void SetPan(uint8_t Value);
    void SetTilt(uint8_t Value);
    void SetFocus(uint8_t Value);
    void SetLineSelect(uint8_t Value);
    void SetCpRef(uint8_t Value);
    TConMsgView ParamsMsg() const { return paramsMsg.view(); }   // 22 bytes

    // --- decoded values -----------------------------------------------------------------------
    const TTavixData& Data() const { return data; }
    const TTavixCoeffs& Coeffs() const { return coeffs; }
    bool HasData() const { return hasData; }
    double Roll() const { return roll; }
    double Pitch() const { return pitch; }
    double Heading() const { return heading; }
    double CpVolts() const { return cpVolts; }
    double Psi() const { return psi; }
    double PodTemp() const { return podTemp; }
    // Volts of channels 0..3 (2 and 3 from the smoothed counts); 0 outside.
    double AdcVolts(int Channel) const;
    int32_t SmoothAdc2() const { return smoothAdc2; }
    int32_t SmoothAdc3() const { return smoothAdc3; }
    bool CygnusValid() const { return cygnusValid; }
    uint16_t WallThickness() const { return data.WallThickness; }
    bool EchoValid() const { return data.EchoValid != 0; }
    uint32_t EchoCount() const { return data.EchoCount; }
    // Raw byte Channel * scale + offset; 0 above channel 3.
    double V55Value(int Channel) const;
    TTavixValues Values() const;

    // --- application settings (names through RegName, under the application's key) -----------
    void LoadPopupSettings(TRegistryCtrl* Reg, const QString& AppKey);
    void RestorePopups(TRegistryCtrl* Reg, const QString& AppKey);
    void SavePopupSettings(TRegistryCtrl* Reg, const QString& AppKey);

    // --- popups -------------------------------------------------------------------------------
    // The control that hosts the popups (the application form); they open only while it is set.
    QPointer<QWidget> PopupParent;
    template <class T>
    static void SetPopupClass(TTavixPopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearPopupClass(TTavixPopup Which) { popupClasses()[Which] = {}; }

    TPopupSlot& PopupSlot(TTavixPopup Which) { return popups[Which]; }
    const TPopupSlot& PopupSlot(TTavixPopup Which) const { return popups[Which]; }

    bool SetupFormVisible() const { return popups[tpSetup].Visible(); }
    bool DiagFormVisible() const { return popups[tpDiag].Visible(); }
    void ShowSetupForm(bool Visible) { popups[tpSetup].Show(Visible); }
    void ShowDiagForm(bool Visible) { popups[tpDiag].Show(Visible); }
    void ToggleDiagForm() { popups[tpDiag].Toggle(); }
    bool SetupFormEnable() const { return popups[tpSetup].Enable; }
    bool DiagFormEnable() const { return popups[tpDiag].Enable; }

    // --- events -------------------------------------------------------------------------------
    TTavixDataEvent OnTavixData;

signals:
    // An open diagnostics popup shows the last record (after each data message while visible).
    void DiagChanged();

private:
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();

    void initParamsMsg();
    void setParam(int Index, uint8_t Value);
    void setParamAndSend(int Index, uint8_t Value);
    void decodeData();

    TConMsg paramsMsg;   // 22 bytes; the params bytes live in it
    bool sendEnabled = false;
    bool paramsLoaded = false;   // "Params" was read: only then is it written back
    TTavixData data;
    TTavixCoeffs coeffs;
    bool hasData = false;
    double roll = 0, pitch = 0, heading = 0, cpVolts = 0, psi = 0, podTemp = 0;
    std::array<double, 4> adcVolts{};
    int32_t smoothAdc2 = 0, smoothAdc3 = 0;
    bool cygnusValid = false;
    TPopupSet<PopupCount> popups;
};
