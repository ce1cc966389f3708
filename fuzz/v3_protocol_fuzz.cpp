// The older heads' protocol both ways. Replies ("%" frames) are cut from the line and become
// node messages; console messages become the command blocks and "*" lines the head reads, which
// must decode back to the block.
//
// Input: one byte of options; with bit 0 the rest is the reply stream, else console messages.

#include "fuzz_support.h"
#include "links/v3_protocol.h"
#include "links/v4_frame.h"

namespace {

void replies(Fuzz::Input& in, int txf, int slope)
{
    TV4FrameCutter cutter('%', [] { return 0u; });
    cutter.Append(in.rest());
    QByteArrayView record;
    while (cutter.Next(record)) {
        V3::Reply r;
        if (!V3::ParseReply(record, r))
            continue;
        FUZZ_CHECK(r.Data.size() == record.size() - V3::ReplyHeadSize);
        const TConMsg m = V3::ReplyMessage(r, txf, slope);
        FUZZ_CHECK(m.Length() == 0 || m.view().valid());
    }
}

int hexValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The "*" line read back as the head reads it.
void checkLine(const QByteArray& block)
{
    const QByteArray line = V3::CommandLine(block);
    FUZZ_CHECK(line.size() == 2 * block.size() + 2 && line.front() == '*' && line.back() == '\n');
    for (qsizetype i = 0; i < block.size(); ++i) {
        const int hi = hexValue(line[1 + 2 * i]), lo = hexValue(line[2 + 2 * i]);
        FUZZ_CHECK(hi >= 0 && lo >= 0 && char(hi << 4 | lo) == block[i]);
    }
}

void commands(Fuzz::Input& in)
{
    QByteArray params(V3::ParamsRecordSize, '\0');
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView m(p, held);
        if (!m.valid())
            return;
        switch (m.MsgType()) {
        case mtAuxData: {
            // A text longer than the block holds is refused by the link, never cut.
            const int n = V3::AuxCommandSize(m);
            FUZZ_CHECK(n >= 3);
            if (n <= 3 + V3::AuxTextMax)
                checkLine(V3::HeadCommandBlock(m.Node(), V3::AuxBlock(m).left(n)));
            break;
        }
        case mtSendData:
            checkLine(V3::GetDataBlock(m.Node(), m.u8(ConMsgOffset::Payload)));
            break;
        case mtHeadCommand:
            switch (m.u8(ConMsgOffset::Payload)) {
            case 1:
            case 29:
                params = V3::ParamsRecord(m);
                FUZZ_CHECK(params.size() == V3::ParamsRecordSize);
                checkLine(V3::HeadCommandBlock(m.Node(), params.left(V3::ParamsCommandSize)));
                break;
            case 12:
                checkLine(V3::HeadCommandBlock(m.Node(), V3::GainBlock(m)));
                break;
            case 30:
                checkLine(V3::HeadCommandBlock(m.Node(), V3::GainFromChannelBlock(m, params)));
                break;
            default:
                checkLine(V3::CommandBlock(m.Node(), m.u8(ConMsgOffset::Payload)));
            }
            break;
        default:
            checkLine(V3::CommandBlock(m.Node(), m.MsgType()));
        }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const uint8_t opts = in.u8();
    if (opts & 1)
        replies(in, opts & 2 ? 0 : 585, opts & 4 ? -1 : 140);
    else
        commands(in);
    return 0;
}
