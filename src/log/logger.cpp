/*
 * Records node messages into a log file and closes it in the finished format. A log is started by
 * LogOn, by LogOnFile or by TimerTick's auto-logging, each through StartLog and CreateLogFile,
 * which write the header and settings and open the "IDX" work file. LogMsg hands each message to
 * WriteRecord, which appends the record and its index entry to memory buffers. These are written
 * at 64 KiB, on a queued flush, or on each timer tick, which also syncs and checks size and space.
 * LogOff gathers the node records through NotifyNodes(2), writes the node table, index and end
 * byte, then the header, and removes the work files. logPos and RecordCount include buffered data,
 * while writtenPos and writtenRecords count only what has reached the disk.
 */
#include "log/logger.h"

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "log/logger_ui.h"
#include "log/wave_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVarLengthArray>

#include <cmath>

#include <sys/statvfs.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLogger, "velkor.logger", QtInfoMsg)

using namespace LogFormat;

namespace {

const QString LogKey = QStringLiteral("Log");
// 65,536 bytes buffered before WriteRecord flushes at once.
constexpr size_t FlushBytes = 64 * 1024;
// 1,048,576 bytes written since the last check force a new free-space check.
constexpr int64_t SpaceCheckBytes = 1024 * 1024;
constexpr long long SpaceCheckMs = 1000;

int64_t systemFreeSpace(const QString& Folder)
{
    struct statvfs st;
    if (::statvfs(QFile::encodeName(Folder).constData(), &st) != 0)
        return -1;
    // Blocks available to an unprivileged user times the fragment size. The result is −1 when the
    // folder cannot be queried.
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

bool syncFile(QFile* f)
{
    // False for a null or closed file, as well as when the sync itself fails.
    return f && f->isOpen() && ::fdatasync(f->handle()) == 0;
}

bool writeAll(QFile& f, const void* data, int64_t n)
{
    return f.write(static_cast<const char*>(data), n) == n;
}

// The name with its extension replaced by ".V4LOG"; one that has it in any case keeps it, so
// the file is found on a case-sensitive disk.
QString withLogExtension(const QFileInfo& fi)
{
    // For example, "a/b.txt" becomes "a/b.V4LOG" and "a/x.y.z" becomes "a/x.y.V4LOG", while
    // "a/b.v4log" is kept as it is.
    if (fi.suffix().compare(QLatin1String("V4LOG"), Qt::CaseInsensitive) == 0)
        return fi.absoluteFilePath();
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(Extension);
}

bool nameIsFree(const QString& Name)
{
    // The work file names must be free too, so a new log never adopts an old log's leftover "IDX"
    // or "NODES" file.
    return !QFileInfo::exists(Name) && !QFileInfo::exists(IndexWorkName(Name))
        && !QFileInfo::exists(NodesWorkName(Name));
}

} // namespace

// FreeSpace and Now are member functions so they can be replaced. By default they query the disk
// and the local clock.
TLogger::TLogger(QObject* owner)
    : QObject(owner), FreeSpace(&systemFreeSpace),
      Now([] { return LocalMsToDateTime(LocalNowMs()); })
{
}

TLogger::~TLogger()
{
    // The log is closed before the settings are saved and before the timer client is deleted, and
    // the connection is left alone unless this logger is still its logger.
    LogOff();
    CloseReplay();
    SaveSettings();
    if (timerClient) {
        timerClient->SetEnabled(false);
        delete timerClient;
        timerClient = nullptr;
    }
    if (connection && connection->Logger() == this)
        connection->SetLogger(nullptr);
}

TRegistryCtrl* TLogger::RegCtrl() const
{
    return regCtrl.data();
}

void TLogger::SetRegCtrl(TRegistryCtrl* Value)
{
    regCtrl = Value;
}

TConExchange* TLogger::Connection() const
{
    return connection.data();
}

TTimerList* TLogger::TimerList() const
{
    return timerList.data();
}

void TLogger::SetConnection(TConExchange* Value)
{
    // The old connection is released only if it still points at this logger, so another logger
    // registered there is kept.
    if (connection && connection != Value && connection->Logger() == this)
        connection->SetLogger(nullptr);
    connection = Value;
}

void TLogger::SetTimerList(TTimerList* Value)
{
    timerList = Value;
    if (timerClient)
        timerClient->SetTimerList(Value);
}

void TLogger::Loaded()
{
    // The settings are loaded before registering with the connection, so messages arrive only once
    // the path and limits are known. The timer client is created only once.
    LoadSettings();
    if (connection)
        connection->SetLogger(this, this);
    if (timerList && !timerClient) {
        timerClient = new TTimerClient(this, [this](QObject*) { TimerTick(); });
        timerClient->SetTimerList(timerList);
        timerClient->SetEnabled(true);
    }
}

bool TLogger::idleWithPath() const
{
    return !IsLogging() && !IsReplaying() && regCtrl && !IsBlank(regCtrl->RegPath());
}

void TLogger::SetStatus(const QString& Text)
{
    lastStatus = Text;
    qCInfo(lcLogger).noquote() << Text;
    if (OnStatus)
        OnStatus(this, Text);
}

// ---- writing --------------------------------------------------------------------------------

int64_t TLogger::LimitFor(const QString& Folder) const
{
    const int64_t free = FreeSpace ? FreeSpace(Folder) : -1;
    if (free < 0)
        return -1;
    // For example, 10,000,000 free bytes with a 10 % margin gives (900,000,000 + 50) / 100 =
    // 9,000,000. A maxSize of 5000 then lowers the limit to 5,000,000, since maxSize counts
    // thousands of bytes. Unknown free space gives −1.
    int64_t lim = (free * (100 - logSafetyMargin) + 50) / 100;
    if (maxSize > 0 && int64_t(maxSize) * 1000 < lim)
        lim = int64_t(maxSize) * 1000;
    return lim;
}

QString TLogger::FreeName(const QString& Name) const
{
    if (nameIsFree(Name))
        return Name;
    const QFileInfo fi(Name);
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    const QString ext = QLatin1Char('.') + fi.suffix();
    // For example, if "Log.V4LOG" or one of its work files exists, it tries "Log(2).V4LOG", then
    // "Log(3).V4LOG", and so on until a name is free.
    for (int k = 2;; ++k) {
        const QString candidate = stem + QLatin1Char('(') + QString::number(k) + QLatin1Char(')') + ext;
        if (nameIsFree(candidate))
            return candidate;
    }
}

void TLogger::LogOn()
{
    if (!idleWithPath())
        return;
    const QString proposed = QLocale::c().toString(DoubleToDateTime(Now()), QStringLiteral("ddd_dd_MMM_hh_mm"));
    // When the handler returns a non-empty name, a log with that name and the extension starts at
    // once without the dialog. The ok flag is not read.
    if (OnCheckLogOn) {
        bool ok = false;
        QString name = proposed;
        OnCheckLogOn(this, ok, name);
        if (!name.isEmpty()) {
            LogOnFile(name + QLatin1String(Extension));
            return;
        }
    }
    QString name = proposed;
    bool overwrite = false;
    if (Ui && Ui->AskLogFile(logPath, name, overwrite))
        LogOnFile(name, overwrite);
}

bool TLogger::LogOnFile(const QString& FileName, bool Overwrite)
{
    if (!idleWithPath())
        return false;
    if (IsBlank(FileName)) {
        SetStatus(QStringLiteral("No log file named"));
        return false;
    }
    QFileInfo fi(FileName);
    // A relative name is resolved against logPath.
    if (fi.isRelative())
        fi.setFile(QDir(logPath).filePath(FileName));
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        SetStatus(QStringLiteral("Log folder %1 does not exist").arg(folder));
        return false;
    }
    // The limit is kept for TimerTick's size check while this log runs.
    limit = LimitFor(folder);
    if (limit < MinLogSpace) {
        SetStatus(QStringLiteral("Not enough free space in %1 to start a log").arg(folder));
        return false;
    }
    // The chosen file's folder becomes the log path for later logs.
    logPath = folder;
    fileName = withLogExtension(fi);
    return StartLog(Overwrite);
}

