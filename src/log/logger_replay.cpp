// The replay side of TLogger: opening (and if need be finishing) a log, switching the settings
// to its snapshot, feeding its records to the exchange, pacing and the sound track.

#include "log/logger.h"

#include "core/avi_file.h"
#include "core/con_exchange.h"
#include "core/regedit4.h"
#include "core/registry_ctrl.h"
#include "log/logger_ui.h"
#include "log/wave_file.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcLogger)

using namespace LogFormat;

namespace {

// The log's settings snapshot is imported under this key, and during a replay the store's path
// points below it, so settings read while replaying come from the snapshot.
const QString SnapshotKey = QStringLiteral("\\V4Log");
// Where the store points while a replay closes: writes of the closing objects land there and
// go with the snapshot.
const QString ClosingKey = QStringLiteral("\\V4Log\\Closing");
// The fewest records a log must hold to be replayed; it is also the floor handed to
// FinishUnclosedLog when an unclosed log is finished.
constexpr int64_t MinReplayRecords = 3;

// Whole milliseconds between two date-times.
int64_t msBetween(TDateTime a, TDateTime b)
{
    // TDateTime counts days, so the difference is scaled to milliseconds. The 1e-3 lets a value
    // such as 249.9999999 still floor to 250. Because of fabs, the order of the two arguments does
    // not matter.
    return int64_t(std::floor(std::fabs(a - b) * MsPerDay + 1e-3));
}

// Returns the absolute folder plus the name without its last suffix, so "a.b.V4LOG" becomes
// "<folder>/a.b". The sound, video and log names are all built from this.
QString baseName(const QString& FileName)
{
    const QFileInfo fi(FileName);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
}

} // namespace

bool TLogger::Replay()
{
    if (!SelectReplayFile())
        return false;
    return ReplayFromFile(replayFileName);
}

// hasVideo and pacing are reset even when this returns false. The chosen folder becomes logPath,
// so the next dialog opens there.
bool TLogger::SelectReplayFile()
{
    hasVideo = false;
    pacingStarted = false;
    if (!idleWithPath())
        return false;
    replayFileName.clear();
    videoFileName.clear();
    QString name;
    if (!Ui || !Ui->AskReplayFile(logPath, name))
        return false;
    logPath = QFileInfo(name).absolutePath();
    replayFileName = name;
    return true;
}

bool TLogger::ReplayFromFile(const QString& FileName)
{
    if (!idleWithPath())
        return false;
    const QFileInfo fi(FileName);
    logPath = fi.absolutePath();
    // Any other extension is swapped for the log's, so picking "run.wav" replays "run" with the
    // log extension, if that file exists.
    replayFileName = fi.suffix().compare(QLatin1String("V4LOG"), Qt::CaseInsensitive) == 0
        ? fi.absoluteFilePath()
        : baseName(FileName) + QLatin1String(Extension);
    if (!QFileInfo(replayFileName).isFile()) {
        SetStatus(QStringLiteral("Replay of %1 failed: no such file").arg(replayFileName));
        replayFileName.clear();
        return false;
    }
    // Sound and video files are found by the log's base name. A sound track turns sync on so that
    // records follow real time alongside it.
    audioFileName = baseName(replayFileName) + QStringLiteral(".wav");
    hasAudio = QFileInfo(audioFileName).isFile();
    audioBroken = false;
    if (hasAudio)
        sync = true;
    videoFileName = baseName(replayFileName) + QStringLiteral(".avi");
    hasVideo = QFileInfo(videoFileName).isFile();
    videoFrameCount = 0;
    videoFrame = 0;
    // A video that cannot be opened keeps hasVideo with zero frames, so every position PlayRecord
    // works out for it is 0.
    if (hasVideo) {
        Avi::TReader video;
        if (video.Open(videoFileName))
            videoFrameCount = video.FrameCount();
        else
            SetStatus(QStringLiteral("No video frames to replay: %1").arg(video.Error()));
    }

    if (!OpenReplay()) {
        replayFileName.clear();
        hasAudio = hasVideo = false;
        return false;
    }
    if (OnReplayOpen)
        OnReplayOpen(this);
    // The settings and the window position are saved and read while the store still points at the
    // live path, before it is switched to the snapshot.
    SaveSettings();
    windowPos = regCtrl ? regCtrl->ReadPoint(QStringLiteral("Log"), QStringLiteral("Position"), QPoint(0, 0))
                        : QPoint(0, 0);

    // Kept so that ReplayOff can point the store back here.
    savedPath = regCtrl ? regCtrl->RegPath() : QString();
    if (UseRegistry && regCtrl && snapshotDir) {
        QString first;
        ReadRegEdit4FirstKey(snapshotDir->filePath(QStringLiteral("V4Log")), first);
        const qsizetype slash = first.indexOf(QLatin1Char('\\'));
        // The first key's text is taken from its first backslash, with its last character dropped:
        // "[ROOT\A\B]" gives "\A\B", and the store then reads "\V4Log\A\B". With no backslash, the
        // live path is placed under SnapshotKey.
        const QString path = slash >= 0 ? first.mid(slash, first.size() - slash - 1) : savedPath;
        regCtrl->SetRegPath(SnapshotKey + path);
    }

    if (Ui)
        replayWindow = Ui->CreateReplayWindow(this);
    ShowFlags();
    if (OnReplayStart)
        OnReplayStart(this);
    // OnReplayStart may have closed the replay already.
    if (!IsReplaying())
        return false;
    NotifyNodes(4);
    // Record 0 also starts the sound track.
    PlayRecord(0);
    if (replayWindow)
        replayWindow->ShowAt(windowPos);
    return IsReplaying();
}

