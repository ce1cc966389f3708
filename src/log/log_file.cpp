/*
 * Reads, checks and repairs log files. ReadLog accepts only a closed log: it checks the header's
 * signature, version and size, then the order of the sections, then decodes each index position
 * and node-table entry, without touching the records. FinishUnclosedLog locks the file and walks
 * the records from the end of the settings with a ChunkReader, stopping at the first slot that is
 * not a whole record. It checks that walk against the writer's "IDX" work file, then writes a
 * rebuilt node table, index and end byte after the last whole record, and the header last. THeader
 * encode and decode share the same 80-byte layout.
 */
#include "log/log_file.h"

#include "core/byte_order.h"
#include "core/con_defs.h"
#include "core/con_msg.h"

#include <QFile>
#include <QFileInfo>

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace LogFormat {

namespace {

const uint8_t* bytesOf(const QByteArray& b)
{
    return reinterpret_cast<const uint8_t*>(b.constData());
}

// Clears out first, so a failed seek leaves it empty. A read that comes up short, for example at
// the end of the file, returns false with only the bytes that were read.
bool readAt(QFile& f, int64_t pos, int64_t n, QByteArray& out)
{
    out.clear();
    if (pos < 0 || n < 0 || !f.seek(pos))
        return false;
    out = f.read(n);
    return out.size() == n;
}

// A length of 0 marks an unused record. Any other length must hold at least a message header and
// fit the record's fixed slot.
bool validLength(uint16_t len, int slot)
{
    return len == 0 || (len >= ConMsgHeaderSize && len <= slot);
}

// Sequential reads over a file in large pieces, so a walk over a large log costs few calls.
class ChunkReader
{
public:
    ChunkReader(QFile& f, int64_t size) : file(f), fileSize(size) {}

    // n bytes at pos, or nullptr when they are not all in the file.
    const uint8_t* at(int64_t pos, int n)
    {
        if (pos < 0 || pos + n > fileSize)
            return nullptr;
        // Refills only when the requested span is not wholly inside the buffer. The new buffer
        // starts at pos, so later forward reads within the next chunk come from memory. A returned
        // pointer is good only until a later call refills the buffer.
        if (pos < start || pos + n > start + buf.size()) {
            start = pos;
            if (!readAt(file, pos, std::min<int64_t>(Chunk, fileSize - pos), buf))
                return nullptr;
        }
        return bytesOf(buf) + (pos - start);
    }

private:
    // 1 << 20 is 1,048,576 bytes per read.
    static constexpr int64_t Chunk = 1 << 20;
    QFile& file;
    int64_t fileSize;
    int64_t start = 0;
    QByteArray buf;
};

// A whole record stands at pos, ending no later than limit.
bool recordAt(ChunkReader& r, int64_t pos, int64_t limit, uint16_t* length = nullptr)
{
    const uint8_t* p = r.at(pos, ConMsgHeaderSize);
    if (!p)
        return false;
    // The record's length is the little-endian 16-bit value at its start.
    const uint16_t len = LE::get16(p);
    // Refusing a length below the header size also keeps a walk from looping on a zero length. The
    // limit stops a record from running into the node table or past the end of the file, and the
    // type byte must be a known message type.
    if (len < ConMsgHeaderSize || pos + len > limit || p[ConMsgOffset::MsgType] >= ConMsgTypeCount)
        return false;
    if (length)
        *length = len;
    return true;
}

// Reads whole entries only. For example, the range 1000..1600 holds 600 bytes, which is two
// 291-byte entries (582 bytes), and the last 18 bytes are ignored. It stops at the first damaged
// entry and keeps the ones before it, and returns nothing when the table cannot be read.
std::vector<TNodeEntry> readNodeEntries(QFile& f, int64_t from, int64_t to)
{
    std::vector<TNodeEntry> out;
    if (from < 0 || to <= from)
        return out;
    QByteArray table;
    const int64_t count = (to - from) / NodeEntrySize;
    if (!readAt(f, from, count * NodeEntrySize, table))
        return out;
    for (int64_t i = 0; i < count; ++i) {
        TNodeEntry e;
        if (!DecodeNodeEntry(bytesOf(table) + i * NodeEntrySize, e))
            break;
        out.push_back(e);
    }
    return out;
}

// Stores the low 32 bits as a signed position, so callers must keep every value at or below
// MaxPosition.
void putPos(uint8_t* p, int64_t v)
{
    LE::put32(p, uint32_t(int32_t(v)));
}

} // namespace

// Built once on first use: the text, padded with blanks to 32 bytes, with a fixed final byte.
const std::array<uint8_t, 32>& Signature()
{
    static const std::array<uint8_t, 32> sig = [] {
        std::array<uint8_t, 32> s{};
        const char text[] = "VelkorV4 Log File V1";
        std::fill(s.begin(), s.end(), uint8_t(' '));
        std::memcpy(s.data(), text, sizeof text - 1);
        s[31] = 0x1A;
        return s;
    }();
    return sig;
}

QString IndexWorkName(const QString& LogName)
{
    return LogName + QLatin1String("IDX");
}

QString NodesWorkName(const QString& LogName)
{
    return LogName + QLatin1String("NODES");
}

// Layout: the signature in bytes 0..31, the version at 32, seven 32-bit positions from 36 to 63 in
// the order of the fields, and two 64-bit times at 64 and 72, 80 bytes in all.
std::array<uint8_t, HeaderSize> THeader::encode() const
{
    std::array<uint8_t, HeaderSize> h{};
    std::copy(Signature().begin(), Signature().end(), h.begin());
    uint8_t* p = h.data();
    LE::put32(p + 32, uint32_t(Version));
    putPos(p + 36, SettingsStart);
    putPos(p + 40, SettingsEnd);
    putPos(p + 44, RecordCount);
    putPos(p + 48, NodeTableStart);
    putPos(p + 52, NodeTableEnd);
    putPos(p + 56, IndexStart);
    putPos(p + 60, IndexEnd);
    LE::putF64(p + 64, StartTime);
    LE::putF64(p + 72, EndTime);
    return h;
}

THeader THeader::decode(const uint8_t* p)
{
    THeader h;
    // The fields are decoded even when the signature does not match, so callers must test
    // SignatureOk before trusting any of them.
    h.SignatureOk = std::equal(Signature().begin(), Signature().end(), p);
    // Positions are read as signed 32-bit values, so a damaged field with its top bit set becomes
    // negative in 64 bits and then fails the order checks.
    h.Version = LE::getI32(p + 32);
    h.SettingsStart = LE::getI32(p + 36);
    h.SettingsEnd = LE::getI32(p + 40);
    h.RecordCount = LE::getI32(p + 44);
    h.NodeTableStart = LE::getI32(p + 48);
    h.NodeTableEnd = LE::getI32(p + 52);
    h.IndexStart = LE::getI32(p + 56);
    h.IndexEnd = LE::getI32(p + 60);
    h.StartTime = LE::getF64(p + 64);
    h.EndTime = LE::getF64(p + 72);
    return h;
}

// Copies the raw bytes into both records before checking them, so Entry is filled even when the
// result is false.
bool DecodeNodeEntry(const uint8_t* p, TNodeEntry& Entry)
{
    std::memcpy(Entry.Params.data(), p, TNodeParamsRec::Size);
    std::memcpy(Entry.Version.data(), p + TNodeParamsRec::Size, TNodeVersionRec::Size);
    return validLength(Entry.Params.Length(), TNodeParamsRec::Size)
        && validLength(Entry.Version.Length(), TNodeVersionRec::Size);
}

void EncodeNodeEntry(const TNodeEntry& Entry, uint8_t* p)
{
    std::memcpy(p, Entry.Params.data(), TNodeParamsRec::Size);
    std::memcpy(p + TNodeParamsRec::Size, Entry.Version.data(), TNodeVersionRec::Size);
}

bool ReadLog(QFile& File, TLogContents& Out, QString* Why, bool* Unfinished)
{
    const auto fail = [Why](const QString& text) {
        if (Why)
            *Why = text;
        return false;
    };
    // Unfinished is set only for a size mismatch, after the signature and version have passed,
    // because only then can FinishUnclosedLog do anything with the file.
    if (Unfinished)
        *Unfinished = false;
    Out = TLogContents{};
    Out.FileSize = File.size();
    QByteArray b;
    if (Out.FileSize < HeaderSize || !readAt(File, 0, HeaderSize, b))
        return fail(QStringLiteral("too short to be a log"));
    THeader& h = Out.Header;
    h = THeader::decode(bytesOf(b));
    if (!h.SignatureOk)
        return fail(QStringLiteral("not a log file (bad signature)"));
    if (h.Version != Version)
        return fail(QStringLiteral("log version %1 is not supported").arg(h.Version));
    // A closed log ends with the end byte at IndexEnd, so its size is IndexEnd + 1. For example,
    // IndexEnd 5000 means a file of 5001 bytes.
    if (Out.FileSize != h.IndexEnd + 1) {
        if (Unfinished)
            *Unfinished = true;
        return fail(QStringLiteral("the log was not closed"));
    }
    if (!readAt(File, h.IndexEnd, 1, b) || uint8_t(b[0]) != EndByte)
        return fail(QStringLiteral("no end mark"));
    // This chain ensures every later subtraction of one section bound from another is
    // non-negative.
    if (!(HeaderSize <= h.SettingsStart && h.SettingsStart <= h.SettingsEnd && h.SettingsEnd <= h.NodeTableStart
          && h.NodeTableStart <= h.NodeTableEnd && h.NodeTableEnd <= h.IndexStart))
        return fail(QStringLiteral("its sections are out of order"));
    if ((h.NodeTableEnd - h.NodeTableStart) % NodeEntrySize != 0)
        return fail(QStringLiteral("its node table is not a whole number of entries"));
    // Each index entry takes 4 bytes, so 10 records need IndexStart + 40 ≤ IndexEnd. The 32-bit
    // count times 4 cannot overflow 64 bits.
    if (h.RecordCount < 0 || h.IndexStart + 4 * h.RecordCount > h.IndexEnd)
        return fail(QStringLiteral("its record count does not fit its index"));

    if (!readAt(File, h.IndexStart, 4 * h.RecordCount, b))
        return fail(QStringLiteral("its index cannot be read"));
    Out.Index.resize(size_t(h.RecordCount));
    // Starting one header before SettingsEnd lets the first record sit exactly at SettingsEnd.
    // After that each position must be at least a header past the previous one, so positions
    // strictly increase and each record has room for its header before the next one or the node
    // table.
    int64_t prev = h.SettingsEnd - ConMsgHeaderSize;
    for (int64_t i = 0; i < h.RecordCount; ++i) {
        const int64_t pos = LE::getI32(bytesOf(b) + 4 * i);
        if (pos < h.SettingsEnd || pos - prev < ConMsgHeaderSize || pos + ConMsgHeaderSize > h.NodeTableStart)
            return fail(QStringLiteral("index entry %1 points outside the records").arg(i));
        Out.Index[size_t(i)] = prev = pos;
    }

    const int64_t nodes = (h.NodeTableEnd - h.NodeTableStart) / NodeEntrySize;
    if (!readAt(File, h.NodeTableStart, nodes * NodeEntrySize, b))
        return fail(QStringLiteral("its node table cannot be read"));
    Out.Nodes.resize(size_t(nodes));
    for (int64_t i = 0; i < nodes; ++i)
        if (!DecodeNodeEntry(bytesOf(b) + i * NodeEntrySize, Out.Nodes[size_t(i)]))
            return fail(QStringLiteral("node table entry %1 is damaged").arg(i));
    return true;
}

bool TryLockLog(QFile& File)
{
    // Uses a non-blocking exclusive flock: it fails at once while another open description holds
    // the lock, and also fails for a QFile that is not open (handle −1).
    return File.handle() >= 0 && ::flock(File.handle(), LOCK_EX | LOCK_NB) == 0;
}

// For example, with Index {100, 140} and NodeTableStart 200, the slots are 40 and 60. An index out
// of range gives 0.
int64_t RecordSlot(const TLogContents& Log, int64_t Index)
{
    if (Index < 0 || Index >= int64_t(Log.Index.size()))
        return 0;
    const int64_t next = Index + 1 < int64_t(Log.Index.size()) ? Log.Index[size_t(Index + 1)]
                                                               : Log.Header.NodeTableStart;
    return next - Log.Index[size_t(Index)];
}

bool FinishUnclosedLog(const QString& FileName, int64_t MinRecords, int64_t* Records, QString* Why)
{
    const auto fail = [Why](const QString& text) {
        if (Why)
            *Why = text;
        return false;
    };
    if (Records)
        *Records = 0;
    QFile f(FileName);
    // Opened for writing from the start, because the repair rewrites the tail and the header
    // through this same handle, which also holds the lock.
    if (!f.open(QIODevice::ReadWrite))
        return fail(QStringLiteral("the unclosed log cannot be finished: %1").arg(f.errorString()));
    if (!TryLockLog(f))
        return fail(QStringLiteral("the log is still being written"));
    const int64_t size = f.size();
    QByteArray b;
    if (size < HeaderSize || !readAt(f, 0, HeaderSize, b))
        return fail(QStringLiteral("too short to be a log"));
    const THeader old = THeader::decode(bytesOf(b));
    // Only the signature, version and start time are taken from the old header. The writer may
    // never have set the other fields, so each use of them is checked below.
    if (!old.SignatureOk || old.Version != Version)
        return fail(QStringLiteral("not a log file (bad signature)"));

    // What the writer had listed when it stopped.
    std::vector<int64_t> listed;
    {
        QFile idx(IndexWorkName(FileName));
        if (idx.open(QIODevice::ReadOnly)) {
            const QByteArray all = idx.readAll();
            // A trailing piece of fewer than 4 bytes, such as one cut off by a crash, is ignored.
            for (qsizetype i = 0; i + 4 <= all.size(); i += 4)
                listed.push_back(LE::getI32(bytesOf(all) + i));
        }
    }

    // Falls back to the first listed record when the header never got its settings bounds. With
    // neither, the value stays 0 and the log is refused.
    const int64_t settingsEnd = old.SettingsEnd > 0 ? old.SettingsEnd : (listed.empty() ? 0 : listed.front());
    if (settingsEnd < HeaderSize || settingsEnd > size)
        return fail(QStringLiteral("it holds no records"));
    // Records may run to the end of the file, or only up to a node table that an interrupted close
    // had already started.
    int64_t limit = size;
    if (old.NodeTableStart > 0) {
        if (old.NodeTableStart < settingsEnd)
            return fail(QStringLiteral("its sections are out of order"));
        limit = std::min(limit, old.NodeTableStart);
    }

    ChunkReader reader(f, size);
    std::vector<int64_t> found;
    int64_t pos = settingsEnd;
    uint16_t len = 0;
    // For example, records of 30 and 40 bytes at 500 give found {500, 530}. If 570 does not hold a
    // whole record, stop is 570.
    while (recordAt(reader, pos, limit, &len)) {
        found.push_back(pos);
        pos += len;
    }
    const int64_t stop = pos;

    // A cut-off log ends where its records end; one whose listed records go on past a bad one
    // was damaged, and is left for whoever wants to look at it.
    for (size_t i = 0; i < listed.size(); ++i) {
        // While found still has records, each listed position must equal the one found. A listed
        // position beyond them must lie at or after stop and must not hold a whole record anywhere
        // in the file. Otherwise the records were broken in the middle rather than cut off at the
        // end.
        if (i < found.size() ? listed[i] != found[i] : (listed[i] < stop || recordAt(reader, listed[i], size)))
            return fail(QStringLiteral("it is damaged at record %1, not cut off").arg(qulonglong(found.size())));
    }
    // Without a whole record there is no end time and nothing to finish, whatever the least asked.
    if (found.empty() || int64_t(found.size()) < MinRecords)
        return fail(QStringLiteral("only %1 whole records remain").arg(qulonglong(found.size())));

    std::vector<TNodeEntry> nodes;
    if (old.NodeTableStart > 0) {
        // The old table's end is capped at the file size. When it is unset or lies before the
        // start, the whole remainder of the file is scanned.
        const int64_t end = old.NodeTableEnd >= old.NodeTableStart ? std::min(old.NodeTableEnd, size) : size;
        nodes = readNodeEntries(f, old.NodeTableStart, end);
    }
    // Uses the "NODES" work file only when the file itself yields no whole node entries.
    if (nodes.empty()) {
        QFile work(NodesWorkName(FileName));
        if (work.open(QIODevice::ReadOnly))
            nodes = readNodeEntries(work, 0, work.size());
    }

    THeader h = old;
    h.SettingsStart = HeaderSize;
    h.SettingsEnd = settingsEnd;
    h.RecordCount = int64_t(found.size());
    // The node table starts right after the last whole record, so the resize below drops any
    // partial record that followed it.
    h.NodeTableStart = stop;
    h.NodeTableEnd = stop + int64_t(nodes.size()) * NodeEntrySize;
    h.IndexStart = h.NodeTableEnd;
    h.IndexEnd = h.IndexStart + 4 * h.RecordCount;
    // Checked because putPos can only store 32-bit positions.
    if (h.IndexEnd > MaxPosition)
        return fail(QStringLiteral("it is too large to finish"));
    const uint8_t* last = reader.at(found.back(), ConMsgHeaderSize);
    if (!last)
        return fail(QStringLiteral("its last record cannot be read"));
    // The end time is the time field in the header of the last whole record.
    h.EndTime = LE::getF64(last + ConMsgOffset::Time);

    // The tail holds the node table, the index and the end byte. For example, 2 nodes and 10
    // records need 582 + 40 + 1 = 623 bytes.
    QByteArray tail(h.IndexEnd + 1 - stop, '\0');
    auto* t = reinterpret_cast<uint8_t*>(tail.data());
    for (const TNodeEntry& e : nodes) {
        EncodeNodeEntry(e, t);
        t += NodeEntrySize;
    }
    for (const int64_t p : found) {
        putPos(t, p);
        t += 4;
    }
    *t = EndByte;
    const auto header = h.encode();
    // Truncate to stop, write the tail, then the header, then flush and fdatasync. The header goes
    // last, so its new bounds are written only after the data they describe.
    if (!f.resize(stop) || !f.seek(stop) || f.write(tail) != tail.size() || !f.seek(0)
        || f.write(reinterpret_cast<const char*>(header.data()), HeaderSize) != HeaderSize || !f.flush()
        || ::fdatasync(f.handle()) != 0)
        return fail(QStringLiteral("the unclosed log cannot be finished: %1").arg(f.errorString()));
    // Closing the file releases the lock before the work files are removed.
    f.close();
    QFile::remove(IndexWorkName(FileName));
    QFile::remove(NodesWorkName(FileName));
    if (Records)
        *Records = h.RecordCount;
    return true;
}

} // namespace LogFormat
