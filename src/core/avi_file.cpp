/*
 * Reads and writes AVI files of one video stream. Parse walks the RIFF lists of a byte range. It
 * takes the format from the first video stream of the header list, and it takes frame offsets from
 * the idx1 index or, failing that, by walking each movi list. TReader maps a file and hands Parse
 * the mapped bytes, so frames are copied straight out of the map. TWriter writes a fixed-size
 * header at Open, appends each frame as a chunk and keeps its offset per RIFF list. Close then
 * patches sizes, counts and, past one list, the OpenDML indexes into reserved space. Calls run
 * Open, then SetFrameSize if needed before any frame, then AddFrame, then Close.
 */
#include "core/avi_file.h"

#include "core/byte_order.h"

#include <algorithm>
#include <cstring>

namespace Avi {

namespace {

// The header lists have a fixed layout, so the counts can be patched in place and the OpenDML
// headers can take the place of the reserved "JUNK" chunks when a file outgrows one RIFF list.
constexpr uint32_t AvihSize = 56, StrhSize = 56, StrfSize = 40, DmlhSize = 248;
// The super index has one 16-byte entry per RIFF list, so it holds at most MaxSegments of them: 24
// + 16 × 256 = 4120 bytes.
constexpr uint32_t IndxSize = 24 + 16 * TWriter::MaxSegments;
constexpr uint32_t OdmlListSize = 4 + 8 + DmlhSize;
// Byte offsets in the header as Open writes it: avih at 24, strl at 88, strh at 100, strf at 164,
// the first JUNK at 212, the second at 4340, and the first movi list at 4608. Open checks the last
// against what it wrote.
constexpr uint64_t AvihAt = 24, StrlAt = AvihAt + 8 + AvihSize, StrhAt = StrlAt + 12,
                   StrfAt = StrhAt + 8 + StrhSize, IndxAt = StrfAt + 8 + StrfSize, OdmlAt = IndxAt + 8 + IndxSize,
                   FirstMoviAt = OdmlAt + 8 + OdmlListSize;
// The key-frame flag of an idx1 entry and the avih flag saying the file has an index happen to
// share one value in the AVI format.
constexpr uint32_t IndexFlagKeyFrame = 0x10, AvihHasIndex = 0x10;

// Appends exactly four bytes of id, so id must hold at least four characters.
void aviFourCC(QByteArray& b, const char* id)
{
    b.append(id, 4);
}
// The id, then the size as 32-bit little-endian: the 8-byte header that every size and offset
// below counts past.
void aviChunkHeader(QByteArray& b, const char* id, uint32_t size)
{
    aviFourCC(b, id);
    LE::append32(b, size);
}

// The writer always puts its video in stream 0.
const char* frameChunkId(TCodec c)
{
    return c == TCodec::Dib ? "00db" : "00dc";
}

bool isId(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// --- reading --------------------------------------------------------------------------------

struct TAviScan {
    // The readers below bound each read by n, or by an end that lies within it.
    const uint8_t* p;
    uint64_t n;
};

// The chunk codes of one stream's pictures: its number in two decimal digits, then "dc"
// (compressed) or "db" (uncompressed). Our own files carry the video as stream 0; other tools may
// put it behind a sound stream.
struct TVideoIds {
    char dc[4] = {'0', '0', 'd', 'c'};
    char db[4] = {'0', '0', 'd', 'b'};

    // Two decimal digits of Stream: stream 1 gives "01dc" and "01db". MaxStreams keeps numbers
    // above 99 out.
    void setStream(int Stream)
    {
        dc[0] = db[0] = char('0' + Stream / 10);
        dc[1] = db[1] = char('0' + Stream % 10);
    }
    bool isFrame(const uint8_t* p) const { return std::memcmp(p, dc, 4) == 0 || std::memcmp(p, db, 4) == 0; }
};

// Chunk codes have room for streams 00 to 99.
constexpr int MaxStreams = 100;

// The end of a chunk or list whose size field says Size: never past Limit (a file cut short,
// or a writer that died before the sizes were patched, with 0 in them).
uint64_t aviEnd(uint64_t DataAt, uint32_t Size, uint64_t Limit)
{
    // A size of 0 means the list was never patched, so it runs to Limit. Example: DataAt 100, Size
    // 50, Limit 120 gives 120, not 150.
    if (Size == 0)
        return Limit;
    return std::min<uint64_t>(DataAt + Size, Limit);
}

// Reads one strl list. Its strh says whether the stream is video and gives its rate and scale, and
// a later strf of a video stream fills info.Format. Only the first video stream does so, since
// haveFormat stays set afterwards. ids then carries that stream's number for the frame walk and
// the index.
void parseStrl(const TAviScan& s, uint64_t at, uint64_t end, int stream, TInfo& info, bool& haveFormat,
               TVideoIds& ids)
{
    bool video = false;
    uint32_t scale = 0, rate = 0;
    while (at + 8 <= end) {
        const uint32_t size = LE::get32(s.p + at + 4);
        const uint64_t data = at + 8;
        const uint64_t stop = std::min<uint64_t>(data + size, end);
        // strh needs 32 bytes: the stream type at 0, scale at 20 and rate at 24.
        if (isId(s.p + at, "strh") && stop - data >= 32) {
            video = isId(s.p + data, "vids");
            scale = LE::get32(s.p + data + 20);
            rate = LE::get32(s.p + data + 24);
        } else if (isId(s.p + at, "strf") && stop - data >= 20 && video && !haveFormat) {
            // The strf of a video stream is a bitmap header: width at 4, height at 8, compression
            // at 16. It counts only after a strh in the same list has said "vids".
            const int32_t w = LE::getI32(s.p + data + 4);
            const int32_t h = LE::getI32(s.p + data + 8);
            const uint32_t compression = LE::get32(s.p + data + 16);
            // A negative height marks top-down rows; the magnitude is taken in 64 bits so the most
            // negative 32-bit value does not overflow.
            info.Format.Width = uint32_t(w < 0 ? -int64_t(w) : w);
            info.Format.Height = uint32_t(h < 0 ? -int64_t(h) : h);
            // Any compression code other than 0 is treated as motion JPEG, while Compression keeps
            // the code as found.
            info.Format.Codec = compression == 0 ? TCodec::Dib : TCodec::Mjpeg;
            info.Compression = compression == 0 ? QByteArray("DIB ")
                                                : QByteArray(reinterpret_cast<const char*>(s.p + data + 16), 4);
            // Whole frames a second: rate 30000 over scale 1001 gives 29; a scale of 0 gives 0.
            info.Format.Fps = scale != 0 ? uint32_t(rate / scale) : 0;
            ids.setStream(stream);
            haveFormat = true;
        }
        // Chunks start on even offsets, so an odd size is followed by one pad byte.
        at = data + size + (size & 1);
    }
}

// The frames of a "movi" list, in order.
void walkMovi(const TAviScan& s, uint64_t at, uint64_t end, const TVideoIds& ids, std::vector<TFrame>& frames)
{
    while (at + 8 <= end) {
        const uint32_t size = LE::get32(s.p + at + 4);
        const uint64_t data = at + 8;
        // A "rec " list is entered rather than skipped: the walk steps past its header and goes on
        // with its chunks in the same loop, still bounded by the movi list's end.
        if (isId(s.p + at, "LIST") && size >= 4 && data + 4 <= end && isId(s.p + data, "rec ")) {
            at = data + 4;   // a grouping list: its chunks follow
            continue;
        }
        if (data + size > end)
            break;   // cut short: what follows is not whole
        // Only chunks of the chosen video stream count. Empty frames are left out, as readIdx1
        // also leaves them out, so the two counts can match.
        if (ids.isFrame(s.p + at) && size > 0)
            frames.push_back({data, size});
        at = data + size + (size & 1);
    }
}

// idx1: entries relative to the "movi" fourcc (or, in some files, absolute). Every entry must
// name a frame chunk of the file, else the index is not used.
bool readIdx1(const TAviScan& s, uint64_t at, uint64_t end, uint64_t moviFourCC, const TVideoIds& ids,
              std::vector<TFrame>& frames)
{
    // Built apart from frames, which stays untouched when the index is refused.
    std::vector<TFrame> out;
    for (uint64_t e = at; e + 16 <= end; e += 16) {
        const uint8_t* q = s.p + e;
        if (!ids.isFrame(q))
            continue;   // other streams' entries
        // An entry is the chunk id, flags, offset and size, four bytes each.
        const uint32_t off = LE::get32(q + 8), size = LE::get32(q + 12);
        bool found = false;
        // The offset is tried first from the movi fourcc, then from the start of the file. A
        // candidate counts only if its chunk fits in the file and its header repeats the entry's
        // id and size. Example: the writer's first frame follows the movi fourcc at 4616 by 4
        // bytes, so its entry holds 4 and its chunk lies at 4620.
        for (uint64_t base : {moviFourCC, uint64_t(0)}) {
            const uint64_t chunk = base + off;
            if (chunk + 8 + uint64_t(size) <= s.n && isId(s.p + chunk, reinterpret_cast<const char*>(q))
                && LE::get32(s.p + chunk + 4) == size) {
                if (size > 0)
                    out.push_back({chunk + 8, size});
                found = true;
                break;
            }
        }
        // One entry that matches no chunk throws out the whole index, and the walk's frames are
        // used instead.
        if (!found)
            return false;
    }
    frames = std::move(out);
    return true;
}

} // namespace

TInfo Parse(const uint8_t* Data, size_t Size)
{
    TInfo info;
    const TAviScan s{Data, Size};
    if (Size < 12 || !isId(Data, "RIFF") || !isId(Data + 8, "AVI ")) {
        info.Error = QStringLiteral("not an AVI file");
        return info;
    }
    bool haveFormat = false;
    TVideoIds ids;
    uint64_t pos = 0;
    // Each pass reads one RIFF list: the first must be "AVI " and each later one "AVIX". Anything
    // else after them ends the scan.
    while (pos + 12 <= s.n && isId(s.p + pos, "RIFF") && isId(s.p + pos + 8, info.Segments == 0 ? "AVI " : "AVIX")) {
        const uint64_t end = aviEnd(pos + 8, LE::get32(s.p + pos + 4), s.n);
        std::vector<TFrame> walked, indexed;
        bool haveIndex = false;
        uint64_t moviFourCC = 0;
        uint64_t at = pos + 12;
        while (at + 8 <= end) {
            const uint32_t size = LE::get32(s.p + at + 4);
            const uint64_t data = at + 8;
            const uint64_t stop = aviEnd(data, size, end);
            if (isId(s.p + at, "LIST") && stop - data >= 4) {
                // The header list is read only in the first RIFF list, so ids is set before any
                // movi list of the file is walked.
                if (isId(s.p + data, "hdrl") && info.Segments == 0) {
                    // Streams are numbered by the order of their "strl" lists.
                    int stream = 0;
                    // Chunks of hdrl other than strl lists are stepped over. At most 100 streams
                    // are numbered, so the ids stay two digits.
                    for (uint64_t c = data + 4; c + 8 <= stop && stream < MaxStreams;) {
                        const uint32_t csize = LE::get32(s.p + c + 4);
                        if (isId(s.p + c, "LIST") && csize >= 4 && c + 12 <= stop && isId(s.p + c + 8, "strl"))
                            parseStrl(s, c + 12, std::min<uint64_t>(c + 8 + csize, stop), stream++, info, haveFormat,
                                      ids);
                        c += 8 + uint64_t(csize) + (csize & 1);
                    }
                } else if (isId(s.p + data, "movi")) {
                    // The position of the "movi" fourcc, which idx1 offsets count from. While it
                    // is 0 no movi list has been seen, and an idx1 is not read.
                    moviFourCC = data;
                    walkMovi(s, data + 4, stop, ids, walked);
                }
            } else if (isId(s.p + at, "idx1") && moviFourCC != 0) {
                // idx1 follows the movi list it indexes, so walked is already complete when the
                // two are compared below.
                haveIndex = readIdx1(s, data, stop, moviFourCC, ids, indexed);
            }
            // Stepping only 8 bytes past an unpatched list header would read the list's own
            // contents as top-level chunks.
            if (size == 0 && isId(s.p + at, "LIST"))
                break;   // an unpatched list runs to the end
            at = data + size + (size & 1);
        }
        // An index that names fewer frames than the list holds is stale: the walk wins.
        const bool useIndex = haveIndex && indexed.size() == walked.size();
        // Indexed reflects the first RIFF list only; later lists still use their own index when it
        // matches their walk.
        info.Indexed = info.Segments == 0 ? useIndex : info.Indexed;
        const std::vector<TFrame>& frames = useIndex ? indexed : walked;
        info.Frames.insert(info.Frames.end(), frames.begin(), frames.end());
        ++info.Segments;
        // The next RIFF list starts after a pad byte when this one's size is odd.
        pos = end + ((end - pos) & 1);
    }
    // A file without a video format yields no frames, even if movi lists held chunks named for
    // stream 0.
    if (!haveFormat) {
        info.Error = QStringLiteral("no video stream");
        info.Frames.clear();
        return info;
    }
    // Valid even with no frames, as a writer that stopped before its first frame leaves.
    info.Valid = true;
    return info;
}

// --- writing --------------------------------------------------------------------------------

TWriter::TWriter(uint64_t SegmentLimit) : limit(std::max<uint64_t>(SegmentLimit, FirstMoviAt + 4096)) {}

TWriter::~TWriter()
{
    Close();
}

// Keeps the reason and returns false, so callers can write return fail(...) or ok || fail(...).
bool TWriter::fail(const QString& Why)
{
    error = Why;
    return false;
}

// Writes at an earlier offset and returns to where the file was, so frames keep being appended at
// its end. All patches of sizes and counts go through here.
bool TWriter::writeAt(uint64_t Pos, const QByteArray& Bytes)
{
    const qint64 back = file.pos();
    const bool ok = file.seek(qint64(Pos)) && file.write(Bytes) == Bytes.size() && file.seek(back);
    return ok || fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

bool TWriter::Open(const QString& FileName, const TFormat& Format)
{
    // A writer still open on another file is finished first.
    Close();
    error.clear();
    format = Format;
    segments.clear();
    totalFrames = 0;
    maxFrame = 0;
    // A rate of 0 is replaced, since avih stores 1000000 / Fps microseconds a frame.
    if (format.Fps == 0)
        format.Fps = 25;
    file.setFileName(FileName);
    // Unbuffered: a frame the disk refuses leaves nothing queued that a later write would carry.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(QStringLiteral("%1: %2").arg(FileName, file.errorString()));

    const bool dib = format.Codec == TCodec::Dib;
    // Rows of 24-bit pixels padded to four bytes: width 101 needs 303 bytes, stored as 304 a row.
    const uint32_t dibSize = ((format.Width * 3 + 3) & ~3u) * format.Height;
    QByteArray h;
    aviChunkHeader(h, "RIFF", 0);
    aviFourCC(h, "AVI ");
    // hdrl's data runs from offset 20 to the first movi list at 4608, so its size is 4588.
    aviChunkHeader(h, "LIST", uint32_t(FirstMoviAt - 20));
    aviFourCC(h, "hdrl");
    aviChunkHeader(h, "avih", AvihSize);
    LE::append32(h, 1000000 / format.Fps);   // microseconds a frame
    LE::append32(h, 0);                      // max bytes a second
    LE::append32(h, 0);                      // padding granularity
    LE::append32(h, AvihHasIndex);
    LE::append32(h, 0);                      // frames (of the first list), at the end
    LE::append32(h, 0);                      // initial frames
    LE::append32(h, 1);                      // streams
    LE::append32(h, 0);                      // suggested buffer, at the end
    LE::append32(h, format.Width);
    LE::append32(h, format.Height);
    h.append(16, '\0');
    // strl holds strh, strf and the first JUNK, while the second JUNK lies after it, still inside
    // hdrl: 4340 − 88 − 8 = 4244.
    aviChunkHeader(h, "LIST", uint32_t(OdmlAt - StrlAt - 8));
    aviFourCC(h, "strl");
    aviChunkHeader(h, "strh", StrhSize);
    aviFourCC(h, "vids");
    aviFourCC(h, dib ? "DIB " : "MJPG");
    LE::append32(h, 0);   // flags
    LE::append16(h, 0);   // priority
    LE::append16(h, 0);   // language
    LE::append32(h, 0);   // initial frames
    LE::append32(h, 1);   // scale
    LE::append32(h, format.Fps);
    LE::append32(h, 0);   // start
    LE::append32(h, 0);   // length, at the end
    LE::append32(h, 0);   // suggested buffer, at the end
    LE::append32(h, 0xFFFFFFFF);   // quality: default
    LE::append32(h, 0);   // sample size: frames vary
    LE::append16(h, 0);
    LE::append16(h, 0);
    // The frame rectangle keeps its right and bottom edges in 16 bits each, at offset 52 of strh's
    // data, where SetFrameSize patches them.
    LE::append16(h, uint16_t(format.Width));
    LE::append16(h, uint16_t(format.Height));
    aviChunkHeader(h, "strf", StrfSize);
    LE::append32(h, StrfSize);
    LE::append32(h, format.Width);
    LE::append32(h, format.Height);   // positive: bottom-up rows
    LE::append16(h, 1);
    LE::append16(h, 24);
    if (dib)
        LE::append32(h, 0);
    else
        aviFourCC(h, "MJPG");
    // The image size for a bitmap; for motion JPEG the size of the raw 24-bit picture.
    LE::append32(h, dib ? dibSize : format.Width * format.Height * 3);
    h.append(16, '\0');   // resolution and colour counts
    // Room for the OpenDML headers, used only when the file outgrows one RIFF list.
    aviChunkHeader(h, "JUNK", IndxSize);
    h.append(int(IndxSize), '\0');
    aviChunkHeader(h, "JUNK", OdmlListSize);
    h.append(int(OdmlListSize), '\0');
    // Any change to the fields above that moved the fixed offsets would make the later patches
    // land in the wrong place; this stops the file instead.
    if (uint64_t(h.size()) != FirstMoviAt)
        return fail(QStringLiteral("internal header size"));
    if (file.write(h) != h.size())
        return fail(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
    return startSegment();
}

// Opens a new movi list at the end of the file. The first shares the RIFF list that begins at 0;
// later ones first open an "AVIX" RIFF list. Both sizes are written as 0 until finishSegment
// patches them, and a reader takes 0 as running to the end of the file.
bool TWriter::startSegment()
{
    TSegment seg;
    seg.Start = segments.empty() ? 0 : uint64_t(file.pos());   // the first list holds the headers
    QByteArray h;
    if (!segments.empty()) {
        // The super index in the header has room for MaxSegments entries, so no further list could
        // be indexed.
        if (int(segments.size()) >= MaxSegments)
            return fail(QStringLiteral("%1: larger than %2 RIFF lists").arg(file.fileName()).arg(MaxSegments));
        aviChunkHeader(h, "RIFF", 0);
        aviFourCC(h, "AVIX");
    }
    // MoviAt is the LIST header, after any RIFF header built just above.
    seg.MoviAt = uint64_t(file.pos()) + uint64_t(h.size());
    aviChunkHeader(h, "LIST", 0);
    aviFourCC(h, "movi");
    if (file.write(h) != h.size())
        return fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    segments.push_back(seg);
    return file.flush() || fail(file.errorString());
}

// Rolls over to a new RIFF list when the current one would pass the limit. It then writes the
// frame as one chunk padded to even length and records the payload offset in the current list.
bool TWriter::AddFrame(const QByteArray& Payload)
{
    if (!file.isOpen())
        return fail(QStringLiteral("no file open"));
    const uint64_t padded = uint64_t(Payload.size()) + (Payload.size() & 1);
    const uint64_t frames = segments.back().Frames.size() + 1;
    // Room for the frame and both indexes of the list at their largest.
    const uint64_t projected = uint64_t(file.pos()) - segments.back().Start + 8 + padded + 16 * frames + 32 + 8 * frames;
    // A list with no frames takes the frame whatever its size, so a frame larger than the limit
    // does not open empty lists without end.
    if (projected > limit && !segments.back().Frames.empty()) {
        if (!finishSegment(true) || !startSegment())
            return false;
    }
    QByteArray chunk;
    chunk.reserve(int(8 + padded));
    aviChunkHeader(chunk, frameChunkId(format.Codec), uint32_t(Payload.size()));
    chunk.append(Payload);
    if (Payload.size() & 1)
        chunk.append('\0');
    const uint64_t at = uint64_t(file.pos()) + 8;
    if (file.write(chunk) != chunk.size() || !file.flush()) {
        const QString why = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        // The partial chunk is cut off and the position set back, so the next frame takes its
        // place and the file still parses.
        file.resize(qint64(at - 8));
        file.seek(qint64(at - 8));
        return fail(why);
    }
    segments.back().Frames.push_back({at, uint32_t(Payload.size())});
    ++totalFrames;
    // The largest payload sets the suggested buffer that Close writes.
    maxFrame = std::max(maxFrame, uint32_t(Payload.size()));
    return true;
}

// Patches the size fields Open wrote, counted from each chunk's data: avih width and height at 32,
// strh's frame rectangle at 52, strf width and height at 4 and its image size at 20.
bool TWriter::SetFrameSize(uint32_t Width, uint32_t Height)
{
    if (!file.isOpen() || totalFrames > 0)
        return fail(QStringLiteral("the frame size is set before the first frame"));
    format.Width = Width;
    format.Height = Height;
    QByteArray size;
    LE::append32(size, Width);
    LE::append32(size, Height);
    QByteArray rect;
    LE::append16(rect, uint16_t(Width));
    LE::append16(rect, uint16_t(Height));
    QByteArray image;
    LE::append32(image, format.Codec == TCodec::Dib ? ((Width * 3 + 3) & ~3u) * Height : Width * Height * 3);
    return writeAt(AvihAt + 8 + 32, size) && writeAt(StrhAt + 8 + 52, rect) && writeAt(StrfAt + 8 + 4, size)
        && writeAt(StrfAt + 8 + 20, image);
}

// Ends the current list: its standard index (OpenDML files), the legacy index after the first
// list's "movi", and the list sizes.
bool TWriter::finishSegment(bool WithStdIndex)
{
    // The ix00 is written inside the movi list, so the movi size below includes it. idx1 follows
    // the list and goes only into the first RIFF list.
    TSegment& seg = segments.back();
    const bool first = segments.size() == 1;
    if (WithStdIndex) {
        QByteArray ix;
        // After a 24-byte header with the list's start as base, each frame takes its offset from
        // that base and its size.
        aviChunkHeader(ix, "ix00", uint32_t(24 + 8 * seg.Frames.size()));
        LE::append16(ix, 2);        // longs an entry
        ix.append('\0');        // subtype
        ix.append('\1');        // an index of chunks
        LE::append32(ix, uint32_t(seg.Frames.size()));
        aviFourCC(ix, frameChunkId(format.Codec));
        LE::append64(ix, seg.Start);
        LE::append32(ix, 0);
        for (const TFrame& f : seg.Frames) {
            LE::append32(ix, uint32_t(f.Offset - seg.Start));
            LE::append32(ix, f.Size);   // every frame a key frame
        }
        seg.IndexAt = uint64_t(file.pos());
        seg.IndexSize = uint32_t(ix.size());
        if (file.write(ix) != ix.size())
            return fail(file.errorString());
    }
    const uint64_t moviEnd = uint64_t(file.pos());
    if (first) {
        QByteArray idx;
        aviChunkHeader(idx, "idx1", uint32_t(16 * seg.Frames.size()));
        for (const TFrame& f : seg.Frames) {
            aviFourCC(idx, frameChunkId(format.Codec));
            LE::append32(idx, IndexFlagKeyFrame);
            // Offsets from the movi fourcc to the chunk header, which readIdx1 tries first.
            LE::append32(idx, uint32_t(f.Offset - 8 - (seg.MoviAt + 8)));
            LE::append32(idx, f.Size);
        }
        if (file.write(idx) != idx.size())
            return fail(file.errorString());
    }
    const uint64_t end = uint64_t(file.pos());
    QByteArray v;
    // Example: a first list with no frames and no ix00 has its movi LIST at 4608 and ends at 4620,
    // a size of 4. After the empty idx1 the file ends at 4628, so the RIFF size is 4620.
    LE::append32(v, uint32_t(moviEnd - seg.MoviAt - 8));
    if (!writeAt(seg.MoviAt + 4, v))
        return false;
    v.clear();
    LE::append32(v, uint32_t(end - seg.Start - 8));
    return writeAt(seg.Start + 4, v) && (file.flush() || fail(file.errorString()));
}

// Closing a writer that is not open reports whether no error was recorded: true after an earlier
// successful Close, false after a failed Open.
bool TWriter::Close()
{
    if (!file.isOpen())
        return error.isEmpty();
    if (segments.empty()) {   // the header could not be written
        file.close();
        return false;
    }
    // Lists before the last got their ix00 when AddFrame rolled over; the last gets one only when
    // the file spans more than one list.
    const bool odml = segments.size() > 1;
    bool ok = finishSegment(odml);
    QByteArray v;
    if (ok) {
        // avih counts the frames of the first RIFF list only, while strh's length and dmlh count
        // all frames.
        LE::append32(v, uint32_t(segments.front().Frames.size()));
        ok = writeAt(AvihAt + 8 + 16, v);
    }
    v.clear();
    // The suggested buffer is the largest payload plus its 8-byte chunk header.
    LE::append32(v, maxFrame + 8);
    ok = ok && writeAt(AvihAt + 8 + 28, v) && writeAt(StrhAt + 8 + 36, v);
    v.clear();
    LE::append32(v, uint32_t(totalFrames));
    ok = ok && writeAt(StrhAt + 8 + 32, v);
    // The super index and the odml list overwrite the two JUNK chunks Open reserved, each filled
    // to the same size so the offsets after them still hold. A file of one list keeps its JUNK.
    if (ok && odml) {
        QByteArray indx;
        aviChunkHeader(indx, "indx", IndxSize);
        LE::append16(indx, 4);      // longs an entry
        indx.append('\0');      // subtype
        indx.append('\0');      // an index of indexes
        LE::append32(indx, uint32_t(segments.size()));
        aviFourCC(indx, frameChunkId(format.Codec));
        indx.append(12, '\0');
        for (const TSegment& s : segments) {
            LE::append64(indx, s.IndexAt);
            LE::append32(indx, s.IndexSize);
            LE::append32(indx, uint32_t(s.Frames.size()));
        }
        // Pads to the reserved 8 + 4120 bytes whatever the number of lists.
        indx.append(int(8 + IndxSize) - indx.size(), '\0');
        QByteArray odmlList;
        aviChunkHeader(odmlList, "LIST", OdmlListSize);
        aviFourCC(odmlList, "odml");
        aviChunkHeader(odmlList, "dmlh", DmlhSize);
        LE::append32(odmlList, uint32_t(totalFrames));
        odmlList.append(int(DmlhSize - 4), '\0');
        ok = writeAt(IndxAt, indx) && writeAt(OdmlAt, odmlList);
    }
    ok = ok && file.flush();
    if (!ok && error.isEmpty())
        error = file.errorString();
    file.close();
    return ok;
}

// --- the reader -----------------------------------------------------------------------------

bool TReader::Open(const QString& FileName)
{
    Close();
    file.setFileName(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        info.Error = QStringLiteral("%1: %2").arg(FileName, file.errorString());
        return false;
    }
    size = size_t(file.size());
    // An empty file is not mapped and gets its own message.
    map = size > 0 ? file.map(0, qint64(size)) : nullptr;
    if (!map) {
        info.Error = size == 0 ? QStringLiteral("%1: empty").arg(FileName)
                               : QStringLiteral("%1: %2").arg(FileName, file.errorString());
        file.close();
        size = 0;
        return false;
    }
    // Parse keeps every frame within size, which Frame relies on when copying from the map.
    info = Parse(map, size);
    if (!info.Valid) {
        info.Error = QStringLiteral("%1: %2").arg(FileName, info.Error);
        // Close resets info, so the parse result and its message are kept across it.
        TInfo kept = info;
        Close();
        info = kept;
        return false;
    }
    return true;
}

void TReader::Close()
{
    // The map is released before the file is closed.
    if (map)
        file.unmap(const_cast<uint8_t*>(map));
    map = nullptr;
    size = 0;
    file.close();
    info = TInfo();
}

QByteArray TReader::Frame(int64_t Index) const
{
    if (!map || Index < 0 || Index >= FrameCount())
        return {};
    const TFrame& f = info.Frames[size_t(Index)];
    // The QByteArray copies the payload out of the map, so the bytes stay usable after Close.
    return QByteArray(reinterpret_cast<const char*>(map + f.Offset), qsizetype(f.Size));
}

int64_t GetFrameCount(const QString& FileName)
{
    TReader r;
    return r.Open(FileName) ? r.FrameCount() : 0;
}

} // namespace Avi
