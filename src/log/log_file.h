#pragma once

// The ".V4LOG" file: an 80-byte header, the settings snapshot (REGEDIT4 text), the node
// messages back to back, a node table (params and version record of each node), an index of
// record positions and the end byte "B". Positions are 32-bit signed on disk; everything here
// computes in 64 bits so that no field, however damaged, can overflow a check.
//
// While a log is written its header holds the signature, version, start time and (once the
// settings are in) SettingsStart/SettingsEnd; the index grows in "<log>IDX" and the node table
// known so far in "<log>NODES". FinishUnclosedLog completes such a file after a crash.

#include "core/date_time.h"
#include "core/node_records.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QFile;

namespace LogFormat {

constexpr int HeaderSize = 80;
constexpr int32_t Version = 16;
constexpr int NodeEntrySize = TNodeParamsRec::Size + TNodeVersionRec::Size;   // 291
constexpr uint8_t EndByte = 'B';
constexpr int64_t MaxPosition = 0x7FFFFFFF;
// The most a log can still grow by at its close: a full node table and the end byte.
constexpr int64_t CloseReserve = 256 * int64_t(NodeEntrySize) + 1;
constexpr const char* Extension = ".V4LOG";

// "VelkorV4 Log File V1", 11 blanks, 0x1A.
const std::array<uint8_t, 32>& Signature();

QString IndexWorkName(const QString& LogName);   // "<log>IDX"
QString NodesWorkName(const QString& LogName);   // "<log>NODES"

struct THeader
{
    bool SignatureOk = false;
    int32_t Version = 0;
    int64_t SettingsStart = 0;
    int64_t SettingsEnd = 0;
    int64_t RecordCount = 0;
    int64_t NodeTableStart = 0;
    int64_t NodeTableEnd = 0;
    int64_t IndexStart = 0;
    int64_t IndexEnd = 0;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;

    // The signature is always written; positions must fit 32 bits (the writer keeps them so).
    std::array<uint8_t, HeaderSize> encode() const;
    static THeader decode(const uint8_t* p);   // HeaderSize bytes
};

struct TNodeEntry
{
    TNodeParamsRec Params;
    TNodeVersionRec Version;
};

// One node-table entry; false when a length is neither 0 nor 15 up to its slot.
bool DecodeNodeEntry(const uint8_t* p, TNodeEntry& Entry);
void EncodeNodeEntry(const TNodeEntry& Entry, uint8_t* p);

// A finished log, checked before anything of it is used: header, index and node table. Reading
// costs in proportion to the index and node table, never the records.
struct TLogContents
{
    THeader Header;
    std::vector<int64_t> Index;
    std::vector<TNodeEntry> Nodes;
    int64_t FileSize = 0;
};

// Why is empty unless false. Unfinished says the file is a log whose writer never closed it
// (right signature and version, length not IndexEnd + 1): FinishUnclosedLog may save it.
bool ReadLog(QFile& File, TLogContents& Out, QString* Why, bool* Unfinished = nullptr);

// Takes the advisory write lock of an open log: a writer holds it while the log is open, so a
// replay elsewhere never finishes a log that is still growing. Released when the file closes.
bool TryLockLog(QFile& File);

// The room a record at Index has before the next record (or the node table).
int64_t RecordSlot(const TLogContents& Log, int64_t Index);

// Completes an unclosed log in place as a close would have: the records up to the last whole
// one, then the node table (whole entries from the file, else from "<log>NODES"), the index
// rebuilt from the records, "B", the header last (EndTime the last record's time); then the
// work files go. Refused, with nothing changed, when the file is damaged rather than cut off
// ("<log>IDX" lists a whole record beyond the last one found, or disagrees with the records),
// when fewer than MinRecords whole records remain, or while another process still writes it.
bool FinishUnclosedLog(const QString& FileName, int64_t MinRecords, int64_t* Records, QString* Why);

} // namespace LogFormat