bool TLogger::OpenReplay()
{
    // Each failure clears the parsed contents, the snapshot and the node table, and returns false.
    // This leaves replayFile unset, so the logger stays idle.
    const auto fail = [this](const QString& why) {
        SetStatus(QStringLiteral("Replay of %1 failed: %2").arg(replayFileName, why));
        replay = TLogContents{};
        snapshotDir.reset();
        ClearParamsTable();
        return false;
    };
    auto f = std::make_unique<QFile>(replayFileName);
    if (!f->open(QIODevice::ReadOnly))
        return fail(f->errorString());
    QString why;
    bool unfinished = false;
    if (!ReadLog(*f, replay, &why, &unfinished)) {
        if (!unfinished)
            return fail(why);
        // An unclosed log is closed here so FinishUnclosedLog can rewrite it, then read again from
        // the start. A second failure still fails the replay.
        f->close();
        int64_t recovered = 0;
        if (!FinishUnclosedLog(replayFileName, MinReplayRecords, &recovered, &why))
            return fail(why);
        SetStatus(QStringLiteral("%1 was not closed: %2 records recovered").arg(replayFileName).arg(recovered));
        if (!f->open(QIODevice::ReadOnly) || !ReadLog(*f, replay, &why))
            return fail(why);
    }
    if (int64_t(replay.Index.size()) < MinReplayRecords)
        return fail(QStringLiteral("it holds only %1 records").arg(qulonglong(replay.Index.size())));

    if (UseRegistry) {
        if (!regCtrl)
            return fail(QStringLiteral("no settings store"));
        snapshotDir = std::make_unique<QTemporaryDir>();
        // The bytes from SettingsStart to SettingsEnd are copied to a temporary file. A failed
        // seek or a short read leaves text shorter than size and fails the replay.
        const int64_t size = replay.Header.SettingsEnd - replay.Header.SettingsStart;
        QFile out(snapshotDir->filePath(QStringLiteral("V4Log")));
        QByteArray text;
        if (f->seek(replay.Header.SettingsStart))
            text = f->read(size);
        if (!snapshotDir->isValid() || text.size() != size || !out.open(QIODevice::WriteOnly)
            || out.write(text) != size)
            return fail(QStringLiteral("its settings snapshot cannot be read"));
        out.close();
        // Any earlier tree is removed first, and a failed import removes the partial one.
        regCtrl->DeleteKeyTree(SnapshotKey);
        if (!regCtrl->ImportFile(SnapshotKey, out.fileName())) {
            regCtrl->DeleteKeyTree(SnapshotKey);
            return fail(QStringLiteral("its settings snapshot cannot be imported"));
        }
    }

    // The live node tables are replaced by the log's own. Entries are kept only when they hold a
    // message, under that message's Tx byte, and each version goes to the same slot.
    ClearParamsTable();
    for (const TNodeEntry& e : replay.Nodes) {
        if (e.Params.Length() == 0)
            continue;
        paramsTable[e.Params.Tx()] = e.Params;
        versionTable[e.Params.Tx()] = e.Version;
    }
    // replayFile is set last, so IsReplaying turns true only after every step has succeeded.
    replayFile = std::move(f);
    currentRecord = 0;
    currentTime = 0;
    pacingStarted = false;
    return true;
}

