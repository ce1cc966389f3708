#pragma once

// TLogger records the node traffic of the console into ".V4LOG" files (format in log_file.h)
// and replays them into the exchange. Idle, Logging and Replaying exclude each other.
//
// Writing is crash-safe: records and their index entries gather in memory and go to the kernel
// at the end of the event-loop pass that logged them (or once 64 KiB wait), and every timer
// tick syncs both files, so a killed console loses at most the pass it was in and a power cut
// about a second. Replay finishes a log whose writer never closed it, up to its last whole
// record. The free space is asked for once a second of Now, or after each MiB written.
//
// Positions in a log are 32-bit signed: a log closes before it, its index, a full node table
// and the end byte would pass SizeCap (2^31 - 1), checked for every message; with AutoLogOn the
// next log takes over at once.
//
// Main thread only. Handlers must not free the logger.

#include "core/date_time.h"
#include "core/frame_pace.h"
#include "core/logger_link.h"
#include "core/node_records.h"
#include "core/sys_utils.h"
#include "log/audio_device.h"
#include "log/log_file.h"

#include <QFile>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTemporaryDir;
class TConExchange;
class TLoggerUi;
class TRegistryCtrl;
class TReplayWindow;
class TTimerClient;
class TTimerList;
class TWaveFileProcessor;

class TLogger : public QObject, public TLoggerLink
{
    Q_OBJECT
    Q_PROPERTY(bool UseRegistry MEMBER UseRegistry)
    Q_PROPERTY(bool HasAudio READ HasAudio)
    Q_PROPERTY(bool HasVideo READ HasVideo)

public:
    using TEvent = std::function<void(TLogger* Sender)>;
    using TFileEvent = std::function<void(TLogger* Sender, const QString& FileName)>;
    using TTimeEvent = std::function<void(TLogger* Sender, TDateTime TimeStamp)>;

    static constexpr int64_t MinLogSpace = 100000;   // bytes a log needs to start, and to go on
    static constexpr int NodeCount = 256;

    explicit TLogger(QObject* owner = nullptr);
    // Closes a log, ends a replay, saves the settings.
    ~TLogger() override;

    // --- links ------------------------------------------------------------------------------
    TRegistryCtrl* RegCtrl() const;
    void SetRegCtrl(TRegistryCtrl* Value);
    TConExchange* Connection() const;
    void SetConnection(TConExchange* Value);
    TTimerList* TimerList() const;
    void SetTimerList(TTimerList* Value);
    // Not owned; clear it before the interface goes.
    TLoggerUi* Ui = nullptr;

    // Loads the settings, becomes the exchange's logger and joins the timer list.
    void Loaded();

    // --- TLoggerLink ------------------------------------------------------------------------
    bool IsLogging() const override { return logFile != nullptr; }
    bool IsReplaying() const override { return replayFile != nullptr; }
    // Appends a valid message while logging (one of Length 0 is not logged).
    void LogMsg(const TConMsgView& Msg) override;
    // Kept under the record's Tx byte; a record without a message is ignored.
    void StoreParamsRec(const TNodeParamsRec& Rec) override;
    void StoreVersionRec(const TNodeVersionRec& Rec) override;

    // --- writing ----------------------------------------------------------------------------
    // The "Record" command: OnCheckLogOn or the save dialog names the file.
    void LogOn();
    // Starts a log when idle and the disk allows it. A relative name is taken in LogPath, the
    // extension becomes ".V4LOG". An existing file is replaced only when Overwrite (confirmed by
    // the user); otherwise the log takes the first free name with "(2)", "(3)" ... before the
    // extension. OnLogOn reports the name used. False, with a status, when no log started.
    bool LogOnFile(const QString& FileName, bool Overwrite = false);
    void LogOff();
    int64_t GetLogSize() const;
    QString NextLogFileName() const;
    QString FileName() const { return fileName; }
    // When the current (or last) log began, on Now.
    TDateTime LogStartTime() const { return header.StartTime; }
    void ClearParamsTable();
    void NotifyNodes(int Kind);
    const TNodeParamsRec& ParamsEntry(TNodes Node) const { return paramsTable[Node]; }
    void TimerTick();
    // Hands the records logged so far to the kernel; a failed write stops the log.
    void Flush();

    // --- settings ("Log" key) ---------------------------------------------------------------
    QString LogPath() const { return logPath; }
    QString AutoLogBaseName() const { return autoLogBaseName; }
    bool AutoLogOn() const { return autoLogOn; }
    int MaxSize() const { return maxSize; }
    int ReplaySpeed() const { return replaySpeed; }
    int LogSafetyMargin() const { return logSafetyMargin; }
    void SetLogPath(const QString& Value);
    void SetAutoLogBaseName(const QString& Value);
    void SetAutoLogOn(bool Value);
    void SetMaxSize(int Value);
    void SetReplaySpeed(int Value);
    void SetLogSafetyMargin(int Value) { logSafetyMargin = LimitInt(0, 100, Value); }
    bool AutoLogUseBase = true;
    bool VuskF7On = false;
    bool UseRegistry = true;
    // Comma text: LogPath, AutoLogBaseName, AutoLogOn (0/1), MaxSize, ReplaySpeed.
    QString GetLogInfo() const;
    void SetLogInfo(const QString& Text);
    void ShowSetup();
    void LoadSettings();
    void SaveSettings();

