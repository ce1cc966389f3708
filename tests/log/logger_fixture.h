#pragma once

// A console's logging corner for the log tests: its own folder for logs, data and hive, a settings
// store, an in-process exchange with recording nodes on 20 (priority 100) and 255, a logger on a
// hand-set clock with an injected free-space figure, and a user interface stand-in.

#include "core/con_exchange.h"
#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "log/log_file.h"
#include "log/logger.h"
#include "log/logger_ui.h"
#include "platform/hive_codec.h"
#include "platform/reg_tree.h"
#include "support/hive_test_util.h"
#include "support/recording_node.h"
#include "support/scoped_env.h"

#include "log_messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace LogTest {

using TestSupport::TRecordingNode;

// A recording node that also keeps the logger's notices.
class EventNode : public TRecordingNode
{
public:
    using TRecordingNode::TRecordingNode;
    void LogEvent(int Kind) override
    {
        events.push_back(Kind);
        TRecordingNode::LogEvent(Kind);
    }
    std::vector<int> events;
};

class FakeReplayWindow : public TReplayWindow
{
public:
    explicit FakeReplayWindow(TLogger* l) : logger(l) {}
    void ShowAt(const QPoint& Pos) override { shownAt.push_back(Pos); }
    QPoint Position() const override { return position; }
    void ShowPosition(TDateTime Time) override { times.push_back(Time); }
    void ShowFlags(bool Cont, bool Pause, bool Sync, bool SyncEnabled) override
    {
        cont = Cont;
        pause = Pause;
        sync = Sync;
        syncEnabled = SyncEnabled;
    }
    // As the window does: closing it ends the replay.
    void Close() override
    {
        ++closes;
        logger->ReplayOff();
    }

    TLogger* logger;
    QPoint position{40, 50};
    std::vector<QPoint> shownAt;
    std::vector<TDateTime> times;
    bool cont = false, pause = false, sync = false, syncEnabled = true;
    int closes = 0;
};

class FakeUi : public TLoggerUi
{
public:
    bool AskLogFile(const QString& Folder, QString& FileName, bool& Overwrite) override
    {
        askedFolder = Folder;
        proposed = FileName;
        if (answer.isEmpty())
            return false;
        FileName = answer;
        Overwrite = overwrite;
        return true;
    }
    bool AskReplayFile(const QString& Folder, QString& FileName) override
    {
        askedFolder = Folder;
        FileName = answer;
        return !answer.isEmpty();
    }
    void Warn(const QString& Text, const QString& Caption) override { warnings.push_back(Caption + ": " + Text); }
    void ShowSetup(TLogger*) override { ++setups; }
    void RefreshSetup(TLogger*) override { ++refreshes; }
    TReplayWindow* CreateReplayWindow(TLogger* Logger) override
    {
        window = std::make_unique<FakeReplayWindow>(Logger);
        return window.get();
    }

    QString answer;
    bool overwrite = false;
    QString askedFolder, proposed;
    std::vector<QString> warnings;
    int setups = 0, refreshes = 0;
    std::unique_ptr<FakeReplayWindow> window;
};

// The records of a finished log, in order; empty (and Why set) when it does not read.
inline std::vector<QByteArray> recordsOf(const QString& file, QString* why = nullptr,
                                         LogFormat::TLogContents* contents = nullptr)
{
    QFile f(file);
    LogFormat::TLogContents log;
    std::vector<QByteArray> out;
    if (!f.open(QIODevice::ReadOnly) || !LogFormat::ReadLog(f, log, why))
        return out;
    for (int64_t pos : log.Index) {
        f.seek(pos);
        const QByteArray len = f.read(2);
        f.seek(pos);
        out.push_back(f.read(LE::get16(reinterpret_cast<const uint8_t*>(len.constData()))));
    }
    if (contents)
        *contents = log;
    return out;
}

