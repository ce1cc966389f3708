#include "log/wave_file.h"

#include "core/byte_order.h"

#include <QFile>

#include <cstring>

namespace {

bool sameId(const QByteArray& a, const char* b)
{
    return a.size() == 4 && a.compare(QByteArrayView(b, 4), Qt::CaseInsensitive) == 0;
}

void fail(QString* Error, const QString& Text)
{
    if (Error)
        *Error = Text;
}

} // namespace

std::array<uint8_t, WaveFile::HeaderSize> WaveFile::Header(const TWaveFormat& Format, uint32_t DataSize)
{
    std::array<uint8_t, HeaderSize> h{};
    uint8_t* p = h.data();
    std::memcpy(p, "RIFF", 4);
    LE::put32(p + 4, DataSize == Unfinished ? Unfinished : DataSize + 38);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    LE::put32(p + 16, TWaveFormat::Size);
    Format.encode(p + 20);
    std::memcpy(p + 38, "data", 4);
    LE::put32(p + 42, DataSize);
    return h;
}

TWaveFileProcessor::TWaveFileProcessor() = default;

TWaveFileProcessor::~TWaveFileProcessor()
{
    CloseDevice();
}

void TWaveFileProcessor::SetFileName(const QString& Name)
{
    if (Name == fileName)
        return;
    ClearChunks();
    fileName = Name;
    LoadChunks();
}

void TWaveFileProcessor::LoadChunks()
{
    ClearChunks();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !sameId(head.left(4), "RIFF") || !sameId(head.mid(8, 4), "WAVE"))
        return;
    for (;;) {
        const QByteArray ch = f.read(8);
        if (ch.size() < 8)
            break;
        TWaveChunk c;
        c.Id = ch.left(4);
        c.Size = LE::get32(reinterpret_cast<const uint8_t*>(ch.constData()) + 4);
        const qint64 left = f.size() - f.pos();
        c.Data = f.read(std::min<qint64>(c.Size, left));
        chunks.push_back(std::move(c));
        if (chunks.back().Cut())
            break;
        if ((chunks.back().Size & 1) && !f.atEnd())
            f.read(1);
    }
}

void TWaveFileProcessor::ClearChunks()
{
    chunks.clear();
}

const TWaveChunk* TWaveFileProcessor::GetChunk(int Index) const
{
    return Index >= 0 && Index < GetChunkCount() ? &chunks[size_t(Index)] : nullptr;
}

const TWaveChunk* TWaveFileProcessor::FindChunk(const QByteArray& Id) const
{
    for (const TWaveChunk& c : chunks)
        if (c.Id.compare(Id, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TWaveFileProcessor::ReadFormat(const QString& FileName, TWaveFormat& Format, QString* Error)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(Error, QStringLiteral("Unable to open file ") + FileName);
        return false;
    }
    const QString invalid = FileName + QStringLiteral(" is not a valid wave file");
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !sameId(head.left(4), "RIFF") || !sameId(head.mid(8, 4), "WAVE")) {
        fail(Error, invalid);
        return false;
    }
    for (;;) {
        const QByteArray ch = f.read(8);
        if (ch.size() < 8) {
            fail(Error, invalid);
            return false;
        }
        const uint32_t size = LE::get32(reinterpret_cast<const uint8_t*>(ch.constData()) + 4);
        if (!sameId(ch.left(4), "fmt ")) {
            if (!f.seek(f.pos() + qint64(size) + (size & 1))) {
                fail(Error, invalid);
                return false;
            }
            continue;
        }
        // The PCM fields are the first 16 bytes; the extra size may be missing.
        const QByteArray fmt = f.read(std::min<qint64>(size, TWaveFormat::Size));
        if (size < 16 || fmt.size() < std::min<qint64>(size, TWaveFormat::Size)) {
            fail(Error, QStringLiteral("Error reading wave data"));
            return false;
        }
        Format = TWaveFormat::decode(reinterpret_cast<const uint8_t*>(fmt.constData()), int(fmt.size()));
        if (Format.FormatTag != TWaveFormat::PcmTag) {
            fail(Error, QStringLiteral("Invalid wave file format"));
            return false;
        }
        return true;
    }
}

bool TWaveFileProcessor::OpenDevice(const TWaveFormat& Format, QString* Error)
{
    CloseDevice();
    output = TAudioDevices::Current().CreateOutput();
    if (!output || !output->Open(Format, Error)) {
        output.reset();
        return false;
    }
    return true;
}

bool TWaveFileProcessor::Play(const QByteArray& Data, QString* Error)
{
    if (!output || !output->IsOpen()) {
        fail(Error, QStringLiteral("Failed to write to device"));
        return false;
    }
    return output->Play(Data, Error);
}

void TWaveFileProcessor::Reset()
{
    if (output)
        output->Reset();
}

void TWaveFileProcessor::CloseDevice()
{
    if (output) {
        output->Reset();
        output->Close();
        output.reset();
    }
}
