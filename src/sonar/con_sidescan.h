#pragma once

// TConSidescan: the controller of a sidescan head (head type 3). The head looks to both sides
// over a fixed half circle; the scan direction picks the side (0 both, 1..180 left on channel 0,
// 181..359 right on channel 1). It forces the control bits and sector such a head needs, maps
// the hand-controller knobs onto the two sides, keeps the towfish layback and an altitude
// offset, can append a relative-position record with the layback to each data line, and holds
// three popups (Sidescan Setup, Position, Offsets).

#include "sonar/con_sonar.h"

class TConSidescan : public TConSonar
{
    Q_OBJECT
    Q_PROPERTY(bool AppendRelPosition MEMBER AppendRelPosition)
    Q_PROPERTY(int ParamAltOffset READ ParamAltOffset WRITE SetParamAltOffset)

public:
    static constexpr uint8_t SidescanHeadType = 3;
    static constexpr uint16_t DefaultControls = 0x2901;   // adc8on, raw, pingpong, ReplyASL
    static constexpr uint16_t DefaultLockout = 2000;
    static constexpr uint16_t LeftLimit = 1600, RightLimit = 4800;
    static constexpr uint8_t ForcedStep = 16;
    // The relative-position sub-record appended to data lines.
    static constexpr uint8_t RelPositionType = 10;
    static constexpr int RelPositionSize = 25;
    static constexpr int RelPositionLayback = 5;   // f32, minus the layback in metres

    enum TSidescanPopup : uint8_t { ssSetup, ssPosition, ssOffset };
    static constexpr int PopupCount = 3;
    // Settings names (each + "FormPosn", "FormEnable", "FormVisible"), not through RegName.
    static constexpr std::array<const char*, PopupCount> PopupNames = {"SidescanSetup", "Position", "Offset"};

    explicit TConSidescan(QObject* owner = nullptr);
    ~TConSidescan() override;

    // --- overrides --------------------------------------------------------------------------
    void CheckParamsValid() override;
    bool LoadFromRegistry() override;
    void SaveToRegistry() override;
    void HandleBBUser(const TConMsgView& Msg) override;
    void KnobChange(uint8_t Knob, int Change) override;   // replaces the sonar's mapping
    void SetScanDir(int Value) override;                 // degrees; the limits stay
    // A block's side bits stand: the direction follows them, keeping the side it names.
    void ScanDirFromBlock(int Value) override;
    void ProcessHeadData(const TConMsgView& Msg) override;
    void LoadAppSettings(TRegistryCtrl* Reg, const QString& Key) override;
    void SaveAppSettings(TRegistryCtrl* Reg, const QString& Key) override;
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key) override;

    bool AppendRelPosition = false;
    float LaybackOffset = 0;   // metres
    int ParamAltOffset() const { return paramAltOffset; }
    void SetParamAltOffset(int Value);   // millimetres; stored when different, nothing sent
    bool Interleaved() const { return interleaved; }
    void SetInterleaved(bool Value);     // both sides interleaved rather than ping-pong

    // --- popups -----------------------------------------------------------------------------
    template <class T>
    static void SetSidescanPopupClass(TSidescanPopup Which)
    {
        sidescanClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearSidescanPopupClass(TSidescanPopup Which) { sidescanClasses()[Which] = {}; }

    // The Setup and Offsets popups open only while PopupParent is set; Position opens without.
    TPopupSlot& PopupSlot(TSidescanPopup Which) { return sideSlots[Which]; }
    const TPopupSlot& PopupSlot(TSidescanPopup Which) const { return sideSlots[Which]; }
    using TConSonar::PopupSlot;

protected:
    // The Sidescan Setup popup follows the same refreshes as the Setup popup.
    bool SetupFormOpen() const override { return TConSonar::SetupFormOpen() || PopupSlot(ssSetup).Form(); }

private:
    static std::array<TPopupClassOpener, PopupCount>& sidescanClasses();
    void applySide(int dir);

    int paramAltOffset = 0;
    bool interleaved = false;
    TSonarProcessor relParser;   // reads a copy: the line itself goes on unchanged when not extended
    TConMsg relCopy;
    std::array<TPopupSlot, PopupCount> sideSlots;
};
