#pragma once

// TConBathy: the controller of a bathymetric head (Digiquartz pressure sensor, CT probe,
// altimeter) on the generic head protocol. It keeps the head's parameter block, runs every data
// message through the measurement chain (TBathyChain), builds the water-column profile
// (TBathyProfile), chooses where density, barometer and sound velocity come from, and, while it
// is master of its node, shares its parameters, modes and profile with the other objects on
// the node (peer consoles and ghosts).
//
// Peers: the master sends params, info and a profile notice; a peer that gets the notice pulls
// the eight columns one at a time (request 0, column 0 arrives, request 1, ...). A request
// travels to the master only, never to a head: a non-master on the master's exchange writes it
// to its list's master; one on another console sends it to list 255, where the console that
// serves it hands it to its list's first object.
//
// Short messages: data under 85 bytes is logged, not decoded, raises no event, and the next
// request still goes; params under 57, info under 18, notice or request under 16, and a column
// under 51226 bytes are dropped with a trace.

#include "core/con_head.h"
#include "core/device_defs.h"
#include "instruments/bathy/bathy_records.h"
#include "widgets/popup_holder.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;
class TBathyChain;
class TBathyProfile;
class TConBathy;
class TConGlobals;
class TRegistryCtrl;

// One processed data message: the controller's copy of the record (bytes 50..65 filled in).
using TBathyDataEvent = std::function<void(TConBathy* Sender, const TBathyData& Data)>;
// The source actually used for density, barometer or sound velocity.
using TBathyModeEvent = std::function<void(TConBathy* Sender, TBathyMode Source)>;
using TBathyNotifyEvent = std::function<void(TConBathy* Sender)>;

class TConBathy : public TConHead
{
    Q_OBJECT
    Q_PROPERTY(quint32 ParamDQTempN READ ParamDQTempN WRITE SetParamDQTempN)
    Q_PROPERTY(quint32 ParamDQPressN READ ParamDQPressN WRITE SetParamDQPressN)
    Q_PROPERTY(qint32 ParamAltOffset READ ParamAltOffset WRITE SetParamAltOffset)
    Q_PROPERTY(qint16 ParamDQOffset READ ParamDQOffset WRITE SetParamDQOffset)
    Q_PROPERTY(qint16 ParamDQZero READ ParamDQZero WRITE SetParamDQZero)
    Q_PROPERTY(DeviceDefs::TBathyMode DensityMode READ DensityMode WRITE SetDensityMode)
    Q_PROPERTY(DeviceDefs::TBathyMode BarometerMode READ BarometerMode WRITE SetBarometerMode)
    Q_PROPERTY(DeviceDefs::TBathyMode LocVOSMode READ LocVOSMode WRITE SetLocVOSMode)
    Q_PROPERTY(bool DepthAlarmEnable MEMBER DepthAlarmEnable)
    Q_PROPERTY(double DepthAlarmMin MEMBER DepthAlarmMin)
    Q_PROPERTY(double DepthAlarmMax MEMBER DepthAlarmMax)

public:
    // Image types of the head's version word that carry a bathy configuration.
    static constexpr int ImageTypeBathy = 2, ImageTypeV4Bathy = 4;

    // The popups, in the order they are restored.
    enum TBathyPopup : uint8_t { bpSetup, bpOffset, bpDiag, bpCoeffsDQ, bpCoeffsCT };
    static constexpr int PopupCount = 5;
    // Settings names (each + "FormPosn", "FormEnable", "FormVisible", through RegName).
    static constexpr std::array<const char*, PopupCount> PopupNames = {"Setup", "Offset", "Diag", "DQ", "CT"};

    explicit TConBathy(QObject* owner = nullptr);
    // Writes "Params" back, frees open popups, deactivates.
    ~TConBathy() override;

    // --- overrides --------------------------------------------------------------------------
    void SetActive(bool Value) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;
    void CheckParamsValid() override;   // DQTempN 0: the whole default block
    void HandleBBUser(const TConMsgView& Msg) override;
    void HeadDataReady(const TConMsgView& Msg) override;
    void SendParams() override;

    // --- head settings (under Key) ------------------------------------------------------------
    // "Params" (short: zero-filled, then checked), "Location", "Name", "Node", "Priority",
    // "AppClass", "RemoteConnectType". False, reading nothing, without a store, with an empty
    // key, or with "Heads\" naming no head.
    bool LoadParams();
    void SaveParams();   // "Params" only; nothing without a store or a usable key
    QString Name;        // "Name", kept

