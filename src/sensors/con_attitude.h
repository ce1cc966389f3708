#pragma once

// TConAttitude: the controller of an attitude sensor on the card network. The sensor speaks the
// head protocol and streams mtAttitudeData records; the controller sends it a 4-byte parameter
// block (mtAttitudeParams) and raises OnAttitudeData for every record.
// TConAttitudeClient: a passive listener on the same node for forms that only show attitude.

#include "core/con_exchange.h"
#include "core/con_head.h"

#include <array>
#include <functional>

class TConAttitude;
class TConAttitudeClient;

namespace AttitudeMsg {
constexpr int ParamsSize = 19, ParamsAt = 15, ParamBytes = 4;
// A record shorter than this is not taken: its missing fields would read as zero attitude.
constexpr int MinDataLength = ConMsgHeaderSize + HeadRec::AttSize;
} // namespace AttitudeMsg

using TAttitudeDataEvent = std::function<void(TConAttitude* Sender, const TAttData& Data)>;
using TAttitudeClientDataEvent = std::function<void(TConAttitudeClient* Sender, const TAttData& Data)>;

class TConAttitude : public TConHead
{
    Q_OBJECT
public:
    static constexpr TNodes DefaultNode = 70;
    static constexpr TPriority DefaultPriority = 128;

    explicit TConAttitude(QObject* owner = nullptr);
    ~TConAttitude() override;

    void SetActive(bool Value) override;
    void ConNodeListChanged(TNodes nd) override;
    void Write(const TConMsgView& Msg) override;
    void HeadDataReady(const TConMsgView& Msg) override;
    void SendParams() override;
    bool LoadSettings();

    const TAttData& AttData() const { return attData; }
    TConMsgView ParamsMsg() const { return paramsMsg.view(); }

    // Takes the place of the head's attitude event.
    TAttitudeDataEvent OnAttitudeData;

private:
    TConMsg paramsMsg;
    TAttData attData;
};

class TConAttitudeClient : public TConNode
{
    Q_OBJECT
public:
    static constexpr TNodes DefaultNode = 60;

    explicit TConAttitudeClient(QObject* owner = nullptr);
    ~TConAttitudeClient() override;

    void Write(const TConMsgView& Msg) override;

    TAttitudeClientDataEvent OnAttitudeData;
};
