/*
 * Lets the raster-printer entry points write to a file instead. The first Initialize makes a newly
 * named binary PGM picture in the set folder. Each row-sized send appends one picture row and
 * rewrites the height in the header, and each setup-sized send is appended to a companion ".setup"
 * file. All calls share one static state, so a Close followed by a new Initialize starts a new
 * picture. Failures leave their reason in the status, which the next successful send clears.
 */
#include "sim/recorder_file_sink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// "P5\n2048 " then the height's ten digits.
constexpr qint64 RecorderFileSinkHeightAt = 8;
// The bare name is tried first, then suffixes (1) to (999), so a base can take at most 1000
// pictures.
constexpr int RecorderFileSinkMaxSuffix = 999;

struct RecorderFileSinkState
{
    QString folder;
    QString imagePath;
    std::unique_ptr<QFile> image;
    int rows = 0;
    QString status;
    // The clock for the file name; when it is unset, the current local time is used.
    std::function<QDateTime()> now;
};

RecorderFileSinkState& recorderFileSinkState()
{
    static RecorderFileSinkState s;
    return s;
}

// Fixed width, so that the height can be rewritten in place as rows come.
QByteArray recorderFileSinkHeight(int Rows)
{
    // For example, 37 rows gives "0000000037"; ten digits hold any int row count.
    return QByteArray::number(Rows).rightJustified(10, '0');
}

QByteArray recorderFileSinkHeader(int Rows)
{
    return QByteArray("P5\n") + QByteArray::number(RecorderFileSink::RowBytes) + ' ' + recorderFileSinkHeight(Rows)
           + "\n255\n";
}

// Stores the reason for GetStatusMessage and passes the result code through: 1 when no picture is
// or can be open, 3 for a refused or failed send.
uint8_t recorderFileSinkFail(const QString& Why, uint8_t Result)
{
    recorderFileSinkState().status = Why;
    return Result;
}