    // --- parameter block ----------------------------------------------------------------------
    const TBathyParamsRec& Params() const { return params; }
    quint32 ParamDQTempN() const { return params.DQTempN(); }
    quint32 ParamDQPressN() const { return params.DQPressN(); }
    qint32 ParamAltOffset() const { return params.AltOffset(); }
    qint16 ParamDQOffset() const { return params.DQOffset(); }
    qint16 ParamDQZero() const { return params.DQZero(); }
    // Cycle counts: stored; with the configuration held, SendParams (head and peers).
    void SetParamDQTempN(quint32 Value);
    void SetParamDQPressN(quint32 Value);
    // Offsets: stored; with the configuration held and CanSend, the block to the peers only.
    void SetParamAltOffset(qint32 Value);
    void SetParamDQOffset(qint16 Value);
    void SetParamDQZero(qint16 Value);
    bool ParamsReady() const { return paramsReady; }
    void SetParamsReady(bool Value);   // True while active sends the parameters

    // --- modes (the info message) ---------------------------------------------------------------
    TBathyMode DensityMode() const { return TBathyMode(infoMsg.data()[BathyMsg::PayloadAt + 0]); }
    TBathyMode BarometerMode() const { return TBathyMode(infoMsg.data()[BathyMsg::PayloadAt + 1]); }
    TBathyMode LocVOSMode() const { return TBathyMode(infoMsg.data()[BathyMsg::PayloadAt + 2]); }
    // Each stores a changed value and re-runs its source choice. Values above bmMeasured read
    // as bmMeasured.
    void SetDensityMode(TBathyMode Value);
    void SetBarometerMode(TBathyMode Value);
    void SetLocVOSMode(TBathyMode Value);

    // --- depth alarm ------------------------------------------------------------------------------
    bool DepthAlarmEnable = false;
    double DepthAlarmMin = 2;
    double DepthAlarmMax = 10;

    // The global values the chain reads (mode choices, gravity); null: TConGlobals::Current().
    QPointer<TConGlobals> Globals;

    // --- what the chain made of the last message (details in Chain()) --------------------------
    const TBathyChain& Chain() const { return *chain; }
    TBathyChain& Chain() { return *chain; }
    const TBathyCoeffsRec& Coeffs() const { return coeffs; }
    const TBathyData& LastData() const { return lastData; }
    int ValidMask() const;
    TBathyMode DensitySource() const;
    TBathyMode BarometerSource() const;
    TBathyMode VOSSource() const;
    double DensityInUse() const;     // g/cm3
    double BarometerInUse() const;   // mbar
    double VOSInUse() const;         // m/s
    bool DepthAlarmOn() const;

    // --- profile ----------------------------------------------------------------------------------
    const TBathyProfile& Profile() const { return *profile; }
    int ProfileTop() const;
    QString ProfileFolder;
    QString ProfileFileName;
    // All columns 0, top 0; with Notify the peers hear of it.
    void ClearProfile(bool Notify);
    // The load replaces the profile only on a clean parse (then OnProfileLoaded and a notice to
    // the peers); otherwise it returns False with Error naming the file and line, and the
    // profile and peers are as they were.
    bool LoadProfile(const QString& FileName, QString* Error = nullptr);
    // Rows 0..ProfileTop; False with Error when nothing was written. An empty profile writes
    // nothing and returns False with an empty Error.
    bool SaveProfile(const QString& FileName, QString* Error = nullptr);
    // Through the console's prompts; True when a file was read or written. Cancel: False, empty
    // Error, nothing changed.
    bool LoadProfileDialog(QString* Error = nullptr);
    bool SaveProfileDialog(QString* Error = nullptr);

    // --- peers ---------------------------------------------------------------------------------
    TConMsgView ParamsMsg() const { return paramsMsg.view(); }   // 57 bytes
    TConMsgView InfoMsg() const { return infoMsg.view(); }       // 18 bytes
    void SendInfo();
    void SendProfileNotice();
    void RequestProfileColumn(int Col);   // a non-master only
    void SendProfileColumn(int Col);      // a master only; Col 0..7
    // The column this peer waits for, -1 when none: only its arrival asks for the next.
    int AwaitedColumn() const { return awaitedColumn; }

    // --- display ------------------------------------------------------------------------------
    bool DisplayConductivity() const { return displayConductivity; }
    void SetDisplayConductivity(bool Value);   // fires OnDisplayToggle

