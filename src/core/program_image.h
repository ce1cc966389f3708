#pragma once

// TProgramImage: a node firmware image as it goes to the head's flash, in 128-byte blocks, with
// the 11-byte identity record (the TVersionInfo layout) at a place fixed by the image kind:
// kind 1 (bootstrap) in the last 11 bytes, kind 2 (program) at 5, kind 3 (generic, transponder
// and OEM sonar program) at 144. A file is read whole and checked before anything is sent.

#include "core/head_records.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

// The 16-bit sum of the bytes (the FPGA record's and the generic image's checksum).
uint16_t ByteSum16(const uint8_t* Data, size_t Size);
inline uint16_t ByteSum16(const QByteArray& Bytes)
{
    return ByteSum16(reinterpret_cast<const uint8_t*>(Bytes.constData()), size_t(Bytes.size()));
}

// Bits 8-11 of a version word: the head (board) type; bit 12 marks a changed board type.
void SetImageType(uint32_t& Word, int Type);
int ImageTypeOf(uint32_t Word);

class TProgramImage
{
public:
    static constexpr int MaxSize = 49152;
    static constexpr int BlockSize = 128;
    using TBlock = std::array<uint8_t, BlockSize>;

    TProgramImage() = default;
    TProgramImage(const QString& FileName, int Kind) { Load(FileName, Kind); }

    // Reads the file whole; false (with Error naming the file) when it is empty, larger than
    // MaxSize, unreadable, too short for its record or of an unknown kind.
    bool Load(const QString& FileName, int Kind);
    bool LoadBytes(const QByteArray& Bytes, int Kind, const QString& Name = QString());

    bool Loaded() const { return loaded; }
    const QString& Error() const { return error; }
    int Kind() const { return kind; }
    int Size() const { return int(image.size()); }
    int BlockCount() const { return (Size() + BlockSize - 1) / BlockSize; }
    const QByteArray& Bytes() const { return image; }
    int RecordOffset() const { return recordAt; }
    TVersionInfo Record() const;
    uint16_t Checksum() const { return Record().Checksum; }

    static int RecordOffsetOf(int Kind, int Size);   // -1 for an unknown kind
    static int MinSizeOf(int Kind);                  // smallest file that holds the record

    // Blocks in order from the start; a short last block is zero-filled, and an odd count is
    // followed by one all-zero block, so the head always gets an even number.
    void Rewind();
    bool GetBlock(TBlock& Block);

    // Fits the head's identity into the image: its version word (keeping the file's firmware
    // number for types 10, 11 and 15) and node (0 when ZeroNode), the image's second word, and
    // the checksum moved by what changed. HeadRec receives the patched record.
    void PatchRecord(TVersionInfo& HeadRec, bool ZeroNode);

private:
    void writeRecord(const TVersionInfo& Rec);

    QByteArray image;
    QString error;
    int kind = 0;
    int recordAt = -1;
    int readPos = 0;
    bool endBlockGiven = false;
    bool loaded = false;
};

// Reads an Intel-hex (or ".mcs") FPGA image into Image: bytes between records stay 0xFF and
// the end is rounded up to the fill length (record type FF, default 512). Refused, with Error
// naming the file and line: a record whose byte count disagrees with its digits, a non-hex
// digit, a bad checksum, a type other than 00, 01, 04 and FF, a fill length of 0, no end
// record, or an image of more than 65535 blocks of 128 bytes.
bool LoadHexFile(const QString& FileName, QByteArray& Image, QString& Error);