bool TLogger::StartLog(bool Overwrite)
{
    // The node tables are cleared and the nodes notified with 0 before the file exists, and with 1
    // only after creation succeeded.
    ClearParamsTable();
    NotifyNodes(0);
    if (!CreateLogFile(Overwrite)) {
        fileName.clear();
        return false;
    }
    NotifyNodes(1);
    SaveSettings();
    if (OnLogOn)
        OnLogOn(this, fileName);
    LogStateList.Notify();
    return true;
}

bool TLogger::CreateLogFile(bool Overwrite)
{
    if (!idleWithPath())
        return false;
    QString name = fileName;
    if (Overwrite) {
        // Overwriting removes the log and both of its work files, so no stale work data outlives
        // the replaced log.
        for (const QString& f : {name, IndexWorkName(name), NodesWorkName(name)})
            if (QFileInfo::exists(f) && !QFile::remove(f)) {
                SetStatus(QStringLiteral("Cannot replace %1").arg(f));
                return false;
            }
    } else {
        name = FreeName(name);
    }

    // The snapshot goes through a private folder of our own: nobody else can read or plant it.
    QByteArray settings;
    {
        // The folder and the exported snapshot are removed when work goes out of scope, once the
        // text has been read into memory.
        QTemporaryDir work;
        const QString snap = work.filePath(QStringLiteral("V4Log"));
        QFile in(snap);
        if (!work.isValid() || !regCtrl->ExportKey(regCtrl->RegPath(), snap) || !in.open(QIODevice::ReadOnly)) {
            SetStatus(QStringLiteral("The settings could not be exported; no log started"));
            return false;
        }
        settings = in.readAll();
    }

    auto log = std::make_unique<QFile>(name);
    auto idx = std::make_unique<QFile>(IndexWorkName(name));
    // NewOnly fails if the name was taken after it was chosen. Unbuffered sends each write
    // straight to the descriptor.
    const auto mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    // On any failure both files are closed and removed, so a failed start leaves neither a log nor
    // a work file behind.
    const auto failed = [&](QFile& f) {
        SetStatus(QStringLiteral("Cannot create %1: %2").arg(f.fileName(), f.errorString()));
        log->close();
        idx->close();
        QFile::remove(log->fileName());
        QFile::remove(idx->fileName());
        return false;
    };
    if (!log->open(mode) || !TryLockLog(*log))
        return failed(*log);
    if (!idx->open(mode))
        return failed(*idx);

    // The first header has zero section bounds. It is rewritten below once the size of the
    // settings is known.
    header = THeader{};
    header.Version = LogFormat::Version;
    header.StartTime = Now();
    auto bytes = header.encode();
    if (!writeAll(*log, bytes.data(), HeaderSize) || !writeAll(*log, settings.constData(), settings.size()))
        return failed(*log);
    // Once the settings are in, the header says where the records begin, so a log whose
    // writer dies can still be read.
    header.SettingsStart = HeaderSize;
    header.SettingsEnd = HeaderSize + settings.size();
    bytes = header.encode();
    // After the header is rewritten, the file is positioned at SettingsEnd, where the first record
    // will go.
    if (!log->seek(0) || !writeAll(*log, bytes.data(), HeaderSize) || !log->seek(header.SettingsEnd)
        || !syncFile(log.get()))
        return failed(*log);

    fileName = name;
    logFolder = QFileInfo(name).absolutePath();
    logFile = std::move(log);
    idxFile = std::move(idx);
    // logPos is where the next record goes, buffered records included. writtenPos is the end of
    // what has reached the disk.
    logPos = writtenPos = header.SettingsEnd;
    writtenRecords = 0;
    writeError.clear();
    spaceCheckedAt = header.StartTime;   // the caller has just checked
    bytesSinceSpaceCheck = 0;
    // Writes the "NODES" work file at once, so a crash at any point leaves one for
    // FinishUnclosedLog.
    SaveNodesWork();
    return true;
}