void TLogger::ReplayNodeTable()
{
    QPointer<TConExchange> ex = connection;
    // A send can run handlers that close the replay or drop the exchange, so both are checked
    // before every send. Copies of the entries keep a ClearParamsTable during a send from changing
    // what is sent. Each node's version goes out before its params.
    for (int n = 0; n < NodeCount && ex && IsReplaying(); ++n) {
        const TNodeParamsRec params = paramsTable[size_t(n)];
        const TNodeVersionRec version = versionTable[size_t(n)];
        if (!params.view().valid())
            continue;
        if (version.view().valid())
            ex->Send(nullptr, version.Tx(), false, version.view());
        if (ex && IsReplaying())
            ex->Send(nullptr, params.Tx(), false, params.view());
    }
}

// currentRecord moves first, so a damaged record is skipped and the next turn goes on past it.
void TLogger::PlayRecord(int64_t Index)
{
    if (!IsReplaying() || Index < 0 || Index >= RecordCount())
        return;
    currentRecord = Index;
    const int64_t pos = replay.Index[size_t(Index)];
    const int64_t slot = RecordSlot(replay, Index);
    QByteArray rec;
    if (replayFile->seek(pos))
        rec = replayFile->read(2);
    // The record's first two bytes give its length, little-endian. It must be at least a message
    // header and fit in its slot: a length of 40 in a 48-byte slot reads 40 bytes, while 60 is
    // reported as damage.
    const int64_t len = rec.size() == 2 ? LE::get16(reinterpret_cast<const uint8_t*>(rec.constData())) : 0;
    if (len >= ConMsgHeaderSize && len <= slot && replayFile->seek(pos))
        rec = replayFile->read(len);
    if (len < ConMsgHeaderSize || len > slot || rec.size() != len) {
        SetStatus(QStringLiteral("Record %1 of %2 is damaged; skipped").arg(Index).arg(replayFileName));
        return;
    }
    const TConMsgView msg(reinterpret_cast<const uint8_t*>(rec.constData()), size_t(rec.size()));
    currentTime = msg.Time();
    // Restarting at record 0, for example when Cont loops, restarts pacing so the jump back in
    // time is not counted.
    if (Index == 0)
        pacingStarted = false;
    if (sync)
        Pace(currentTime);

    // These checks stop the rest of this method when a handler or the send closed the replay.
    QPointer<TLogger> self(this);
    if (OnLogReplayRecord)
        OnLogReplayRecord(this, msg);
    if (!self || !IsReplaying())
        return;
    if (TConExchange* ex = connection.data())
        ex->Send(nullptr, msg.Tx(), false, msg);
    if (!self || !IsReplaying())
        return;

    if (hasVideo) {
        const int64_t span = msBetween(EndTime(), StartTime());
        // The frame follows the share of the log's time span that has passed. A record 2500 ms
        // into a 10000 ms log with 400 frames shows frame 100.
        videoFrame = span > 0
            ? int64_t(double(msBetween(currentTime, StartTime())) / double(span) * double(videoFrameCount))
            : 0;
        VideoPosList.Notify();
    }
    if (Index == 0)
        StartAudio();
    if (replayWindow)
        replayWindow->ShowPosition(currentTime);
    if (OnReplay)
        OnReplay(this, currentTime);
}

// The first record fixes both anchors. After that the speed becomes how far the log's time runs
// ahead of real time, clamped to 5..5000 ms. A record 3000 ms in after 2800 ms of real time gives
// 200. Falling behind gives 5, because msBetween drops the sign of the difference.
void TLogger::Pace(TDateTime RecordTime)
{
    const TDateTime now = Now();
    if (!pacingStarted) {
        pacingStarted = true;
        realStart = now;
        recordStart = RecordTime;
        SetReplaySpeed(5);
        return;
    }
    const int64_t e = msBetween(RecordTime, recordStart);
    const int64_t r = msBetween(now, realStart);
    SetReplaySpeed(int(std::clamp<int64_t>(e - r, 5, 5000)));
}

void TLogger::HandleReplay()
{
    if (!IsReplaying())
        return;
    // At the last record, without Cont, the replay pauses rather than closing.
    if (currentRecord < RecordCount() - 1)
        PlayRecord(currentRecord + 1);
    else if (cont)
        PlayRecord(0);
    else
        SetPause(true);
}

void TLogger::HandleReplayTurn()
{
    const auto fastest = [this] { return IsReplaying() && !pause && replaySpeed == 0 && !sync; };
    if (!IsReplaying() || pause)
        return;
    if (!fastest())
        return HandleReplay();
    // The deadline is fixed once, and the do-while plays at least one record. Reaching the end,
    // which pauses, or any flag change ends the turn early.
    const int64_t until = ReplayClock() + ReplaySliceMs;
    do
        HandleReplay();
    while (fastest() && ReplayClock() < until);
}

