#include "core/program_image.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcProgramImage, "velkor.program", QtInfoMsg)

namespace {
constexpr int ImageRecordSize = HeadRec::VersionSize;
constexpr uint32_t TypeMask = 0x0F00, TypeChangedBit = 0x1000;
} // namespace

uint16_t ByteSum16(const uint8_t* Data, size_t Size)
{
    uint16_t sum = 0;
    for (size_t i = 0; i < Size; ++i)
        sum = uint16_t(sum + Data[i]);
    return sum;
}

void SetImageType(uint32_t& Word, int Type)
{
    Word = (Word & ~TypeMask) | ((uint32_t(Type) & 0x0F) << 8) | TypeChangedBit;
}

int ImageTypeOf(uint32_t Word)
{
    return int((Word & TypeMask) >> 8);
}

// --- TProgramImage ---------------------------------------------------------------------------

int TProgramImage::RecordOffsetOf(int Kind, int Size)
{
    switch (Kind) {
    case 1: return Size - ImageRecordSize;
    case 2: return 5;
    case 3: return 144;
    default: return -1;
    }
}

int TProgramImage::MinSizeOf(int Kind)
{
    return Kind == 1 ? ImageRecordSize : RecordOffsetOf(Kind, 0) + ImageRecordSize;
}

bool TProgramImage::Load(const QString& FileName, int Kind)
{
    loaded = false;
    image.clear();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read %1: %2").arg(FileName, f.errorString());
        return false;
    }
    // One byte more than allowed tells an oversized file from a full one.
    const QByteArray bytes = f.read(MaxSize + 1);
    if (f.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read %1: %2").arg(FileName, f.errorString());
        return false;
    }
    return LoadBytes(bytes, Kind, FileName);
}

bool TProgramImage::LoadBytes(const QByteArray& Bytes, int Kind, const QString& Name)
{
    loaded = false;
    image.clear();
    kind = Kind;
    recordAt = RecordOffsetOf(Kind, int(Bytes.size()));
    if (Kind < 1 || Kind > 3) {
        error = QStringLiteral("%1: unknown image kind %2").arg(Name).arg(Kind);
        return false;
    }
    if (Bytes.isEmpty()) {
        error = QStringLiteral("%1 is empty").arg(Name);
        return false;
    }
    if (Bytes.size() > MaxSize) {
        error = QStringLiteral("%1 is larger than %2 bytes").arg(Name).arg(MaxSize);
        return false;
    }
    if (Bytes.size() < MinSizeOf(Kind)) {
        error = QStringLiteral("%1 is too short for its identity record (%2 bytes, at least %3)")
                    .arg(Name)
                    .arg(Bytes.size())
                    .arg(MinSizeOf(Kind));
        return false;
    }
    image = Bytes;
    if (Kind == 3) {
        // The record of a generic image carries the file size and no node; its checksum makes
        // the whole file sum to zero.
        TVersionInfo rec = Record();
        rec.Second = uint32_t(image.size());
        rec.Node = 0;
        writeRecord(rec);
        rec.Checksum = uint16_t(-ByteSum16(image));
        writeRecord(rec);
    }
    error.clear();
    loaded = true;
    Rewind();
    return true;
}

TVersionInfo TProgramImage::Record() const
{
    if (recordAt < 0 || recordAt + ImageRecordSize > Size())
        return {};
    return TVersionInfo::decode(reinterpret_cast<const uint8_t*>(image.constData()) + recordAt, ImageRecordSize);
}

void TProgramImage::writeRecord(const TVersionInfo& Rec)
{
    uint8_t b[ImageRecordSize];
    Rec.encode(b);
    std::copy_n(b, ImageRecordSize, image.begin() + recordAt);
}

void TProgramImage::Rewind()
{
    readPos = 0;
    endBlockGiven = false;
}

bool TProgramImage::GetBlock(TBlock& Block)
{
    Block.fill(0);
    if (!loaded)
        return false;
    const int remaining = Size() - readPos;
    if (remaining > 0) {
        const int n = std::min(remaining, BlockSize);
        std::copy_n(image.constData() + readPos, n, Block.begin());
        readPos += n;
        return true;
    }
    if (BlockCount() % 2 != 0 && !endBlockGiven) {
        endBlockGiven = true;
        return true;
    }
    return false;
}