bool TLogger::WouldPassCap(int64_t Extra) const
{
    // Estimates the size at close: the records, 4 bytes of index per record, the extra bytes, and
    // room for a full node table and the end byte. For a 100-byte message, Extra is 104.
    return logPos + 4 * header.RecordCount + Extra + CloseReserve > SizeCap;
}

void TLogger::LogMsg(const TConMsgView& Msg)
{
    if (!IsLogging() || !Msg.valid())
        return;
    if (SpaceLow()) {
        StopForLowSpace();
        return;
    }
    const int64_t need = Msg.Length() + 4;
    // At the cap the log is closed. With auto-logging on, the next log is started, and the message
    // is dropped only if no log runs or even the new log has no room for it.
    if (WouldPassCap(need)) {
        const QString full = fileName;
        LogOff();
        if (autoLogOn && regCtrl) {
            fileName = NextLogFileName();
            limit = LimitFor(logPath);
            if (limit < MinLogSpace || !StartLog(false))
                fileName.clear();
        }
        if (!IsLogging() || WouldPassCap(need)) {
            LogOff();
            SetStatus(QStringLiteral("%1 reached the largest size a log can have; logging stopped").arg(full));
            return;
        }
    }
    WriteRecord(Msg);
}

// Asking the disk costs a system call: once a second, or sooner after much was written.
bool TLogger::SpaceLow()
{
    const TDateTime now = Now();
    // For example, 200,000 bytes written 0.4 s after the last check returns false without a system
    // call. Either 1 MiB or one second forces a new check.
    if (bytesSinceSpaceCheck < SpaceCheckBytes && std::llabs(std::llround((now - spaceCheckedAt) * MsPerDay)) < SpaceCheckMs)
        return false;
    spaceCheckedAt = now;
    bytesSinceSpaceCheck = 0;
    const int64_t free = FreeSpace ? FreeSpace(logFolder) : -1;
    // Free space that cannot be read (−1) never counts as low.
    return free >= 0 && free < MinLogSpace;
}

