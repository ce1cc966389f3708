#pragma once

// AVI files of one video stream: motion JPEG ("MJPG", chunks "00dc") or bottom-up 24-bit
// bitmaps ("DIB ", chunks "00db"). The writer appends frames as they come and, past the size of
// one RIFF list, goes on in "AVIX" lists with the OpenDML indexes; a file whose writer died has
// no index, and the reader finds its frames by walking the "movi" lists. The reader takes the
// first video stream of a file with more ("01dc" when it follows a sound stream) and refuses a
// file with none. Payloads are bytes: coding pictures is the caller's.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Avi {

enum class TCodec { Mjpeg, Dib };

struct TFormat {
    uint32_t Width = 0;
    uint32_t Height = 0;
    TCodec Codec = TCodec::Mjpeg;
    uint32_t Fps = 25;
};

struct TFrame {
    uint64_t Offset = 0;   // of the payload, in the file
    uint32_t Size = 0;
};

struct TInfo {
    bool Valid = false;
    QString Error;          // why not valid
    TFormat Format;
    std::vector<TFrame> Frames;
    int Segments = 0;       // RIFF lists ("AVI " and each "AVIX")
    bool Indexed = false;   // the frames came from the file's indexes, not from walking it
    QByteArray Compression; // the stream's four-character code; "DIB " for uncompressed
};

// Everything is checked against Size: no frame lies beyond it.
TInfo Parse(const uint8_t* Data, size_t Size);

class TWriter
{
public:
    static constexpr uint64_t DefaultSegmentLimit = uint64_t(1) << 30;   // one RIFF list
    static constexpr int MaxSegments = 256;

    explicit TWriter(uint64_t SegmentLimit = DefaultSegmentLimit);
    ~TWriter();   // closes
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    bool Open(const QString& FileName, const TFormat& Format);
    // Each frame reaches the file before this returns, so a writer that dies leaves a readable file;
    // a frame that cannot be written whole (a full disk) is cut off again.
    bool AddFrame(const QByteArray& Payload);
    // The frame size, when it was not known at Open: only before the first frame.
    bool SetFrameSize(uint32_t Width, uint32_t Height);
    // Writes the indexes and the counts.
    bool Close();

    bool IsOpen() const { return file.isOpen(); }
    uint64_t FrameCount() const { return totalFrames; }
    QString Error() const { return error; }

private:
    struct TSegment {
        uint64_t Start = 0;      // of its "RIFF"
        uint64_t MoviAt = 0;     // of its "movi" list header
        std::vector<TFrame> Frames;   // payload offsets
        uint64_t IndexAt = 0;    // of its "ix00" chunk
        uint32_t IndexSize = 0;
    };
    bool startSegment();
    bool finishSegment(bool WithStdIndex);
    bool writeAt(uint64_t Pos, const QByteArray& Bytes);
    bool fail(const QString& Why);

    uint64_t limit;
    QFile file;
    TFormat format;
    std::vector<TSegment> segments;
    uint64_t totalFrames = 0;
    uint32_t maxFrame = 0;
    QString error;
};

// The number of frames of an AVI file; 0 when it is none or cannot be read.
int64_t GetFrameCount(const QString& FileName);

// An AVI file read for replay.
class TReader
{
public:
    bool Open(const QString& FileName);   // False (and Error) when it is no readable AVI
    void Close();
    const TInfo& Info() const { return info; }
    int64_t FrameCount() const { return int64_t(info.Frames.size()); }
    QByteArray Frame(int64_t Index) const;   // empty outside the file
    QString Error() const { return info.Error; }

private:
    QFile file;
    const uint8_t* map = nullptr;
    size_t size = 0;
    TInfo info;
};

} // namespace Avi
