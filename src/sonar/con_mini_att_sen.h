#pragma once

// TConMiniAttSen: the node object of the mini attitude sensor, a generic device (board type 15)
// that measures gravity, magnetic field and rotation. It keeps the sensor's parameter block
// (mode and calibration) under its key and sends it whole on every change, keeps the
// calibration the sensor reports in its user configuration, and hands each data reply on.

#include "core/con_head.h"

#include <array>
#include <functional>
#include <span>

class TConMiniAttSen;

// The data payload of one reply, as the sensor sent it.
using TMiniAttDataEvent = std::function<void(TConMiniAttSen* Sender, std::span<const uint8_t> Data)>;

class TConMiniAttSen : public TConHead
{
    Q_OBJECT

public:
    static constexpr int ParamsSize = 117;          // mode byte and calibration
    static constexpr int CalibrationSize = ParamsSize - 1;
    static constexpr int ParamsMsgSize = ConMsgHeaderSize + ParamsSize;   // 132
    static constexpr int CalRecSize = 178;           // leading bytes of the user configuration
    static constexpr int DataRecSize = 29;           // leading bytes of a data payload
    static constexpr TNodes DefaultNode = 75;
    static constexpr TPriority DefaultPriority = 128;
    static constexpr int BoardType = 15;
    static constexpr uint8_t AttSenSubtype = 23;     // generic subtypes of attitude sensors

    using TParams = std::array<uint8_t, ParamsSize>;
    using TCalibration = std::array<uint8_t, CalRecSize>;
    using TDataRec = std::array<uint8_t, DataRecSize>;

    explicit TConMiniAttSen(QObject* owner = nullptr);
    ~TConMiniAttSen() override;   // saves the block

    // Mode 1, no calibration, twelve scale factors of 1.0.
    static TParams DefaultParams();
    static bool IsAttSenSubtype(int Subtype) { return Subtype == AttSenSubtype; }

    void SetMode(uint8_t Mode);
    void SetCalibration(std::span<const uint8_t, CalibrationSize> Cal);
    void SaveParams();   // "Params", with a settings store and key

    // --- overrides of TConHead --------------------------------------------------------------
    void SetActive(bool Value) override;
    void SetNode(TNodes Value) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;
    // Only an attitude sensor's configuration is taken (and its calibration kept).
    void HandleBBUser(const TConMsgView& Msg) override;
    void HeadDataReady(const TConMsgView& Msg) override;
    // Sends the block to the sensor and the peers at once (nothing waits).
    void SendParams() override;

    const TParams& Params() const { return params; }
    TConMsgView ParamsMsg() const { return paramsMsg.view(); }
    const TCalibration& Calibration() const { return calibration; }
    const TDataRec& LastData() const { return lastData; }

    TMiniAttDataEvent OnMiniAttData;

private:
    bool LoadSettings();
    void buildParamsMsg();

    TParams params;
    TConMsg paramsMsg;
    TCalibration calibration{};
    TDataRec lastData{};
};
