#pragma once

// RIFF WAVE files beside a log: the chunk reader and player used by replay, and the layout the
// recorder writes (46-byte header, then the samples):
//   0 "RIFF", 4 data size + 38, 8 "WAVE", 12 "fmt ", 16 18, 20 format (18 bytes),
//   38 "data", 42 data size, 46 samples.
// While recording both sizes hold 0xFFFFFFFF; the recorder patches them when it stops.

#include "log/audio_device.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace WaveFile {

constexpr int HeaderSize = 46;
constexpr uint32_t Unfinished = 0xFFFFFFFF;

// The recorder's header for DataSize bytes of samples.
std::array<uint8_t, HeaderSize> Header(const TWaveFormat& Format, uint32_t DataSize);

} // namespace WaveFile

struct TWaveChunk
{
    QByteArray Id;             // 4 characters as in the file
    uint32_t Size = 0;         // as the file states it
    QByteArray Data;           // what the file holds of it (less than Size when cut)
    bool Cut() const { return uint32_t(Data.size()) < Size; }
};

class TWaveFileProcessor
{
public:
    TWaveFileProcessor();
    ~TWaveFileProcessor();

    QString FileName() const { return fileName; }
    void SetFileName(const QString& Name);   // a new name reloads the chunks

    // The chunks of a RIFF WAVE file (the ids compared without regard to case), back to back
    // with the pad byte after an odd size; a chunk running past the end is cut there. A file
    // that is not RIFF WAVE loads nothing; neither is an error.
    void LoadChunks();
    void ClearChunks();
    int GetChunkCount() const { return int(chunks.size()); }
    const TWaveChunk* GetChunk(int Index) const;
    const TWaveChunk* FindChunk(const QByteArray& Id) const;   // first, without regard to case

    // The PCM format of FileName. False with the error text when the file cannot be opened,
    // is no RIFF WAVE with a "fmt " chunk, is short, or is not PCM.
    static bool ReadFormat(const QString& FileName, TWaveFormat& Format, QString* Error);

    bool OpenDevice(const TWaveFormat& Format, QString* Error);   // closes a previous one first
    bool Play(const QByteArray& Data, QString* Error);
    void Reset();
    void CloseDevice();

private:
    QString fileName;
    std::vector<TWaveChunk> chunks;
    std::unique_ptr<TAudioOutput> output;
};