bool TLogger::WriteRecord(const TConMsgView& Msg)
{
    const char* data = reinterpret_cast<const char*>(Msg.data());
    logBuf.insert(logBuf.end(), data, data + Msg.Length());
    // The entry is written in place: inserting 4 bytes would be a copy call of its own.
    const size_t entry = idxBuf.size();
    idxBuf.resize(entry + 4);
    // The index entry is logPos before it advances, which is the start position of this record in
    // the file.
    LE::put32(reinterpret_cast<uint8_t*>(idxBuf.data() + entry), uint32_t(logPos));
    logPos += Msg.Length();
    ++header.RecordCount;
    bytesSinceSpaceCheck += Msg.Length() + 4;
    // A full buffer is written now. Otherwise a single queued flush per turn of the event loop is
    // posted, and flushPosted keeps it to one.
    if (logBuf.size() >= FlushBytes) {
        Flush();
        // Flush may have ended logging after a write error, and then OnLog is not called.
        if (!IsLogging())
            return false;
    } else if (!flushPosted) {
        flushPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { flushPosted = false; Flush(); }, Qt::QueuedConnection);
    }
    if (OnLog)
        OnLog(this, Msg.Time());
    return true;
}

bool TLogger::WriteBuffers()
{
    if (logBuf.empty())
        return true;
    // The index is written only after the records are, so it never lists a record that failed to
    // reach the disk.
    bool ok = writeAll(*logFile, logBuf.data(), int64_t(logBuf.size()));
    if (!ok)
        writeError = logFile->errorString();
    else if (!(ok = writeAll(*idxFile, idxBuf.data(), int64_t(idxBuf.size()))))
        writeError = idxFile->errorString();
    logBuf.clear();
    idxBuf.clear();
    if (!ok) {
        // Neither file keeps a part of what failed: the log ends with the last whole write.
        logFile->resize(writtenPos);
        idxFile->resize(4 * writtenRecords);
        logFile->seek(writtenPos);
        idxFile->seek(4 * writtenRecords);
        logPos = writtenPos;
        header.RecordCount = writtenRecords;
        return false;
    }
    writtenPos = logPos;
    writtenRecords = header.RecordCount;
    return true;
}

void TLogger::Flush()
{
    // A write failure closes the log, and LogOff reports writeError.
    if (IsLogging() && !WriteBuffers())
        LogOff();
}

void TLogger::StopForLowSpace()
{
    LogOff();
    const QString text = QStringLiteral("Disk drive low on space. Logging stopped.");
    SetStatus(text);
    // Not from inside the message's delivery: the box runs an event loop of its own.
    if (Ui)
        QMetaObject::invokeMethod(
            this, [this, text] { if (Ui) Ui->Warn(text, QStringLiteral("Velkor Logger")); }, Qt::QueuedConnection);
}

