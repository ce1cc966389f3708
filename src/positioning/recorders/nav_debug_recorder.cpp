/*
 * Writes two kinds of binary dump: a navigation debug file that stays open across many records,
 * and a modem dump that is opened, written and closed in one call. Each block is built whole in a
 * byte array and written in one call, and a short or failed write counts as failure. Files are
 * created by first deleting any file of that name and then opening it unbuffered. Numbers are put
 * in little-endian order through the byte-order helpers.
 */
#include "positioning/recorders/nav_debug_recorder.h"

#include "core/byte_order.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

namespace {

bool writeAll(QFile& f, const QByteArray& b)
{
    // QFile::write answers -1 on error or fewer bytes on a short write, and both differ from the
    // size.
    return f.write(b) == b.size();
}

template <size_t N> void append(QByteArray& b, const std::array<uint8_t, N>& a)
{
    // The array's N bytes are copied exactly as they are.
    b.append(reinterpret_cast<const char*>(a.data()), qsizetype(N));
}

void appendF64(QByteArray& b, double v)
{
    uint8_t x[8];
    LE::putF64(x, v);
    b.append(reinterpret_cast<const char*>(x), 8);
}

// Delete what stands at the name, then create it afresh; unbuffered, so a short write shows.
bool create(QFile& f, const QString& name)
{
    f.setFileName(name);
    // If an existing file cannot be removed, the function fails without opening anything.
    if (QFileInfo::exists(name) && !QFile::remove(name))
        return false;
    return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

} // namespace

TNavDebugRecorder::~TNavDebugRecorder()
{
    CloseDebugFile();
}

bool TNavDebugRecorder::OpenNavDebugFile(const QString& LogName, const TNAVGridAtt& OffsA, const TNAVGridAtt& OffsB)
{
    // Any file already open is closed first, so a second open starts a new file.
    CloseDebugFile();
    const QFileInfo log(LogName);
    // Only the last suffix is replaced: "/data/a.b.log" becomes "/data/a.b.USBLNavV4_1" in the
    // same folder.
    const QString name = log.dir().filePath(log.completeBaseName() + NavExtension());
    if (!create(navFile, name)) {
        CloseDebugFile();
        return false;
    }
    QByteArray header;
    // Antenna then transducer, three f64 each: 2 × 3 × 8 = 48 bytes, which equals HeaderSize.
    for (const TNAVGridAtt* o : {&OffsA, &OffsB}) {
        appendF64(header, o->Grid.Easting);
        appendF64(header, o->Grid.Northing);
        appendF64(header, o->Grid.Height);
    }
    if (!writeAll(navFile, header)) {
        CloseDebugFile();
        return false;
    }
    return true;
}

bool TNavDebugRecorder::WriteNavDebugRecord(const TUSBLResult& Result, const TUSBLNavRec& NavRec,
                                            const TNAVGridAtt& TargetGrid, const TNAVGridAtt& TransducerGrid,
                                            const TNAVCoord& AntennaCoord)
{
    // No record is written while no file is open.
    if (!DbgOpen())
        return false;
    QByteArray rec;
    // The five blocks are appended in a fixed order, so each record has the same layout and
    // length.
    rec.reserve(RecordSize);
    append(rec, Result.bytes());
    append(rec, NavRec.bytes());
    append(rec, TargetGrid.bytes());
    append(rec, TransducerGrid.bytes());
    append(rec, AntennaCoord.bytes());
    if (!writeAll(navFile, rec)) {
        CloseDebugFile();
        return false;
    }
    return true;
}

void TNavDebugRecorder::CloseDebugFile()
{
    if (navFile.isOpen())
        navFile.close();
}

QString TNavDebugRecorder::ModemDumpName(const QString& Name) const
{
    if (Name.isEmpty()) {
        // The Now hook, if one is set, replaces the local clock, so the name can be predicted.
        const QDateTime now = Now ? Now() : QDateTime::currentDateTime();
        // The name runs day, month, two-digit year, an underscore, then hours, minutes and
        // seconds.
        return QDir::current().filePath(QStringLiteral("USBLModem_") + now.toString(QStringLiteral("ddMMyy_HHmmss")) +
                                        ModemExtension());
    }
    const QFileInfo f(Name);
    // The given name keeps its folder and base name; only its last suffix is replaced.
    return f.dir().filePath(f.completeBaseName() + ModemExtension());
}

bool TNavDebugRecorder::WriteModemDump(const QString& Name, const std::array<uint8_t, ModemSizeBlock>& SizeBlock,
                                       const std::array<uint8_t, ModemConfig>& Config, const TChan0Reals& Samples,
                                       uint32_t SyncPos, uint32_t Bits)
{
    // The name is recorded before the create attempt, so LastModemDump names the file even if
    // creating it fails.
    lastDump = ModemDumpName(Name);
    QFile dump;
    if (!create(dump, lastDump))
        return false;
    QByteArray b;
    // 84 + 32 bytes of blocks, 12 for the three u32 values, and 8 per sample: 10 samples need 208
    // bytes.
    b.reserve(qsizetype(ModemSizeBlock + ModemConfig + 12 + 8 * Samples.size()));
    append(b, SizeBlock);
    append(b, Config);
    LE::append32(b, Bits);
    LE::append32(b, SyncPos);
    LE::append32(b, uint32_t(Samples.size()));
    for (double v : Samples)
        appendF64(b, v);
    const bool ok = writeAll(dump, b);
    // The dump is closed whether or not the write succeeded.
    dump.close();
    return ok;
}
