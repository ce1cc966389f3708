#pragma once

// TNavDebugRecorder: the positioning chain's engineering dumps.
//
// The navigation debug file (the replayed log's name with the extension ".USBLNavV4_1"): a
// 48-byte header, the antenna then the transducer lever arm (X, Y, Z as f64 each), then one
// 1328-byte record per processed reply: the processor's result (928), the fix record as the
// navigation took it (184), the grid parts of the raw target and the transducer positions
// (56 each) and the antenna position (104).
//
// The modem dump ("USBLModem_ddmmyy_hhnnss.USBLModemV4_1" in the current folder, or the given
// name with that extension): the decoder's 84-byte size block, its 32-byte configuration, then
// u32 bits, u32 synchronisation position, u32 sample count n and n f64 samples.
//
// Each file has a handle of its own: a modem dump written while the debug file is open leaves
// that file as it was, and the dump is closed as soon as it is written. Any file error closes
// the file concerned and answers false; the chain goes on without it.

#include "core/device_defs.h"
#include "links/usbl_nav_rec.h"
#include "positioning/records/nav_records.h"
#include "positioning/usbl/usbl_result.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class TNavDebugRecorder
{
public:
    static constexpr int HeaderSize = 48;
    static constexpr int RecordSize = TUSBLResult::Size + TUSBLNavRec::Size + 2 * TNAVGridAtt::Size + TNAVCoord::Size;
    static constexpr int ModemSizeBlock = 84, ModemConfig = 32;
    static QString NavExtension() { return QStringLiteral(".USBLNavV4_1"); }
    static QString ModemExtension() { return QStringLiteral(".USBLModemV4_1"); }

    // The time the dump is named after; the local clock unless a test hands its own.
    std::function<QDateTime()> Now;

    ~TNavDebugRecorder();

    // OffsA: the antenna lever arm, OffsB: the transducer lever arm. An existing file of the
    // name is replaced.
    bool OpenNavDebugFile(const QString& LogName, const TNAVGridAtt& OffsA, const TNAVGridAtt& OffsB);
    // Only while the file is open; false when it is not or a write fell short (which closes it).
    bool WriteNavDebugRecord(const TUSBLResult& Result, const TUSBLNavRec& NavRec, const TNAVGridAtt& TargetGrid,
                             const TNAVGridAtt& TransducerGrid, const TNAVCoord& AntennaCoord);
    void CloseDebugFile();
    bool DbgOpen() const { return navFile.isOpen(); }
    QString DbgFileName() const { return navFile.fileName(); }

    bool WriteModemDump(const QString& Name, const std::array<uint8_t, ModemSizeBlock>& SizeBlock,
                        const std::array<uint8_t, ModemConfig>& Config, const TChan0Reals& Samples, uint32_t SyncPos,
                        uint32_t Bits);
    QString ModemDumpName(const QString& Name) const;
    QString LastModemDump() const { return lastDump; }

private:
    QFile navFile;
    QString lastDump;
};