void TLogger::LogOff()
{
    if (!IsLogging())
        return;
    // Kind 2 gathers each node's params and version records. The handlers run here may themselves
    // end logging, hence the second check.
    NotifyNodes(2);
    if (!IsLogging())
        return;
    // A failure here rolls the positions back and keeps writeError, which is reported at the end
    // of this method.
    WriteBuffers();

    // The records are on the disk and the header bounds them before the tail is written, so a
    // crash from here on still leaves every record readable.
    header.NodeTableStart = logPos;
    auto bytes = header.encode();
    bool ok = syncFile(logFile.get()) && logFile->seek(0) && writeAll(*logFile, bytes.data(), HeaderSize)
        && syncFile(logFile.get()) && logFile->seek(logPos);

    QByteArray tail;
    for (int n = 0; n < NodeCount; ++n) {
        // Only nodes with a non-empty params record get an entry, in node-number order.
        if (paramsTable[size_t(n)].Length() == 0)
            continue;
        TNodeEntry e{paramsTable[size_t(n)], versionTable[size_t(n)]};
        const qsizetype at = tail.size();
        tail.resize(at + NodeEntrySize);
        EncodeNodeEntry(e, reinterpret_cast<uint8_t*>(tail.data()) + at);
    }
    header.NodeTableEnd = header.NodeTableStart + tail.size();
    QFile index(idxFile->fileName());
    // The index is read back from the "IDX" work file through a fresh handle. It must hold exactly
    // 4 bytes per record, or the close counts as failed.
    const QByteArray entries = index.open(QIODevice::ReadOnly) ? index.read(4 * header.RecordCount) : QByteArray();
    ok = ok && entries.size() == 4 * header.RecordCount;
    tail.append(entries);
    tail.append(char(EndByte));
    header.IndexStart = header.NodeTableEnd;
    header.IndexEnd = header.IndexStart + 4 * header.RecordCount;
    header.EndTime = Now();
    bytes = header.encode();
    ok = ok && writeAll(*logFile, tail.constData(), tail.size()) && logFile->seek(0)
        && writeAll(*logFile, bytes.data(), HeaderSize) && syncFile(logFile.get());

    const QString name = fileName;
    // Taken before CloseLogFiles, while header still describes this log.
    const int64_t size = header.IndexEnd + 1;
    CloseLogFiles();
    if (ok) {
        QFile::remove(IndexWorkName(name));
        QFile::remove(NodesWorkName(name));
    } else {
        // The work files stay: a replay finishes the log from them.
        SetStatus(QStringLiteral("Closing %1 failed; it will be finished when it is replayed").arg(name));
    }
    // The nodes hear 3 only after both files are closed.
    NotifyNodes(3);
    if (OnLogOff)
        OnLogOff(this, name, size);
    LogStateList.Notify();
    // fileName is cleared only after OnLogOff and the state notification, so those handlers can
    // still see the name.
    fileName.clear();
    if (!writeError.isEmpty()) {
        const QString why = writeError;
        writeError.clear();
        SetStatus(QStringLiteral("Writing %1 failed (%2); logging stopped").arg(name, why));
    }
}

void TLogger::CloseLogFiles()
{
    logFile.reset();
    idxFile.reset();
    logBuf.clear();
    idxBuf.clear();
    nodesDirty = false;
}

void TLogger::SaveNodesWork()
{
    QByteArray table;
    for (int n = 0; n < NodeCount; ++n) {
        if (paramsTable[size_t(n)].Length() == 0)
            continue;
        const qsizetype at = table.size();
        table.resize(at + NodeEntrySize);
        EncodeNodeEntry(TNodeEntry{paramsTable[size_t(n)], versionTable[size_t(n)]},
                        reinterpret_cast<uint8_t*>(table.data()) + at);
    }
    // QSaveFile replaces the work file only on commit, so a crash never leaves a half-written
    // table. nodesDirty stays set on failure, so the next tick tries again.
    QSaveFile f(NodesWorkName(fileName));
    if (f.open(QIODevice::WriteOnly) && f.write(table) == table.size() && f.commit())
        nodesDirty = false;
}

int64_t TLogger::GetLogSize() const
{
    // While logging, this counts the records plus their index entries, but not the node table or
    // the end byte that the close adds.
    if (IsLogging())
        return logPos + 4 * header.RecordCount;
    if (IsReplaying())
        return replay.FileSize;
    return 0;
}

int64_t TLogger::RecordCount() const
{
    return IsReplaying() ? int64_t(replay.Index.size()) : header.RecordCount;
}

