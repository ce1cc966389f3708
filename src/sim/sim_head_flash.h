#pragma once

// The flash memory and FPGA stores of a simulated head, and the answers a head gives to the
// programming messages. Flash is 128-byte blocks in sectors of 128 blocks (sector s holds
// blocks 128 s .. 128 s + 127); an erase fills a sector with 0xFF and a block may only be
// written where the flash is erased. The FPGA stores (1 flash, 2 FPGA, 3 daughter FPGA) take
// 128-byte blocks with an 8-bit sum; the end block (0xFFFF) puts the block count and 16-bit
// sum of what was stored into the target's FPGA record.
//
// Faults for tests, each for one message: refuse it (acknowledge code 7) or stay silent.

#include "core/con_msg.h"
#include "core/head_records.h"

#include <array>
#include <cstdint>
#include <vector>

class TSimHeadFlash
{
public:
    static constexpr int BlockSize = 128;
    static constexpr int BlocksPerSector = 128;
    static constexpr int Sectors = 8;
    static constexpr int AnyValue = -1;

    TSimHeadFlash();

    // The acknowledges (mtPrgAck payloads) a programming message earns, in order; empty for a
    // message that is not one, for the FPGA end block and for a silenced one.
    std::vector<TPrgReplyRec> Handle(const TConMsgView& Msg);
    static bool IsProgramming(uint8_t MsgType);

    // ---- test access
    const std::vector<uint8_t>& Bytes() const { return flash; }
    std::vector<uint8_t> Read(int FirstBlock, int Count) const;   // bytes
    void Write(int FirstBlock, const uint8_t* Data, int Count);   // bytes, erased or not
    const std::vector<uint8_t>& FpgaStore(uint8_t Target) const { return stores[Target & 3]; }
    TFpgaVersionInfo& FpgaRecord(uint8_t Target) { return records[Target & 3]; }
    const TFpgaVersionInfo& FpgaRecord(uint8_t Target) const { return records[Target & 3]; }
    int ProgramWrites() const { return programWrites; }   // blocks written from 384 to 767

    // One-shot faults on the next message of MsgType whose block, sector or target is Value
    // (AnyValue: whatever it is).
    void RefuseNext(uint8_t MsgType, int Value = AnyValue) { fault = {MsgType, Value, true}; }
    void SilenceNext(uint8_t MsgType, int Value = AnyValue) { fault = {MsgType, Value, false}; }
    bool FaultPending() const { return fault.msgType != mtNull; }

private:
    struct Fault {
        uint8_t msgType = mtNull;
        int value = AnyValue;
        bool refuse = false;
    };
    std::vector<TPrgReplyRec> writeBlock(const TConMsgView& Msg);
    std::vector<TPrgReplyRec> programFpga(const TConMsgView& Msg);

    std::vector<uint8_t> flash;
    std::array<std::vector<uint8_t>, 4> stores;
    std::array<TFpgaVersionInfo, 4> records;
    Fault fault;
    int programWrites = 0;
};
