#pragma once

// The pod read-outs over a recording view: the settings in an in-memory hive under the Tavix
// pane's key, every text, colour, turns value and caption the logic shows kept per pod, beeps
// captured; and pod records made from a few values.

#include "core/registry_ctrl.h"
#include "instruments/pod/con_tavix.h"
#include "instruments/pod/tavix_readouts.h"
#include "platform/reg_tree.h"
#include "support/link_hook_capture.h"
#include "support/pane_console_fixture.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace TavixReadoutsFixture {

inline const QString TavixReadoutsKey = QStringLiteral("Apps\\Tavix\\Tavix");

class RecordingReadoutsView : public TTavixReadoutsView
{
public:
    TRegistryCtrl* Settings = nullptr;
    QString Key;
    bool Replaying = false;

    std::map<std::pair<int, TavixReadouts::TPodReadout>, QString> Texts;
    std::map<std::pair<int, TavixReadouts::TAlarm>, bool> Red;
    std::map<std::pair<int, TavixReadouts::TUnitLabel>, QString> Labels;
    std::map<int, std::vector<double>> TurnsShown;
    std::map<int, QStringList> Captions;
    struct Attitude { double Pitch = 0, Roll = 0, Heading = 0; };
    std::map<int, Attitude> Attitudes;
    int LabelCalls = 0;
    // Every read-out and alarm the logic showed, in order, and how often it showed an attitude.
    std::vector<std::pair<int, TavixReadouts::TPodReadout>> ReadoutCalls;
    std::vector<std::pair<int, TavixReadouts::TAlarm>> AlarmCalls;
    int AttitudeCalls = 0;

    TRegistryCtrl* PaneSettings() const override { return Settings; }
    QString PaneKey() const override { return Key; }
    bool PaneReplaying() const override { return Replaying; }

    void ShowReadout(int Pod, TavixReadouts::TPodReadout R, const QString& Text) override
    {
        Texts[{Pod, R}] = Text;
        ReadoutCalls.emplace_back(Pod, R);
    }
    void ShowAlarm(int Pod, TavixReadouts::TAlarm A, bool IsRed) override
    {
        Red[{Pod, A}] = IsRed;
        AlarmCalls.emplace_back(Pod, A);
    }
    void ShowTurns(int Pod, double Value) override { TurnsShown[Pod].push_back(Value); }
    void ShowAttitude(int Pod, double Pitch, double Roll, double Heading) override
    {
        Attitudes[Pod] = {Pitch, Roll, Heading};
        ++AttitudeCalls;
    }
    void ShowThicknessCaption(int Pod, const QString& Caption) override { Captions[Pod] << Caption; }
    void ShowUnitLabel(int Pod, TavixReadouts::TUnitLabel L, const QString& Text) override
    {
        ++LabelCalls;
        Labels[{Pod, L}] = Text;
    }

    QString text(int Pod, TavixReadouts::TPodReadout R) const
    {
        const auto it = Texts.find({Pod, R});
        return it == Texts.end() ? QStringLiteral("<none>") : it->second;
    }
    bool red(int Pod, TavixReadouts::TAlarm A) const
    {
        const auto it = Red.find({Pod, A});
        return it != Red.end() && it->second;
    }
    double turns(int Pod) const
    {
        const auto it = TurnsShown.find(Pod);
        return it == TurnsShown.end() || it->second.empty() ? 0.0 : it->second.back();
    }
};

// A pod that has reported, is active and has every reading quiet and valid but the attitude.
inline TTavixValues PodValues(double Psi = 0, double PodTemp = 10)
{
    TTavixValues v;
    v.Active = true;
    v.HasData = true;
    v.Psi = Psi;
    v.PodTemp = PodTemp;
    v.V55 = {0, 24, 100, 0};   // battery 24, leak 100
    return v;
}

inline TTavixValues Heading(double Degrees)
{
    TTavixValues v = PodValues();
    v.AttValid = true;
    v.Heading = Degrees;
    return v;
}

struct ReadoutsHarness
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    RecordingReadoutsView view;
    TTavixReadouts readouts{view};
    TestSupport::LinkHookCapture hooks;

    ReadoutsHarness()
    {
        reg.SetRegPath(PaneConsoleFixture::PaneConsoleVelkorPath);
        view.Settings = &reg;
        view.Key = TavixReadoutsKey;
    }
    ReadoutsHarness(const ReadoutsHarness&) = delete;
    ReadoutsHarness& operator=(const ReadoutsHarness&) = delete;

    bool stored(const QString& Name) { return reg.ValueExists(TavixReadoutsKey, Name); }
    double storedFloat(const QString& Name) { return reg.ReadFloat(TavixReadoutsKey, Name, -12345); }
    int beeps() const { return int(hooks.beeps.size()); }
    // Headings one message each.
    void headings(int Pod, std::initializer_list<double> Degrees)
    {
        for (double d : Degrees)
            readouts.PodData(Pod, Heading(d));
    }
};

} // namespace TavixReadoutsFixture
