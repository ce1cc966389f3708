#pragma once

// What the record and replay tests share: the replay file asked of the operator answered by the
// test (the replay window stays the console's own, which paces the replay), the tools menu's
// view kept, the tools wired to the logger and the head as the window wires them, a GPS line as
// a receiver's link hands it to node 245, and a finished log's records read back.

#include "core/byte_order.h"
#include "core/con_defs.h"
#include "core/con_msg.h"
#include "core/date_time.h"
#include "log/log_file.h"
#include "log/logger.h"
#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/sonar_head/pellix_sonar_head_fixture.h"
#include "pellix/tools/pellix_tools.h"
#include "shell/shell_logger_ui.h"
#include "sim/sim_nmea_instrument.h"
#include "sonar/con_sonar.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace PellixReplay {

// The console's logger dialogs, but the replay file is the test's.
class TScriptedLoggerUi : public TShellLoggerUi
{
public:
    QString ReplayFile;
    bool AskReplayFile(const QString&, QString& FileName) override
    {
        if (ReplayFile.isEmpty())
            return false;
        FileName = ReplayFile;
        return true;
    }
};

class TRecordingToolsView : public Pellix::TPellixToolsView
{
public:
    void SetItemVisible(Pellix::TToolsItem Item, bool Visible) override { Visible_[Item] = Visible; }
    void SetItemChecked(Pellix::TToolsItem Item, bool Checked) override { Checked_[Item] = Checked; }
    void SetItemEnabled(Pellix::TToolsItem Item, bool Enabled) override { Enabled_[Item] = Enabled; }
    void SetItemCaption(Pellix::TToolsItem Item, const QString& Caption) override { Captions[Item] = Caption; }
    void ShowLogStatus(const QString& Text) override
    {
        Status = Text;
        Statuses << Text;
    }
    void HideStatus() override { Status.clear(); }
    void SetReplayLocked(bool Locked) override { ReplayLocked = Locked; }

    std::map<Pellix::TToolsItem, bool> Visible_, Checked_, Enabled_;
    std::map<Pellix::TToolsItem, QString> Captions;
    QString Status;        // empty while hidden
    QStringList Statuses;  // every text shown, in order
    bool ReplayLocked = false;
};

// The tools menu's logic on the logger's events and the head's gain and range, as the window
// joins them; undone when it goes.
class TToolsWiring : public QObject
{
public:
    TToolsWiring(Pellix::TPellixTools& Tools, TLogger& Logger, Pellix::TPellixSonarHead& Head,
                 PellixSonarHeadFixture::TRecordingPellixSonarView& View)
        : logger(Logger)
    {
        Tools.AttachHead(Head.SonClient(), &Head.Globals());
        Logger.OnLog = [&Tools](TLogger*, TDateTime) { Tools.Logged(); };
        Logger.OnReplay = [&Tools](TLogger*, TDateTime) { Tools.Replayed(); };
        Logger.OnReplayOpen = [&Tools, &View](TLogger*) {
            View.Replaying = true;
            Tools.ReplayOpened();
        };
        Logger.OnReplayClose = [&Tools, &View](TLogger*) {
            Tools.ReplayClosed();
            View.Replaying = false;
        };
        Logger.LogStateList.Add(this, [&Tools](QObject*) { Tools.LogStateChanged(); });
    }
    ~TToolsWiring() override
    {
        logger.OnLog = nullptr;
        logger.OnReplay = nullptr;
        logger.OnReplayOpen = nullptr;
        logger.OnReplayClose = nullptr;
        logger.LogStateList.Remove(this);
    }
    TToolsWiring(const TToolsWiring&) = delete;
    TToolsWiring& operator=(const TToolsWiring&) = delete;

private:
    TLogger& logger;
};

// A receiver's sentence as its serial link hands it on: generic data of kind 5 from node 245.
inline TConMsg GpsLine(const QByteArray& Sentence, TDateTime Time)
{
    constexpr int lenAt = ConMsgHeaderSize, kindAt = ConMsgHeaderSize + 2, dataAt = ConMsgHeaderSize + 4;
    TConMsg m(uint16_t(dataAt + Sentence.size()));
    m.setTime(Time);
    m.setTx(NodeGps);
    m.setRx(NodeConsole);
    m.setMsgType(mtGenericData);
    m.setSeq(SeqSingle);
    m.setNode(NodeGps);
    m.setU16(lenAt, uint16_t(Sentence.size()));
    m.setU16(kindAt, 5);
    m.setBytes(dataAt, Sentence.constData(), size_t(Sentence.size()));
    return m;
}

// A fix with its date and time: the sentence a receiver sets the computer's clock from.
inline QByteArray TimedFix()
{
    return TSimNmeaInstrument::Sentence("GPRMC,120001.00,A,5730.1001,N,00205.2001,W,0.5,54.7,151226,,,A");
}

// The records of a finished log, in order; empty (and Why set) when it does not read.
inline std::vector<TConMsg> LogRecords(const QString& File, QString* Why = nullptr)
{
    QFile f(File);
    LogFormat::TLogContents log;
    std::vector<TConMsg> out;
    if (!f.open(QIODevice::ReadOnly) || !LogFormat::ReadLog(f, log, Why))
        return out;
    for (int64_t pos : log.Index) {
        f.seek(pos);
        const QByteArray len = f.read(2);
        if (len.size() != 2)
            break;
        f.seek(pos);
        const QByteArray rec = f.read(LE::get16(reinterpret_cast<const uint8_t*>(len.constData())));
        out.push_back(TConMsg::copyOf(TConMsgView(reinterpret_cast<const uint8_t*>(rec.constData()), size_t(rec.size()))));
    }
    return out;
}

inline std::vector<TConMsg> OfType(const std::vector<TConMsg>& Msgs, uint8_t Type)
{
    std::vector<TConMsg> out;
    std::copy_if(Msgs.begin(), Msgs.end(), std::back_inserter(out), [Type](const TConMsg& m) { return m.MsgType() == Type; });
    return out;
}

inline QByteArray BytesOf(const TConMsg& M)
{
    return QByteArray(reinterpret_cast<const char*>(M.data()), M.Length());
}

// Every byte but the time stamp, which the console puts on a message as it arrives.
inline QByteArray BytesWithoutTime(const TConMsg& M)
{
    QByteArray b = BytesOf(M);
    if (b.size() >= ConMsgHeaderSize)
        b.replace(ConMsgOffset::Time, 8, QByteArray(8, '\0'));
    return b;
}

} // namespace PellixReplay