void TProgramImage::PatchRecord(TVersionInfo& HeadRec, bool ZeroNode)
{
    if (!loaded)
        return;
    const TVersionInfo img = Record();
    uint8_t headBytes[ImageRecordSize], imgBytes[ImageRecordSize];
    HeadRec.encode(headBytes);
    img.encode(imgBytes);

    uint16_t c = img.Checksum;
    for (int i = 0; i < 4; ++i)
        c = uint16_t(c + headBytes[i] - imgBytes[i]);
    const int type = HeadRec.HeadType();
    if (type == 10 || type == 11 || type == 15) {
        // These heads keep the firmware number of the file.
        c = uint16_t(c + imgBytes[0] - headBytes[0]);
        HeadRec.Version = (HeadRec.Version & ~0xFFu) | imgBytes[0];
    }
    if (ZeroNode)
        HeadRec.Node = 0;
    else
        c = uint16_t(c + HeadRec.Node - img.Node);
    HeadRec.Checksum = c;
    HeadRec.Second = img.Second;
    writeRecord(HeadRec);
}

// --- Intel hex -------------------------------------------------------------------------------

namespace {

constexpr qint64 MaxHexImage = qint64(0xFFFF) * TProgramImage::BlockSize;   // 0xFFFF ends the image
constexpr int DefaultFillLength = 512;

struct HexData {
    qint64 address;
    QByteArray bytes;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The bytes of a record's hex digits (all after the colon); false on a non-hex digit.
bool hexBytes(const QByteArray& digits, std::vector<uint8_t>& out, int& badColumn)
{
    out.clear();
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        const int hi = hexDigit(digits[i]), lo = hexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) {
            badColumn = i + (hi < 0 ? 2 : 3);   // 1-based, counting the colon
            return false;
        }
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

} // namespace

bool LoadHexFile(const QString& FileName, QByteArray& Image, QString& Error)
{
    Image.clear();
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read %1: %2").arg(FileName, f.errorString());
        return false;
    }
    auto refuse = [&](int line, const QString& why) {
        Error = QStringLiteral("%1 line %2: %3").arg(FileName).arg(line).arg(why);
        return false;
    };

    std::vector<HexData> data;
    std::vector<uint8_t> rec;
    qint64 upper = 0, end = 0;
    int fill = DefaultFillLength;
    bool ended = false;
    int lineNo = 0;
    while (!ended && !f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        ++lineNo;
        if (!line.startsWith(':'))
            continue;
        const QByteArray digits = line.mid(1);
        if (digits.size() % 2 != 0 || digits.size() < 10)
            return refuse(lineNo, QStringLiteral("record too short or odd number of digits"));
        int column = 0;
        if (!hexBytes(digits, rec, column))
            return refuse(lineNo, QStringLiteral("non-hex digit at column %1").arg(column));
        const int count = rec[0];
        if (int(rec.size()) != count + 5)
            return refuse(lineNo, QStringLiteral("byte count %1 disagrees with %2 data bytes").arg(count).arg(int(rec.size()) - 5));
        uint8_t sum = 0;
        for (const uint8_t b : rec)
            sum = uint8_t(sum + b);
        if (sum != 0)
            return refuse(lineNo, QStringLiteral("bad checksum"));
        const qint64 address = (qint64(rec[1]) << 8 | rec[2]) + upper;
        const uint8_t type = rec[3];
        const uint8_t* payload = rec.data() + 4;
        switch (type) {
        case 0x00:
            end = std::max(end, address + count);
            if (end > MaxHexImage)
                return refuse(lineNo, QStringLiteral("data beyond %1 bytes").arg(MaxHexImage));
            if (count > 0)
                data.push_back({address, QByteArray(reinterpret_cast<const char*>(payload), count)});
            break;
        case 0x01:
            ended = true;
            break;
        case 0x04:
            if (count != 2)
                return refuse(lineNo, QStringLiteral("upper address record with %1 bytes").arg(count));
            upper = qint64(payload[0] << 8 | payload[1]) << 16;
            break;
        case 0xFF:
            if (count != 2)
                return refuse(lineNo, QStringLiteral("fill length record with %1 bytes").arg(count));
            fill = payload[0] << 8 | payload[1];
            if (fill == 0)
                return refuse(lineNo, QStringLiteral("fill length 0"));
            break;
        default:
            return refuse(lineNo, QStringLiteral("record type %1 not supported").arg(type, 2, 16, QLatin1Char('0')));
        }
    }
    if (f.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Cannot read %1: %2").arg(FileName, f.errorString());
        return false;
    }
    if (!ended)
        return refuse(lineNo, QStringLiteral("no end-of-file record"));

    const qint64 size = (end + fill - 1) / fill * fill;
    if (size > MaxHexImage)
        return refuse(lineNo, QStringLiteral("image of %1 bytes is larger than %2").arg(size).arg(MaxHexImage));
    Image = QByteArray(size, char(0xFF));
    for (const HexData& d : data)
        std::copy(d.bytes.begin(), d.bytes.end(), Image.begin() + d.address);
    qCDebug(lcProgramImage, "MaxAddr = %llx", static_cast<unsigned long long>(end));
    Error.clear();
    return true;
}