QString TLogger::NextLogFileName() const
{
    const QDir dir(logPath);
    if (AutoLogUseBase) {
        qlonglong n = 0;
        const QStringList names = dir.entryList({QStringLiteral("*") + QLatin1String(Extension)}, QDir::Files);
        // For example, with the base "AutoLog" and the files "AutoLog3.V4LOG", "autolog12.v4log"
        // and "AutoLogX.V4LOG", the numbers 3 and 12 are found and "X" is ignored, so the next
        // name is "AutoLog13.V4LOG".
        for (QString rest : names) {
            if (!rest.startsWith(autoLogBaseName, Qt::CaseInsensitive))
                continue;
            rest.remove(0, autoLogBaseName.size());
            rest.remove(QLatin1String(Extension), Qt::CaseInsensitive);
            bool ok = false;
            const qlonglong v = rest.toLongLong(&ok);
            if (ok)
                n = std::max(n, v);
        }
        return dir.filePath(autoLogBaseName + QString::number(n + 1) + QLatin1String(Extension));
    }
    const QString stamp = QLocale::c().toString(DoubleToDateTime(Now()), QStringLiteral("ddd_dd_MMM_hh_mm"));
    return FreeName(dir.filePath(stamp + QLatin1String(Extension)));
}

void TLogger::ClearParamsTable()
{
    for (TNodeParamsRec& p : paramsTable)
        p.Clear();
}

void TLogger::StoreParamsRec(const TNodeParamsRec& Rec)
{
    if (Rec.Length() == 0)
        return;
    // Stored at the slot given by the record's Tx. Empty records are ignored so they cannot wipe a
    // known node.
    paramsTable[Rec.Tx()] = Rec;
    // Only changes made while logging mark the "NODES" work file for rewriting at the next tick.
    nodesDirty = IsLogging();
}

void TLogger::StoreVersionRec(const TNodeVersionRec& Rec)
{
    if (Rec.Length() == 0)
        return;
    versionTable[Rec.Tx()] = Rec;
    nodesDirty = IsLogging();
}

void TLogger::NotifyNodes(int Kind)
{
    // A guarded pointer, because a node's handler may destroy the exchange. The walk stops once it
    // is gone.
    QPointer<TConExchange> ex = connection;
    if (!ex)
        return;
    for (int n = 0; n < NodeCount; ++n) {
        if (n == NodeQelm)
            continue;
        const TConNodeList* list = ex->GetNodeList(TNodes(n));
        if (!list || list->IsEmpty())
            continue;
        // Handlers may change the list: walk a guarded copy.
        QVarLengthArray<QPointer<TConNode>, 4> items;
        for (int i = 0; i < list->Count(); ++i)
            items.append(list->Items(i));
        // For kind 2, the first live node in the list with a non-empty version record supplies the
        // table entry. If none has one, the last live node's records stay.
        if (Kind == 2) {
            for (const QPointer<TConNode>& node : items) {
                if (!node)
                    continue;
                TNodeVersionRec v;
                TNodeParamsRec p;
                node->GetVersionRec(v);
                node->GetParamsRec(p);
                versionTable[size_t(n)] = v;
                paramsTable[size_t(n)] = p;
                if (v.Length() != 0)
                    break;
            }
        }
        for (const QPointer<TConNode>& node : items)
            if (node)
                node->LogEvent(Kind);
        if (!ex)
            return;
    }
    if (Kind == 2) {
        // Masters of the remote exchanges for nodes 1..254 then overwrite the local entries for
        // those nodes.
        for (int i = 0; i < ex->RemoteCount(); ++i) {
            const TBasicConExchange* remote = ex->GetRemote(i);
            for (int nd = 1; remote && nd <= 254; ++nd)
                if (TConNode* master = remote->GetMaster(TNodes(nd))) {
                    master->GetVersionRec(versionTable[size_t(nd)]);
                    master->GetParamsRec(paramsTable[size_t(nd)]);
                }
        }
    }
    if (Kind == 4)
        ReplayNodeTable();
}

void TLogger::TimerTick()
{
    // Each tick writes what is buffered, syncs both files, saves changed node records and closes a
    // log that has outgrown its limit or the cap. Only when idle with auto-logging on does it try
    // to start the next log.
    Flush();
    if (IsLogging()) {
        // Whatever was accepted in the last second reaches the disk.
        syncFile(logFile.get());
        syncFile(idxFile.get());
        if (nodesDirty)
            SaveNodesWork();
        if (GetLogSize() > limit || WouldPassCap(0))
            LogOff();
    }
    if (IsLogging() || IsReplaying() || !autoLogOn || !regCtrl || IsBlank(regCtrl->RegPath()))
        return;
    limit = LimitFor(logPath);
    if (limit < MinLogSpace) {
        const QString text = QStringLiteral("Not enough free space in %1 to start a log").arg(logPath);
        // The same message is not repeated on every tick while the space stays short.
        if (text != lastStatus)
            SetStatus(text);
        return;
    }
    fileName = NextLogFileName();
    StartLog(false);
}

