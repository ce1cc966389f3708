/*
 * Answers the programming messages of a simulated head against an in-memory flash and four FPGA
 * stores. Handle keeps only programming messages, takes the sector, block or target each type
 * carries, lets a pending one-shot fault swallow or refuse the message, and otherwise dispatches:
 * sector erases fill with 0xFF, flash blocks go through writeBlock and FPGA blocks through
 * programFpga. The FPGA end block later summarises its store into that target's record. Read and
 * Write give tests byte access in block units without the erase rule.
 */
#include "sim/sim_head_flash.h"

#include "core/program_image.h"

#include <algorithm>

namespace {
// Payload offsets count from the end of the message header, so Payload + 1 is the second payload
// byte.
constexpr int Payload = ConMsgHeaderSize;
constexpr uint16_t FpgaEndBlock = 0xFFFF;
constexpr int FpgaEraseSteps = 3;
constexpr int ProgramFirstBlock = 384, ProgramEndBlock = 768;
} // namespace

// 8 sectors × 128 blocks × 128 bytes gives 131072 bytes, all erased at start.
TSimHeadFlash::TSimHeadFlash() : flash(size_t(Sectors) * BlocksPerSector * BlockSize, 0xFF) {}

bool TSimHeadFlash::IsProgramming(uint8_t MsgType)
{
    switch (MsgType) {
    case mtEraseSector:
    case mtProgBlock:
    case mtCopyBootBlk:
    case mtFpgaErase:
    case mtFpgaProgram:
    case mtFpgaProgramUserCode:
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> TSimHeadFlash::Read(int FirstBlock, int Count) const
{
    // Bytes past the end read as 0xFF: Read(1023, 256) starts at byte 130944 and returns 128
    // stored bytes then 128 of 0xFF.
    std::vector<uint8_t> out(size_t(std::max(0, Count)), 0xFF);
    const size_t from = size_t(std::max(0, FirstBlock)) * BlockSize;
    for (size_t i = 0; i < out.size() && from + i < flash.size(); ++i)
        out[i] = flash[from + i];
    return out;
}

void TSimHeadFlash::Write(int FirstBlock, const uint8_t* Data, int Count)
{
    const size_t from = size_t(std::max(0, FirstBlock)) * BlockSize;
    // Bytes past the end of flash are dropped.
    for (size_t i = 0; i < size_t(std::max(0, Count)) && from + i < flash.size(); ++i)
        flash[from + i] = Data[i];
}

std::vector<TPrgReplyRec> TSimHeadFlash::Handle(const TConMsgView& Msg)
{
    const uint8_t type = Msg.MsgType();
    if (!IsProgramming(type))
        return {};
    // Copy-boot messages keep AnyValue, so only a fault without a value matches them.
    int value = AnyValue;
    if (type == mtEraseSector || type == mtProgBlock)
        value = Msg.u16(Payload);
    else if (type == mtFpgaProgram)
        value = Msg.u16(Payload + 1);
    else if (type == mtFpgaErase || type == mtFpgaProgramUserCode)
        value = Msg.u8(Payload);
    // The fault is cleared before answering, so it fires once; a refusal reports AnyValue as 0.
    if (fault.msgType == type && (fault.value == AnyValue || fault.value == value)) {
        const bool refuse = fault.refuse;
        fault = {};
        if (!refuse)
            return {};
        return {{PrgError, uint16_t(value < 0 ? 0 : value)}};
    }

    switch (type) {
    case mtEraseSector: {
        if (value >= Sectors)
            return {{PrgError, uint16_t(value)}};
        const auto first = flash.begin() + ptrdiff_t(value) * BlocksPerSector * BlockSize;
        std::fill(first, first + BlocksPerSector * BlockSize, uint8_t(0xFF));
        return {{PrgErase, uint16_t(value)}};
    }
    case mtProgBlock:
        return writeBlock(Msg);
    case mtCopyBootBlk:
        return {{PrgCopyBoot, 0}};
    case mtFpgaErase: {
        // Only the low two bits choose the store, so target 5 means store 1.
        const uint8_t target = uint8_t(value) & 3;
        stores[target].clear();
        records[target] = {};
        std::vector<TPrgReplyRec> acks;
        for (int i = 1; i <= FpgaEraseSteps; ++i)
            acks.push_back({PrgEraseProgress, uint16_t(i)});
        acks.push_back({PrgErase, 0});
        return acks;
    }
    case mtFpgaProgram:
        return programFpga(Msg);
    case mtFpgaProgramUserCode: {
        TFpgaVersionInfo& r = records[uint8_t(value) & 3];
        // The user code goes little-endian into record bytes 10 to 13.
        LE::put32(r.Bytes.data() + 10, Msg.u32(Payload + 1));
        return {{PrgBlk, 0}};
    }
    default:
        return {};
    }
}

std::vector<TPrgReplyRec> TSimHeadFlash::writeBlock(const TConMsgView& Msg)
{
    const int block = Msg.u16(Payload);
    // The first two payload bytes are the block number: a 130-byte payload gives n = 128.
    const int n = std::min(BlockSize, Msg.PayloadSize() - 2);
    const size_t at = size_t(block) * BlockSize;
    if (n <= 0 || at + size_t(n) > flash.size())
        return {{PrgError, uint16_t(block)}};
    // Flash bits only clear: a block written where the flash is not erased is refused.
    if (!std::all_of(flash.begin() + ptrdiff_t(at), flash.begin() + ptrdiff_t(at) + n, [](uint8_t b) { return b == 0xFF; }))
        return {{PrgError, uint16_t(block)}};
    std::copy_n(Msg.data() + Payload + 2, n, flash.begin() + ptrdiff_t(at));
    // Blocks 384 to 767 are sectors 3 to 5.
    if (block >= ProgramFirstBlock && block < ProgramEndBlock)
        ++programWrites;
    return {{PrgBlk, uint16_t(block)}};
}

std::vector<TPrgReplyRec> TSimHeadFlash::programFpga(const TConMsgView& Msg)
{
    const uint8_t target = Msg.u8(Payload) & 3;
    const uint16_t block = Msg.u16(Payload + 1);
    std::vector<uint8_t>& store = stores[target];
    if (block == FpgaEndBlock) {
        // The count includes 0xFF padding blocks, which also enter the sum.
        LE::put16(records[target].Bytes.data() + 5, uint16_t(store.size() / BlockSize));
        LE::put16(records[target].Bytes.data() + 7, ByteSum16(store.data(), store.size()));
        return {};
    }
    if (Msg.PayloadSize() < 4 + BlockSize)
        return {{PrgError, block}};
    const uint8_t* data = Msg.data() + Payload + 4;
    uint8_t sum = 0;
    for (int i = 0; i < BlockSize; ++i)
        sum = uint8_t(sum + data[i]);
    if (sum != Msg.u8(Payload + 3))
        return {{PrgError, block}};
    const size_t at = size_t(block) * BlockSize;
    // Writing block 5 to an empty store grows it to 768 bytes, padding blocks 0 to 4 with 0xFF.
    if (store.size() < at + BlockSize)
        store.resize(at + BlockSize, 0xFF);
    std::copy_n(data, BlockSize, store.begin() + ptrdiff_t(at));
    return {{PrgBlk, block}};
}