    // --- replay -----------------------------------------------------------------------------
    bool Replay();
    bool SelectReplayFile();
    // Starts a replay; false, with a status naming the file and the reason, when it cannot.
    bool ReplayFromFile(const QString& FileName);
    void CloseReplay();
    void ReplayOff();
    // Plays the next record; at the last one loops (Cont) or pauses.
    void HandleReplay();
    // One turn of the replay window's pacing, unless paused: one record, or at the fastest
    // speed (ReplaySpeed 0, not synced) records one after another for up to ReplaySliceMs of
    // ReplayClock, so that the panes draw once a turn instead of once a record. It stops at
    // once when the replay pauses, leaves the fastest speed or closes.
    void HandleReplayTurn();
    void PlayRecord(int64_t Index);
    void SetCont(bool Value);
    void SetPause(bool Value);
    void SetSync(bool Value);
    bool Cont() const { return cont; }
    bool Pause() const { return pause; }
    bool Sync() const { return sync; }
    void StartAudio();
    void StopAudio();
    void ResumeAudio();

    QString ReplayFileName() const { return replayFileName; }
    QString AudioFileName() const { return audioFileName; }
    QString VideoFileName() const { return videoFileName; }
    bool HasAudio() const { return hasAudio; }
    bool HasVideo() const { return hasVideo; }
    int64_t VideoFrameCount() const { return videoFrameCount; }
    int64_t VideoFrame() const { return videoFrame; }
    int64_t CurrentRecord() const { return currentRecord; }
    int64_t RecordCount() const;
    TDateTime StartTime() const { return replay.Header.StartTime; }
    TDateTime EndTime() const { return replay.Header.EndTime; }
    TDateTime CurrentTime() const { return currentTime; }
    TWaveFileProcessor* WaveProcessor() const { return wave.get(); }

    TNotifyList LogStateList;
    TNotifyList VideoPosList;

    // --- events -----------------------------------------------------------------------------
    TFileEvent OnLogOn;
    std::function<void(TLogger* Sender, bool& Ok, QString& FileName)> OnCheckLogOn;
    std::function<void(TLogger* Sender, const QString& FileName, int64_t FileSize)> OnLogOff;
    TTimeEvent OnLog;
    TTimeEvent OnReplay;
    TEvent OnReplayOpen, OnReplayStart, OnReplayClose, OnReplayFinish, OnPause, OnCont, OnSync;
    std::function<void(TLogger* Sender, const TConMsgView& Msg)> OnLogReplayRecord;
    TEvent OnLogInfoChanged;
    // What went wrong (or was saved) without a dialog: a log that could not start or had to
    // stop, a replay refused or recovered, a record skipped, a sound track that cannot play.
    TFileEvent OnStatus;
    QString LastStatus() const { return lastStatus; }

    // --- injectable for tests ---------------------------------------------------------------
    // Bytes free for the user on the disk of Folder; -1 when unknown.
    std::function<int64_t(const QString& Folder)> FreeSpace;
    std::function<TDateTime()> Now;
    int64_t SizeCap = LogFormat::MaxPosition;
    // Milliseconds on a steady clock; a turn at the fastest speed lasts a frame's time on it.
    std::function<int64_t()> ReplayClock = [] { return FramePace::NowNs() / 1'000'000; };
    static constexpr int64_t ReplaySliceMs = FramePace::FrameMs;

private:
    bool idleWithPath() const;
    void SetStatus(const QString& Text);
    int64_t LimitFor(const QString& Folder) const;
    QString FreeName(const QString& Name) const;
    bool StartLog(bool Overwrite);
    bool CreateLogFile(bool Overwrite);
    bool WriteRecord(const TConMsgView& Msg);
    bool SpaceLow();
    bool WriteBuffers();
    bool WouldPassCap(int64_t Extra) const;
    void StopForLowSpace();
    void CloseLogFiles();
    void SaveNodesWork();
    void ReplayNodeTable();
    bool OpenReplay();
    void Pace(TDateTime RecordTime);
    void ShowFlags();
    void AudioFailed(const QString& Why);

    QPointer<TRegistryCtrl> regCtrl;
    QPointer<TConExchange> connection;
    QPointer<TTimerList> timerList;
    TTimerClient* timerClient = nullptr;

    QString logPath;
    QString autoLogBaseName = QStringLiteral("AutoLog");
    bool autoLogOn = false;
    int maxSize = 0;
    int replaySpeed = 0;
    int logSafetyMargin = 10;
    QString lastStatus;

    // writing
    QString fileName;
    QString logFolder;
    std::unique_ptr<QFile> logFile;
    std::unique_ptr<QFile> idxFile;
    LogFormat::THeader header;
    int64_t logPos = 0;          // the records' end, the buffered ones included
    int64_t limit = 0;
    // Records and index entries not yet written, and what the files hold before them.
    std::vector<char> logBuf, idxBuf;
    int64_t writtenPos = 0;
    int64_t writtenRecords = 0;
    bool flushPosted = false;
    QString writeError;   // why the last write failed, told when the log has closed
    TDateTime spaceCheckedAt = 0;
    int64_t bytesSinceSpaceCheck = 0;
    bool nodesDirty = false;
    std::array<TNodeParamsRec, NodeCount> paramsTable{};
    std::array<TNodeVersionRec, NodeCount> versionTable{};

    // replay
    QString replayFileName, audioFileName, videoFileName;
    std::unique_ptr<QFile> replayFile;
    LogFormat::TLogContents replay;
    std::unique_ptr<QTemporaryDir> snapshotDir;
    TReplayWindow* replayWindow = nullptr;
    QString savedPath;
    QPoint windowPos;
    bool hasAudio = false, hasVideo = false;
    bool cont = false, pause = false, sync = false;
    int64_t videoFrameCount = 0, videoFrame = 0;
    int64_t currentRecord = 0;
    TDateTime currentTime = 0;
    bool pacingStarted = false;
    TDateTime realStart = 0, recordStart = 0;
    bool audioBroken = false;   // the sound track failed once: the replay goes on without it
    TWaveFormat audioFormat;
    std::unique_ptr<TWaveFileProcessor> wave;
};
