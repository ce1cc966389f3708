#pragma once

// A Tavix pane's view that keeps what the pane showed, so its logic runs without its form; and a
// rig that runs a pane on an exchange with its settings in a hive of their own: two simulated pods
// (nodes 50 and 51), a simulated sonar (node 2) and bathy head (node 40), each answering at once,
// ticked by hand; the hand controller's events raised as its node raises them.

#include "core/con_vusk.h"
#include "instruments/bathy/con_bathy.h"
#include "instruments/pod/tavix_pane.h"
#include "sim/sim_head_node.h"
#include "sim/sim_qelm_card.h"
#include "sonar/son_plot.h"
#include "support/link_hook_capture.h"
#include "support/pane_console_fixture.h"
#include "support/pump.h"
#include "support/recording_pane_view.h"
#include "widgets/son_cols.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace TavixPaneFixture {

class TRecordingTavixView : public TestSupport::TRecordingPaneView<TTavixPaneView>
{
public:
    // --- the head pane's parts ------------------------------------------------------------------
    bool MasterCanSend = false;
    QString RangeFormat;
    void ShowVuskPanel(bool) override {}
    void ShowMaster(bool CanSend, bool) override { MasterCanSend = CanSend; }
    void SetRangeFormat(const QString& Format) override { RangeFormat = Format; }

    // --- read-outs ------------------------------------------------------------------------------
    std::map<std::pair<int, int>, QString> Texts;   // (pod, read-out)
    std::map<std::pair<int, int>, bool> Red;        // (pod, alarm)
    std::map<std::pair<int, int>, QString> Labels;  // (pod, label)
    std::array<double, 2> Turns{};
    void ShowReadout(int Pod, TavixReadouts::TPodReadout R, const QString& Text) override { Texts[{Pod, R}] = Text; }
    void ShowAlarm(int Pod, TavixReadouts::TAlarm A, bool IsRed) override { Red[{Pod, A}] = IsRed; }
    void ShowTurns(int Pod, double Value) override { Turns[Pod == 2 ? 1 : 0] = Value; }
    void ShowAttitude(int, double, double, double) override {}
    void ShowThicknessCaption(int, const QString&) override {}
    void ShowUnitLabel(int Pod, TavixReadouts::TUnitLabel L, const QString& Text) override { Labels[{Pod, L}] = Text; }
    QString text(int Pod, TavixReadouts::TPodReadout R) const
    {
        const auto i = Texts.find({Pod, R});
        return i == Texts.end() ? QString() : i->second;
    }
    bool red(int Pod, TavixReadouts::TAlarm A) const
    {
        const auto i = Red.find({Pod, A});
        return i != Red.end() && i->second;
    }

    // --- the pane's own -------------------------------------------------------------------------
    std::array<TTavixCameraLook, 2> Cameras{};
    int VuskPod = 0;
    bool SonarControls = false, FrequencyOn = false, Highlighted = false, TiltShown = false;
    std::array<bool, 3> HeadMenus{};   // sonar, bathy 1, bathy 2
    std::array<QString, 5> UserTexts;
    bool Hints = true;
    void ShowCameras(int Pod, const TTavixCameraLook& Look) override { Cameras[Pod == 2 ? 1 : 0] = Look; }
    void ShowVuskPod(int Pod) override { VuskPod = Pod; }
    void EnableSonarControls(bool Value, bool Frequency) override
    {
        SonarControls = Value;
        FrequencyOn = Frequency;
    }
    void HighlightSonarControls(bool Value) override { Highlighted = Value; }
    void ShowTilt(bool Show) override { TiltShown = Show; }
    void RefreshFrequency() override {}
    void EnableHeadMenus(bool Sonar, bool Bathy1, bool Bathy2) override { HeadMenus = {Sonar, Bathy1, Bathy2}; }
    void ShowUserTexts(const std::array<QString, 5>& Texts) override { UserTexts = Texts; }
    void ShowHints(bool On) override { Hints = On; }
};

inline const QString TavixAppKey = QStringLiteral("Apps\\Tavix\\Tavix");
inline const QString TavixPod1Key = QStringLiteral("Heads\\Tavix 1");
inline const QString TavixPod2Key = QStringLiteral("Heads\\Tavix 2");
inline const QString TavixSonarKey = QStringLiteral("Heads\\Sonar");
inline const QString TavixBathyKey = QStringLiteral("Heads\\Bathy 40");
constexpr TNodes TavixPod1Node = 50, TavixPod2Node = 51, TavixSonarNode = 2, TavixBathyNode = 40;

// The parameter bytes a pod was sent, oldest first.
inline std::vector<std::array<uint8_t, 7>> tavixParamsSent(const TSimHead& Head)
{
    std::vector<std::array<uint8_t, 7>> out;
    for (const TConMsg& m : Head.Received())
        if (m.MsgType() == mtTavixParams && m.Length() >= 22) {
            std::array<uint8_t, 7> p{};
            for (int i = 0; i < 7; ++i)
                p[size_t(i)] = m.u8(size_t(15 + i));
            out.push_back(p);
        }
    return out;
}