// ---- settings -------------------------------------------------------------------------------

void TLogger::SetLogPath(const QString& Value)
{
    logPath = Value;
    if (OnLogInfoChanged)
        OnLogInfoChanged(this);
}

void TLogger::SetAutoLogBaseName(const QString& Value)
{
    autoLogBaseName = Value;
    if (OnLogInfoChanged)
        OnLogInfoChanged(this);
}

void TLogger::SetAutoLogOn(bool Value)
{
    autoLogOn = Value;
    if (OnLogInfoChanged)
        OnLogInfoChanged(this);
}

void TLogger::SetMaxSize(int Value)
{
    maxSize = Value;
    if (OnLogInfoChanged)
        OnLogInfoChanged(this);
}

void TLogger::SetReplaySpeed(int Value)
{
    replaySpeed = Value;
    if (OnLogInfoChanged)
        OnLogInfoChanged(this);
}

QString TLogger::GetLogInfo() const
{
    // The fields in order: path, base name, auto-logging flag, maximum size, replay speed.
    // SetLogInfo reads them in the same order.
    return JoinCommaText({logPath, autoLogBaseName, autoLogOn ? QStringLiteral("1") : QStringLiteral("0"),
                          QString::number(maxSize), QString::number(replaySpeed)});
}

void TLogger::SetLogInfo(const QString& Text)
{
    const QStringList items = SplitCommaText(Text);
    const QString on = items.value(2);
    logPath = items.value(0);
    autoLogBaseName = items.value(1);
    // A missing item reads as empty or 0. The flag is on for any non-empty value other than "0".
    autoLogOn = !on.isEmpty() && on != QLatin1String("0");
    maxSize = items.value(3).toInt();
    replaySpeed = items.value(4).toInt();
    if (Ui)
        Ui->RefreshSetup(this);
}

void TLogger::ShowSetup()
{
    if (Ui)
        Ui->ShowSetup(this);
}

void TLogger::LoadSettings()
{
    if (!regCtrl)
        return;
    logPath = regCtrl->ReadString(LogKey, QStringLiteral("LogPath"), QDir::currentPath());
    autoLogBaseName = regCtrl->ReadString(LogKey, QStringLiteral("AutoLogBaseName"), QStringLiteral("AutoLog"));
    autoLogOn = regCtrl->ReadBool(LogKey, QStringLiteral("AutoLogOn"), false);
    VuskF7On = regCtrl->ReadBool(LogKey, QStringLiteral("VuskF7On"), false);
    AutoLogUseBase = regCtrl->ReadBool(LogKey, QStringLiteral("AutoLogUseBase"), true);
    maxSize = regCtrl->ReadInteger(LogKey, QStringLiteral("MaxSize"), 0);
    replaySpeed = regCtrl->ReadInteger(LogKey, QStringLiteral("ReplaySpeed"), 0);
    // Set through SetLogSafetyMargin rather than stored directly.
    SetLogSafetyMargin(regCtrl->ReadInteger(LogKey, QStringLiteral("LogSafetyMargin"), 10));
    if (OnLogInfoChanged)
        OnLogInfoChanged(this);
}

void TLogger::SaveSettings()
{
    // Without a registry path nothing is written, so a logger that was never set up saves nothing.
    if (!regCtrl || IsBlank(regCtrl->RegPath()))
        return;
    regCtrl->WriteString(LogKey, QStringLiteral("LogPath"), logPath);
    regCtrl->WriteString(LogKey, QStringLiteral("AutoLogBaseName"), autoLogBaseName);
    regCtrl->WriteBool(LogKey, QStringLiteral("AutoLogOn"), autoLogOn);
    regCtrl->WriteBool(LogKey, QStringLiteral("VuskF7On"), VuskF7On);
    regCtrl->WriteBool(LogKey, QStringLiteral("AutoLogUseBase"), AutoLogUseBase);
    regCtrl->WriteInteger(LogKey, QStringLiteral("MaxSize"), maxSize);
    regCtrl->WriteInteger(LogKey, QStringLiteral("ReplaySpeed"), replaySpeed);
    regCtrl->WriteInteger(LogKey, QStringLiteral("LogSafetyMargin"), logSafetyMargin);
    regCtrl->WriteInteger(LogKey, QStringLiteral("Version"), LogFormat::Version);
}