uint8_t recorderFileSinkInitialize(int8_t, int8_t)
{
    RecorderFileSinkState& s = recorderFileSinkState();
    if (s.image)   // one recorder for the program: a second start goes on with the same picture
        return 0;
    if (s.folder.isEmpty())
        return recorderFileSinkFail(QStringLiteral("No recorder folder"), 1);
    QDir dir(s.folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return recorderFileSinkFail(QStringLiteral("Recorder folder %1 cannot be made").arg(s.folder), 1);
    const QString base =
        QStringLiteral("Recorder_")
        + (s.now ? s.now() : QDateTime::currentDateTime()).toString(QStringLiteral("yyyyMMdd_HHmmss"));
    auto file = std::make_unique<QFile>();
    for (int k = 0; k <= RecorderFileSinkMaxSuffix; ++k) {
        const QString name = k == 0 ? base + QStringLiteral(".pgm") : QStringLiteral("%1(%2).pgm").arg(base).arg(k);
        file->setFileName(dir.filePath(name));
        // NewOnly fails on an existing name, so an earlier picture is never overwritten; a failure
        // with no such file present is a real error and ends the search.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!file->exists())
            return recorderFileSinkFail(
                QStringLiteral("Recorder file %1 cannot be made: %2").arg(file->fileName(), file->errorString()), 1);
    }
    if (!file->isOpen())
        return recorderFileSinkFail(QStringLiteral("Recorder folder %1 has no free name for %2").arg(s.folder, base), 1);
    // The header starts with height zero and is flushed at once, so the file holds a complete
    // header before any row.
    const QByteArray header = recorderFileSinkHeader(0);
    if (file->write(header) != header.size() || !file->flush()) {
        const QString why = file->errorString();
        // A file whose header could not be written is removed rather than left half made.
        file->remove();
        return recorderFileSinkFail(QStringLiteral("Recorder file %1 cannot be written: %2").arg(file->fileName(), why), 1);
    }
    s.imagePath = file->fileName();
    s.image = std::move(file);
    s.rows = 0;
    s.status.clear();
    return 0;
}

uint8_t recorderFileSinkClose()
{
    RecorderFileSinkState& s = recorderFileSinkState();
    if (s.image) {
        s.image->flush();
        s.image->close();
        s.image.reset();
    }
    return 0;
}

uint8_t recorderFileSinkAppendRow(RecorderFileSinkState& s, const uint8_t* Buffer)
{
    // Stops at INT_MAX so that neither the row count nor the ten-digit height can overflow.
    if (s.rows == INT_MAX)
        return recorderFileSinkFail(QStringLiteral("Recorder file %1 is full").arg(s.imagePath), 3);
    QFile& f = *s.image;
    const QByteArray height = recorderFileSinkHeight(s.rows + 1);
    // The row first, then the height that counts it: a crash between leaves one row unseen.
    if (!f.seek(f.size()) || f.write(reinterpret_cast<const char*>(Buffer), RecorderFileSink::RowBytes) != RecorderFileSink::RowBytes
        || !f.seek(RecorderFileSinkHeightAt) || f.write(height) != height.size() || !f.flush())
        return recorderFileSinkFail(QStringLiteral("Recorder file %1 cannot be written: %2").arg(s.imagePath, f.errorString()), 3);
    ++s.rows;
    return 0;
}

uint8_t recorderFileSinkAppendSetup(RecorderFileSinkState& s, const uint8_t* Buffer)
{
    // Setup blocks go to a separate file beside the picture, which is reopened and appended to for
    // each block, so they never disturb the picture's rows.
    QFile f(s.imagePath + QStringLiteral(".setup"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)
        || f.write(reinterpret_cast<const char*>(Buffer), RecorderFileSink::SetupBytes) != RecorderFileSink::SetupBytes
        || !f.flush())
        return recorderFileSinkFail(QStringLiteral("Recorder file %1 cannot be written: %2").arg(f.fileName(), f.errorString()), 3);
    return 0;
}

uint8_t recorderFileSinkSend(const uint8_t* Buffer, int32_t Size, int32_t Count)
{
    RecorderFileSinkState& s = recorderFileSinkState();
    if (!s.image)
        return recorderFileSinkFail(QStringLiteral("Recorder file not open"), 1);
    // Only single-line sends are taken; the size alone then picks row or setup.
    if (!Buffer || Count != 1)
        return recorderFileSinkFail(QStringLiteral("Recorder send of %1 lines refused").arg(Count), 3);
    uint8_t result = 3;
    if (Size == RecorderFileSink::RowBytes)
        result = recorderFileSinkAppendRow(s, Buffer);
    else if (Size == RecorderFileSink::SetupBytes)
        result = recorderFileSinkAppendSetup(s, Buffer);
    else
        return recorderFileSinkFail(QStringLiteral("Recorder send of %1 bytes refused").arg(Size), 3);
    // A good send clears any earlier reason, so the status reports only the latest trouble.
    if (result == 0)
        s.status.clear();
    return result;
}

// Contrast, lines per inch and grey levels mean nothing to a file: the value is ignored and 0
// reported.
uint8_t recorderFileSinkSetValue(int32_t, int32_t* Out)
{
    if (Out)
        *Out = 0;
    return 0;
}

uint8_t recorderFileSinkStatusMessage(char* Text, int32_t Size)
{
    if (!Text || Size <= 0)
        return 1;
    // Cut short to leave room for the terminating zero: with Size 1 the text is just the zero.
    const QByteArray t = recorderFileSinkState().status.toLocal8Bit().left(Size - 1);
    std::memcpy(Text, t.constData(), size_t(t.size()));
    Text[t.size()] = 0;
    return 0;
}

uint8_t recorderFileSinkServiceState()
{
    return recorderFileSinkState().image ? 0 : 1;
}

} // namespace

namespace RecorderFileSink {

QString ServiceName()
{
    return QStringLiteral("File");
}

TTgrEntryPoints EntryPoints()
{
    TTgrEntryPoints e;
    e.Initialize = recorderFileSinkInitialize;
    e.Close = recorderFileSinkClose;
    e.SendRasterToPrinter = recorderFileSinkSend;
    e.SetContrast = recorderFileSinkSetValue;
    e.SetLinesPerInch = recorderFileSinkSetValue;
    e.SetGrayLevels = recorderFileSinkSetValue;
    e.GetStatusMessage = recorderFileSinkStatusMessage;
    e.ServiceState = recorderFileSinkServiceState;
    return e;
}

void Register()
{
    TTgrLibrary::RegisterSink(ServiceName(), EntryPoints());
}

// Takes effect at the next Initialize; an open picture keeps its folder.
void SetFolder(const QString& Folder)
{
    recorderFileSinkState().folder = Folder;
}

QString Folder()
{
    return recorderFileSinkState().folder;
}

void SetClock(std::function<QDateTime()> Now)
{
    recorderFileSinkState().now = std::move(Now);
}

bool IsOpen()
{
    return recorderFileSinkState().image != nullptr;
}

QString ImagePath()
{
    return recorderFileSinkState().imagePath;
}

int Rows()
{
    return recorderFileSinkState().rows;
}

QString Status()
{
    return recorderFileSinkState().status;
}

} // namespace RecorderFileSink
