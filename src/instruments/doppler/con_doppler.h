#pragma once

// TConDoppler: the controller of a four-beam Doppler log on the generic head protocol. It keeps
// the head's 85-byte parameter record, sends it (to the head and the peers) when the head wants
// parameters, takes it from the head's user configuration when that is a Doppler log's, and
// hands every data record to its owner through OnDopData.
//
// Short messages: data under 151 bytes is logged as it came, raises no OnDopData, and the next
// record is still requested; a parameter message is never read.

#include "core/con_head.h"
#include "instruments/doppler/doppler_records.h"

#include <functional>

class TConDoppler;

using TDopDataEvent = std::function<void(TConDoppler* Sender, const TDopplerData& Data)>;

class TConDoppler : public TConHead
{
    Q_OBJECT

public:
    static constexpr int DefaultNode = 70;
    static constexpr int DefaultPriority = 128;

    explicit TConDoppler(QObject* owner = nullptr);
    ~TConDoppler() override;   // deactivates

    // --- overrides --------------------------------------------------------------------------
    // On: settings loaded (else not Ready), messages built, parameters sent, AutoSend on; then
    // the head is rebooted once active.
    void SetActive(bool Value) override;
    void ConNodeListChanged(TNodes nd) override;   // with the configuration held: params to peers
    void Write(const TConMsgView& Msg) override;
    // Only a generic device (image type 15) whose configuration holds 7 or 8 at byte 46 gives
    // its record and raises OnBBUser; any other configuration is ignored.
    void HandleBBUser(const TConMsgView& Msg) override;
    // Keeps the record, fires OnDopData, logs (OnData), requests the next when AutoGetData.
    void HeadDataReady(const TConMsgView& Msg) override;
    void SendParams() override;

    // --- settings (under Key) ---------------------------------------------------------------
    // "Params" (shorter: zero-filled), "Location", "Node", "Priority", "AppClass",
    // "RemoteConnectType". True at once with StopLoadSettings; False without a store or a key.
    bool LoadSettings();
    void SaveSettings();   // "Params"; nothing without a store or a usable key

    // --- records ----------------------------------------------------------------------------
    const TDopplerParams& Params() const { return params; }
    void SetParams(const TDopplerParams& P);   // also into the prebuilt message; sends nothing
    const TDopplerData& LastData() const { return lastData; }
    TConMsgView ParamsMsg() const { return paramsMsg.view(); }   // 100 bytes

    TDopDataEvent OnDopData;

private:
    void buildMessages();

    TDopplerParams params = TDopplerParams::Default();
    TDopplerData lastData;
    TConMsg paramsMsg;
};