    // --- application settings (names through RegName, under the application's key) ------------
    void LoadAppSettings(TRegistryCtrl* Reg, const QString& AppKey);
    void RestorePopups(TRegistryCtrl* Reg, const QString& AppKey);
    void SaveAppSettings(TRegistryCtrl* Reg, const QString& AppKey);

    // --- popups ---------------------------------------------------------------------------------
    // The control that hosts the popups (the application form). Setup, offsets and diagnostics
    // open only while it is set; the two coefficient popups open regardless.
    QPointer<QWidget> PopupParent;
    // The popup class of each kind, registered once by the unit that builds it.
    template <class T>
    static void SetPopupClass(TBathyPopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearPopupClass(TBathyPopup Which) { popupClasses()[Which] = {}; }

    TPopupSlot& PopupSlot(TBathyPopup Which) { return popups[Which]; }
    const TPopupSlot& PopupSlot(TBathyPopup Which) const { return popups[Which]; }
    bool PopupVisible(TBathyPopup Which) const { return popups[Which].Visible(); }
    void ShowPopup(TBathyPopup Which, bool Show);
    void TogglePopup(TBathyPopup Which);

    bool IsSetupVisible() const { return PopupVisible(bpSetup); }
    void ShowSetup(bool Show) { ShowPopup(bpSetup, Show); }
    void ToggleSetup() { TogglePopup(bpSetup); }
    bool IsOffsetVisible() const { return PopupVisible(bpOffset); }
    void ShowOffset(bool Show) { ShowPopup(bpOffset, Show); }
    void ToggleOffset() { TogglePopup(bpOffset); }
    bool IsDiagVisible() const { return PopupVisible(bpDiag); }
    void ShowDiag(bool Show) { ShowPopup(bpDiag, Show); }
    void ToggleDiag() { TogglePopup(bpDiag); }
    bool IsCoeffsDQVisible() const { return PopupVisible(bpCoeffsDQ); }
    void ShowCoeffsDQ(bool Show) { ShowPopup(bpCoeffsDQ, Show); }
    void ToggleCoeffsDQ() { TogglePopup(bpCoeffsDQ); }
    bool IsCoeffsCTVisible() const { return PopupVisible(bpCoeffsCT); }
    void ShowCoeffsCT(bool Show) { ShowPopup(bpCoeffsCT, Show); }
    void ToggleCoeffsCT() { TogglePopup(bpCoeffsCT); }

    // --- events ---------------------------------------------------------------------------------
    TBathyDataEvent OnBathyData;
    TBathyNotifyEvent OnProfileLoaded;
    TBathyModeEvent OnDensityMode;
    TBathyModeEvent OnBarometerMode;
    TBathyModeEvent OnLocVOSMode;
    TBathyNotifyEvent OnDepthAlarm;
    TBathyNotifyEvent OnDisplayToggle;

signals:
    // An open diagnostics popup shows the last record (after each data message while visible).
    void DiagChanged();
    // Open coefficient popups show the coefficient record (after each user configuration).
    void CoeffsChanged();

private:
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();

    void buildMessages();
    void processParams(const TConMsgView& Msg);
    void processInfo(const TConMsgView& Msg);
    void processProfileNotice(const TConMsgView& Msg);
    void processProfileRequest(const TConMsgView& Msg);
    void processProfileColumn(const TConMsgView& Msg);
    void takeUserCfg(const TConMsgView& Msg);
    void updateBarometerSource();
    void updateVOSSource();
    void updateDensitySource();
    void offsetChanged();
    void setMode(int At, TBathyMode Value);
    void setParams(const TBathyParamsRec& P);   // also into the prebuilt message
    void buildColumnMsg(TConMsg& Msg, int Col) const;
    TConGlobals& globals() const;

    std::unique_ptr<TBathyChain> chain;
    std::unique_ptr<TBathyProfile> profile;
    TBathyParamsRec params;
    TBathyCoeffsRec coeffs;
    TBathyData lastData;
    TConMsg paramsMsg;   // 57 bytes; the block lives in params and is copied in before each send
    TConMsg infoMsg;     // 18 bytes
    bool paramsReady = false;
    bool paramsLoaded = false;   // "Params" was read: only then is it written back
    bool displayConductivity = false;
    int awaitedColumn = -1;
    TPopupSet<PopupCount> popups;
};