// A finished log put together by hand, byte by byte, for files the logger would never write.
struct LogImage
{
    QByteArray snapshot = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n\"Caption\"=\"image\"\r\n";
    std::vector<QByteArray> records;
    std::vector<std::pair<TNodeParamsRec, TNodeVersionRec>> nodes;
    TDateTime start = timeAt(0), end = timeAt(100);

    QByteArray bytes() const
    {
        auto put32 = [](QByteArray& b, int64_t v) {
            uint8_t p[4];
            LE::put32(p, uint32_t(v));
            b.append(reinterpret_cast<const char*>(p), 4);
        };
        QByteArray body = snapshot;
        QByteArray index;
        const int64_t settingsEnd = 80 + snapshot.size();
        for (const QByteArray& r : records) {
            put32(index, 80 + body.size());
            body.append(r);
        }
        const int64_t nodeStart = 80 + body.size();
        for (const auto& [params, version] : nodes) {
            body.append(reinterpret_cast<const char*>(params.data()), int(TNodeParamsRec::Size));
            body.append(reinterpret_cast<const char*>(version.data()), int(TNodeVersionRec::Size));
        }
        const int64_t indexStart = 80 + body.size();
        QByteArray h("VelkorV4 Log File V1           \x1A");
        for (int64_t v : {int64_t(16), int64_t(80), settingsEnd, int64_t(records.size()), nodeStart, indexStart,
                          indexStart, indexStart + int64_t(index.size())})
            put32(h, v);
        uint8_t t[16];
        LE::putF64(t, start);
        LE::putF64(t + 8, end);
        h.append(reinterpret_cast<const char*>(t), 16);
        return h + body + index + "B";
    }
};

class LoggerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        env.set("VELKOR_HIVE", QFile::encodeName(dir.filePath(QStringLiteral("hive.reg"))));
        logs = dir.filePath(QStringLiteral("logs"));
        ASSERT_TRUE(QDir().mkpath(logs));
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        reg.WriteString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), QStringLiteral("Velkor test"));
        ex.AllowRemoteConnects = false;

        node20.params = makeRec<TNodeParamsRec>(20, mtBBUserData, 0x20);
        node20.version = makeRec<TNodeVersionRec>(20, mtVersionData, 0x21);
        for (TRecordingNode* n : {static_cast<TRecordingNode*>(&node20), &node255}) {
            n->SetConnection(&ex);
            n->SetActive(true);
        }

        logger.SetRegCtrl(&reg);
        logger.SetConnection(&ex);
        logger.Now = [this] { return clock; };
        logger.FreeSpace = [this](const QString&) { return freeSpace; };
        logger.OnStatus = [this](TLogger*, const QString& s) { statuses.push_back(s); };
        logger.Loaded();
        logger.SetLogPath(logs);
    }

    QString logFile(const QString& name) const { return QDir(logs).filePath(name); }

    // Logs n messages from node 20, one second apart from start, of varying sizes.
    std::vector<TConMsg> logSome(int n, double start = 0, uint32_t firstId = 1)
    {
        std::vector<TConMsg> sent;
        for (int i = 0; i < n; ++i) {
            sent.push_back(sequenceMsg(i, start, firstId));
            logger.LogMsg(sent.back());
        }
        return sent;
    }

    // Writes a finished log of n records and returns what it holds.
    std::vector<TConMsg> writeLog(const QString& name, int n)
    {
        EXPECT_TRUE(logger.LogOnFile(logFile(name)));
        auto sent = logSome(n);
        logger.LogOff();
        return sent;
    }

    QByteArray hiveText() { return Registry::HiveCodec::write(hive); }

    static void patch(const QString& file, qint64 at, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    QString logs;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TConExchange ex;
    EventNode node20{QStringLiteral("rec20"), 20, 100};
    TRecordingNode node255{QStringLiteral("rec255"), 255, 0};
    TDateTime clock = timeAt(0);
    int64_t freeSpace = int64_t(50) * 1000 * 1000 * 1000;
    std::vector<QString> statuses;
    TLogger logger;
};

} // namespace LogTest