struct TavixRig : PaneConsoleFixture::PaneConsole
{
    TestSupport::LinkHookCapture hooks;
    TSimHeadNode pod1{TavixPod1Node}, pod2{TavixPod2Node}, sonar{TavixSonarNode}, bathy{TavixBathyNode};
    TSonPlot plot;
    TSonCols colours;
    TRecordingTavixView view;
    std::unique_ptr<TTavixPane> pane;

    TavixRig() : PaneConsole(QDateTime(QDate(2026, 12, 14), QTime(12, 0, 0)))
    {
        for (TSimHeadNode* s : sims()) {
            s->SetConnection(&ex);
            s->Synchronous = true;
        }
        pod1.Head().SetTavixPod(true);
        pod2.Head().SetTavixPod(true);
        bathy.Head().SetBathy(4);
        for (TSimHeadNode* s : sims())
            s->Head().SetLinesPerTick(1);   // one answer a tick: a request-answer loop never spins
        plot.Loaded();
        for (TSimHeadNode* s : sims())
            s->SetActive(true);

        const auto head = [this](const QString& Key, TNodes Node) {
            reg.WriteInteger(Key, QStringLiteral("Node"), Node);
            reg.WriteInteger(Key, QStringLiteral("Priority"), 100);
        };
        head(TavixPod1Key, TavixPod1Node);
        head(TavixPod2Key, TavixPod2Node);
        const uint8_t params[7] = {1, 0, 0, 0, 0, 0, 0};
        reg.WriteBinary(TavixPod1Key, QStringLiteral("Params"), params, 7);
        reg.WriteBinary(TavixPod2Key, QStringLiteral("Params"), params, 7);
        head(TavixSonarKey, TavixSonarNode);
        reg.WriteString(TavixSonarKey, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,3000"));
        reg.WriteString(TavixSonarKey, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
        head(TavixBathyKey, TavixBathyNode);
        reg.WriteString(TavixAppKey, QStringLiteral("Head"), QStringLiteral("Tavix 1"));
        reg.WriteString(TavixAppKey, QStringLiteral("Head2"), QStringLiteral("Tavix 2"));
        reg.WriteString(TavixAppKey, QStringLiteral("SonHead1"), QStringLiteral("Sonar"));
        reg.WriteString(TavixAppKey, QStringLiteral("BathyHead1"), QStringLiteral("Bathy 40"));
        give(view, TavixAppKey, TavixPod1Key);
    }
    ~TavixRig()
    {
        pane.reset();
        for (TSimHeadNode* s : sims())
            s->SetActive(false);
    }
    TavixRig(const TavixRig&) = delete;
    TavixRig& operator=(const TavixRig&) = delete;

    std::array<TSimHeadNode*, 4> sims() { return {&pod1, &pod2, &sonar, &bathy}; }
    TSimHead& podHead(int Pod) { return Pod == 2 ? pod2.Head() : pod1.Head(); }

    // A pane made and started on the settings as they stand (the previous one closed first).
    TTavixPane& start()
    {
        close();
        pane = std::make_unique<TTavixPane>(plot, colours, view, parts());
        pane->Start();
        return *pane;
    }
    // Saved (as the shell saves before closing), then closed.
    void close()
    {
        if (!pane)
            return;
        pane->SaveSettings();
        pane.reset();
    }

    // The readings the pane keeps for the picture's next frame, shown: the frame or their own
    // pace brings them.
    bool showReadings()
    {
        return TestSupport::pumpUntil([this] { return !pane->Readouts().Owed(); });
    }

    // One alive period of every head.
    void tick(int Times = 1)
    {
        for (int i = 0; i < Times; ++i)
            for (TSimHeadNode* s : sims())
                s->tick();
    }
    bool tickUntil(const std::function<bool()>& Done, int Ticks = 30)
    {
        for (int i = 0; i < Ticks && !Done(); ++i)
            tick();
        return Done();
    }

    // The hand controller's events for one data message: keys going down and up, then the state.
    void vusk(uint16_t State, uint16_t Down = 0, uint16_t Up = 0)
    {
        TConVusk& v = pane->Vusk();
        for (int k = 0; k < ButCodeCount; ++k)
            if (Down & (1u << k))
                v.OnVuskKey(&v, TButCodes(k));
        for (int k = 0; k < ButCodeCount; ++k)
            if (Up & (1u << k))
                v.OnVuskKeyUp(&v, TButCodes(k));
        v.OnVuskKeyState(&v, TButCodeSet::fromWord(State), TButCodeSet::fromWord(Down), TButCodeSet::fromWord(Up));
    }
};

} // namespace TavixPaneFixture