void TLogger::SetCont(bool Value)
{
    cont = Value;
    if (OnCont)
        OnCont(this);
    ShowFlags();
}

void TLogger::SetPause(bool Value)
{
    pause = Value;
    // After a pause, pacing starts again so the paused time is not taken as lag.
    if (!Value)
        pacingStarted = false;
    if (OnPause)
        OnPause(this);
    ShowFlags();
}

void TLogger::SetSync(bool Value)
{
    sync = Value;
    // Pacing restarts from the next record played.
    if (Value)
        pacingStarted = false;
    if (OnSync)
        OnSync(this);
    ShowFlags();
}

void TLogger::ShowFlags()
{
    if (replayWindow)
        replayWindow->ShowFlags(cont, pause, sync, !hasAudio);
}

void TLogger::CloseReplay()
{
    // The window is closed first, then the logger's state is torn down.
    if (replayWindow)
        replayWindow->Close();
    ReplayOff();
}

void TLogger::ReplayOff()
{
    if (!IsReplaying())
        return;
    qCDebug(lcLogger) << "TLogger.ReplayOff";
    // The window pointer is only dropped here; its position is kept for the live store.
    if (replayWindow) {
        windowPos = replayWindow->Position();
        replayWindow = nullptr;
    }
    StopAudio();
    if (wave)
        wave->CloseDevice();
    if (regCtrl) {
        // While the objects close, the store points below the snapshot key. Their writes land
        // there and are deleted with the tree after OnReplayClose. Then the live path returns and
        // the window position is written to it. replayFile is still open during OnReplayClose, so
        // IsReplaying is true inside it.
        regCtrl->SetRegPath(ClosingKey);
        regCtrl->DeleteKeyTree(SnapshotKey);
    }
    snapshotDir.reset();
    ClearParamsTable();
    replayFileName.clear();
    NotifyNodes(5);
    if (OnReplayClose)
        OnReplayClose(this);
    replayFile.reset();
    replay = TLogContents{};
    if (regCtrl) {
        regCtrl->DeleteKeyTree(SnapshotKey);
        regCtrl->SetRegPath(savedPath);
        regCtrl->WritePoint(QStringLiteral("Log"), QStringLiteral("Position"), windowPos);
    }
    if (OnReplayFinish)
        OnReplayFinish(this);
}

// ---- sound ----------------------------------------------------------------------------------

void TLogger::AudioFailed(const QString& Why)
{
    // From now on StartAudio and ResumeAudio do nothing, until ReplayFromFile opens the next log.
    audioBroken = true;
    if (wave)
        wave->CloseDevice();
    SetStatus(QStringLiteral("Replay of %1 runs without sound: %2").arg(replayFileName, Why));
}

// The track plays from its start. The format is read again on every start, and a failure at any
// step only silences the sound.
void TLogger::StartAudio()
{
    if (!hasAudio || audioBroken)
        return;
    if (!wave)
        wave = std::make_unique<TWaveFileProcessor>();
    wave->Reset();
    wave->SetFileName(audioFileName);
    QString why;
    if (!TWaveFileProcessor::ReadFormat(audioFileName, audioFormat, &why))
        return AudioFailed(why);
    const TWaveChunk* data = wave->FindChunk("data");
    if (!data)
        return AudioFailed(audioFileName + QStringLiteral(" holds no sound data"));
    // A recording that never stopped says so by its size; any other short chunk is damage.
    if (data->Cut() && data->Size != WaveFile::Unfinished)
        return AudioFailed(audioFileName + QStringLiteral(" ends inside its sound data"));
    if (!wave->OpenDevice(audioFormat, &why) || !wave->Play(data->Data, &why))
        return AudioFailed(why);
}

void TLogger::StopAudio()
{
    if (wave)
        wave->Reset();
}

void TLogger::ResumeAudio()
{
    if (!hasAudio || audioBroken || !wave)
        return;
    const TWaveChunk* data = wave->FindChunk("data");
    if (!data)
        return;
    const double span = EndTime() - StartTime();
    const double fraction = span > 0 ? std::clamp((currentTime - StartTime()) / span, 0.0, 1.0) : 0.0;
    const int64_t align = std::max<int64_t>(audioFormat.BlockAlign, 1);
    // The byte offset follows the share of the log's time already played, rounded down to whole
    // blocks. A share of 0.333 of 1000 bytes with BlockAlign 4 starts at 332.
    const int64_t from = int64_t(fraction * double(data->Data.size())) / align * align;
    QString why;
    if (!wave->OpenDevice(audioFormat, &why) || !wave->Play(data->Data.mid(from), &why))
        AudioFailed(why);
}
