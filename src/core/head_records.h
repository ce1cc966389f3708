#pragma once

// Payload records of the head protocol. Each is decoded from a message payload byte by byte into
// a zero-filled record: a payload shorter than the record leaves the missing bytes 0, and
// nothing is read past the message's Length.

#include "core/con_msg.h"

#include <array>
#include <cstdint>
#include <span>

namespace HeadRec {
// Bytes each handler reads from the payload.
constexpr int AliveSize = 8, VersionSize = 11, UserCfgSize = 250, AttSize = 18, DateTimeSize = 7,
              PrgReplySize = 3, FpgaVersionSize = 14, FpgaCalibrationSize = 66, ScanDataHdrSize = 9;
} // namespace HeadRec

// mtAlive. Byte 0 bits 0-6: messages the head still has queued; byte 7: state flags.
struct TAliveRec {
    static constexpr uint8_t MotoringFlag = 0x04, NeedsParamsFlag = 0x40, SentCfgFlag = 0x80;

    std::array<uint8_t, HeadRec::AliveSize> Bytes{};

    static TAliveRec decode(const TConMsgView& msg);
    int WillSend() const { return Bytes[0] & 0x7F; }
    // A scanning head's transducer bearing, steps of 1/6400 turn.
    uint16_t Bearing() const { return LE::get16(Bytes.data() + 5); }
    uint8_t Flags() const { return Bytes[7]; }
    bool Motoring() const { return Bytes[7] & MotoringFlag; }
    bool NeedsParams() const { return Bytes[7] & NeedsParamsFlag; }
    bool SentCfg() const { return Bytes[7] & SentCfgFlag; }
};

// mtVersionData; the same record lies inside firmware images.
struct TVersionInfo {
    uint32_t Version = 0;    // bits 0-7 firmware, 8-11 head type, 12 board type changed
    uint32_t Second = 0;
    uint16_t Checksum = 0;
    uint8_t Node = 0;

    static TVersionInfo decode(const uint8_t* p, size_t n);   // n bytes available at p
    static TVersionInfo decode(const TConMsgView& msg);
    void encode(uint8_t* p) const;                            // 11 bytes
    int HeadType() const { return int((Version >> 8) & 0x0F); }
    int FirmwareVersion() const { return int(Version & 0xFF); }
};

// mtBBUserData: the head's stored user configuration, kept whole.
struct TUserCfg {
    static constexpr int CfgLengthAt = 4, HeadTypeAt = 6, GenericSubtypeAt = 46;

    std::array<uint8_t, HeadRec::UserCfgSize> Bytes{};

    static TUserCfg decode(const TConMsgView& msg);
    uint16_t CfgLength() const { return LE::get16(Bytes.data() + CfgLengthAt); }   // 0 = type's default
    uint8_t HeadType() const { return Bytes[HeadTypeAt]; }
    uint8_t GenericSubtype() const { return Bytes[GenericSubtypeAt]; }
};

// mtAttitudeData.
struct TAttData {
    uint32_t MsOfDay = 0;
    std::array<uint8_t, 6> Other{};
    int32_t Roll1000 = 0;    // degrees x 1000
    int32_t Pitch1000 = 0;

    static TAttData decode(const TConMsgView& msg);
    static TAttData fromBytes(const uint8_t* p);   // reads AttSize bytes
    void toBytes(uint8_t* p) const;                // writes AttSize bytes
    friend bool operator==(const TAttData&, const TAttData&) = default;
};

// mtFpgaVersion: three words and a short; the block count and byte sum of the loaded image sit
// at bytes 5-6 and 7-8, the user code at 10-13, identity bytes at 0 and 9.
struct TFpgaVersionInfo {
    std::array<uint8_t, HeadRec::FpgaVersionSize> Bytes{};

    static TFpgaVersionInfo decode(const uint8_t* p, size_t n);
    static TFpgaVersionInfo decode(const TConMsgView& msg);
    uint32_t Word(int i) const { return LE::get32(Bytes.data() + 4 * i); }   // i = 0..2
    uint16_t Last() const { return LE::get16(Bytes.data() + 12); }
    uint16_t BlockCount() const { return LE::get16(Bytes.data() + 5); }
    uint16_t ByteSum() const { return LE::get16(Bytes.data() + 7); }
    uint32_t UserCode() const { return LE::get32(Bytes.data() + 10); }
};

// mtFpgaCalibrationData, kept whole.
struct TFpgaCalibrationData {
    std::array<uint8_t, HeadRec::FpgaCalibrationSize> Bytes{};
    static TFpgaCalibrationData decode(const TConMsgView& msg);
};

// mtPrgAck codes. PrgDone is never sent by a head: the console raises it when an operation ends.
enum TPrgAckCode : uint8_t { PrgNull, PrgErase, PrgBlk, PrgCopyBoot, PrgCopyUser, PrgDone, PrgEraseProgress, PrgError };

// mtPrgAck.
struct TPrgReplyRec {
    uint8_t Code = 0;
    uint16_t Value = 0;
    static TPrgReplyRec decode(const TConMsgView& msg);
};

// mtGenericData: data length at 15, kind at 17, data from 19. Data covers what the message
// really holds, never more than the length field says.
struct TGenericDataRec {
    uint16_t DataLength = 0;
    uint16_t Kind = 0;
    std::span<const uint8_t> Data;
    static TGenericDataRec decode(const TConMsgView& msg);
};

// mtScanData header: N' at 15, head type, two bytes, bearing, sample count.
struct THeadReplyScanDataHdrRec {
    uint16_t N = 0;
    uint8_t HeadType = 0;
    std::array<uint8_t, 2> Flags{};
    uint16_t Bearing = 0;
    uint16_t Samples = 0;
    static THeadReplyScanDataHdrRec decode(const TConMsgView& msg);
};

// Records whose layout belongs to the controllers that read them: the bytes as received.
using TAdcRep = std::span<const uint8_t>;            // mtAdcData payload
using TFpgaTestDataRec = std::span<const uint8_t>;   // joined mtFpgaTestData payload

// The payload of msg as bytes (empty for an invalid message).
std::span<const uint8_t> PayloadOf(const TConMsgView& msg);
