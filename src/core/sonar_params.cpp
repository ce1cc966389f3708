#include "core/sonar_params.h"

#include "core/byte_order.h"
#include "core/con_msg.h"

#include <algorithm>
#include <cstring>

// The channel selection works on the same block under its generic names.
static_assert(HeadParamsOffset::Ctrl == SonarParamsOffset::HeadControls);
static_assert(HeadParamsOffset::HeadType == SonarParamsOffset::HeadType);
static_assert(HeadParamsOffset::SelChan == SonarParamsOffset::AdSpan);
static_assert(HeadParamsOffset::SelWord == SonarParamsOffset::SelGain);
static_assert(HeadParamsOffset::SelLong == SonarParamsOffset::Slope);
static_assert(HeadParamsOffset::ChanPairs == SonarParamsOffset::ChanAdSpan);
static_assert(HeadParamsOffset::ChanLongs == SonarParamsOffset::ChanSlope);
static_assert(SelectChannelParamsSpan <= SonarParamsSize);
static_assert(HeadCommand::SubCommandOffset == ConMsgOffset::Payload);

void TSonarParamsRec::assign(const uint8_t* src, size_t n)
{
    b.fill(0);
    if (src)
        std::memcpy(b.data(), src, std::min<size_t>(n, b.size()));
}

void TSonarParamsRec::SetGains(const uint8_t* src)
{
    if (src)
        std::memcpy(b.data() + SonarGainsOffset, src, SonarGainsSize);
}

void InitHeadCommand(TConMsg& msg, HeadCommand::TSubCommand sub, uint16_t length, TNodes node)
{
    InitMsgHeader(msg, length, node);
    SetMsgType(msg, mtHeadCommand, node);
    msg.setU8(HeadCommand::SubCommandOffset, sub);
}

TConMsg MakeParamsCommand(const TSonarParamsRec& params, TNodes node)
{
    TConMsg m(HeadCommand::ParamsLength);
    InitHeadCommand(m, HeadCommand::Params, HeadCommand::ParamsLength, node);
    m.setBytes(HeadCommand::PayloadOffset, params.data(), SonarParamsSize);
    return m;
}

TConMsg MakeGainsCommand(const TSonarParamsRec& params, TNodes node)
{
    TConMsg m(HeadCommand::GainsLength);
    InitHeadCommand(m, HeadCommand::Gains, HeadCommand::GainsLength, node);
    m.setBytes(HeadCommand::PayloadOffset, params.Gains(), SonarGainsSize);
    return m;
}

namespace {

bool isHeadCommand(const TConMsgView& msg, HeadCommand::TSubCommand sub, size_t payload)
{
    return msg.valid() && msg.MsgType() == mtHeadCommand && msg.u8(HeadCommand::SubCommandOffset) == sub
        && msg.has(HeadCommand::PayloadOffset, payload);
}

} // namespace

bool ReadParamsCommand(const TConMsgView& msg, TSonarParamsRec& params)
{
    if (!isHeadCommand(msg, HeadCommand::Params, SonarParamsSize))
        return false;
    params.assign(msg.data() + HeadCommand::PayloadOffset, SonarParamsSize);
    return true;
}

bool ReadGainsCommand(const TConMsgView& msg, TSonarParamsRec& params)
{
    if (!isHeadCommand(msg, HeadCommand::Gains, SonarGainsSize))
        return false;
    params.SetGains(msg.data() + HeadCommand::PayloadOffset);
    return true;
}

void TCursorReport::toBytes(uint8_t* out) const
{
    LE::putF64(out, CursorRange);
    LE::putF64(out + 8, CursorBearing);
    LE::putF64(out + 16, BandLength);
    LE::putF64(out + 24, BandBearing);
}

TCursorReport TCursorReport::fromBytes(const uint8_t* in)
{
    TCursorReport r;
    r.CursorRange = LE::getF64(in);
    r.CursorBearing = LE::getF64(in + 8);
    r.BandLength = LE::getF64(in + 16);
    r.BandBearing = LE::getF64(in + 24);
    return r;
}
