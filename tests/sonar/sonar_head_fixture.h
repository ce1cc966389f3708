#pragma once

// A scanning sonar controller on an exchange with the simulated head behind list 255 (answering
// at once, one line per tick), its settings under a head key of an in-memory hive, a clock and a
// logger stand-in.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "platform/reg_tree.h"
#include "sim/sim_head_node.h"
#include "sonar/con_sonar.h"
#include "support/head_line.h"
#include "support/recording_logger.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace SonarHeadFixture {

constexpr TNodes HeadNode = 2;
inline const QString VelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");
inline const QString HeadKey = QStringLiteral("Heads\\Sonar");
inline const QString AppKey = QStringLiteral("Apps\\Sonar\\Sonar");

// The head's aux text as it arrives on the head's list.
inline TConMsg auxLine(const QByteArray& Text)
{
    return TestSupport::auxText(HeadNode, Text);
}

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimeNow clock{nullptr, [] { return 5000u; }, [] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)); }};
    TestSupport::TRecordingLogger logger;
    TSimHeadNode sim{HeadNode};
    std::unique_ptr<TConSonar> sonar;
    std::vector<TConMsg> lines;   // what the controller raised as data
    QStringList events;

    Rig()
    {
        reg.SetRegPath(VelkorPath);
        logger.logging = true;
        ex.SetLogger(&logger);
        sim.SetConnection(&ex);
        sim.Synchronous = true;
        sim.Head().SetLinesPerTick(1);
        sim.Head().SetChannelFrequencies(325, 675);
        sim.SetActive(true);
        reg.WriteInteger(HeadKey, QStringLiteral("Node"), HeadNode);
        reg.WriteInteger(HeadKey, QStringLiteral("Priority"), 100);
        reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,3000"));
        reg.WriteString(HeadKey, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
        reg.WriteString(HeadKey, QStringLiteral("TxPulse"), QStringLiteral("40,400,10,30"));
        reg.WriteString(HeadKey, QStringLiteral("BinsPerMetre"), QStringLiteral("10,20,40,80"));
        reg.WriteInteger(HeadKey, QStringLiteral("MaxBins"), 800);
    }
    ~Rig()
    {
        sonar.reset();
        sim.SetActive(false);
        ex.SetLogger(nullptr);
    }

    template <class T = TConSonar>
    std::unique_ptr<T> make(const QString& name)
    {
        auto s = std::make_unique<T>();
        s->setObjectName(name);
        s->RegCtrl = &reg;
        s->Key = HeadKey;
        s->TimeNow = &clock;
        s->SetConnection(&ex);
        return s;
    }

    // The controller made, activated and recorded; the head ticked until it has sent a line.
    TConSonar& bringUp()
    {
        sonar = make(QStringLiteral("sonar"));
        TConSonar& s = *sonar;
        s.OnData = [this](TConHead*, TNodes, const TConMsgView& m) { lines.push_back(TConMsg::copyOf(m)); };
        s.OnMotorErr = [this](TConHead*, TNodes nd) { events << QStringLiteral("MotorErr %1").arg(nd); };
        s.OnUnitChange = [this](TConHead*, TNodes nd) { events << QStringLiteral("Units %1").arg(nd); };
        s.SetActive(true);
        tickUntil([this] { return !lines.empty(); });
        return s;
    }

    bool tickUntil(const std::function<bool()>& done, int ticks = 20)
    {
        for (int i = 0; i < ticks && !done(); ++i)
            sim.tick();
        return done();
    }

    // One alive period, so that whatever waits goes out.
    void tick() { sim.tick(); }

    // Head commands of sub-command sub that reached the head, oldest first.
    std::vector<TConMsg> commands(uint8_t sub) const
    {
        std::vector<TConMsg> out;
        for (const TConMsg& m : sim.Head().Received())
            if (m.MsgType() == mtHeadCommand && m.u8(HeadCommand::SubCommandOffset) == sub)
                out.push_back(m);
        return out;
    }
    std::vector<uint8_t> commandOrder() const
    {
        std::vector<uint8_t> out;
        for (const TConMsg& m : sim.Head().Received())
            if (m.MsgType() == mtHeadCommand)
                out.push_back(m.u8(HeadCommand::SubCommandOffset));
        return out;
    }

    // A message from the head, as a link hands it to the head's list.
    void fromHead(const TConMsg& m) { ex.Send(&sim, m.view().Tx(), false, m); }
};

// A shown window as the pane a controller's popups open in, with the popups the application
// key holds restored into it. It outlives the popups: the controller goes first.
struct PopupPane
{
    QWidget window;
    PopupPane(TConSonar& Controller, TRegistryCtrl& Reg)
    {
        window.resize(400, 300);
        window.show();
        Controller.PopupParent = &window;
        Controller.RestorePopups(&Reg, AppKey);
    }
};

} // namespace SonarHeadFixture
