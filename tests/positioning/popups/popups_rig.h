#pragma once

// The positioning window as the "Nav Setup" popup sees it: a host over a real positioning node,
// keeping the window's hints and beep switch and what the node held when the PPI snail was
// rebuilt; a recording view of the popup's logic; and a window widget that is the popup's data
// object.

#include "positioning/node/con_quor_nav.h"
#include "positioning/popups/quor_nav_app_setup.h"
#include "positioning/popups/quor_nav_app_setup_host.h"

#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <optional>
#include <vector>

namespace PopupsRig {

struct TTestAppSetupHost : TQuorNavAppSetupHost
{
    TConQuorNav* Node = nullptr;
    bool Hints = true;
    bool Beep = false;
    QStringList Calls;
    // The node's ID set when the window was told to rebuild its snail.
    std::optional<TQuorNavParams> ParamsAtSnailChange;

    TConQuorNav* QuorNavNode() override { return Node; }
    bool ShowHint() const override { return Hints; }
    void SetShowHint(bool On) override
    {
        Calls << QStringLiteral("SetShowHint");
        Hints = On;
    }
    bool BeepOnPingOk() const override { return Beep; }
    void SetBeepOnPingOk(bool On) override
    {
        Calls << QStringLiteral("SetBeepOnPingOk");
        Beep = On;
    }
    void USBLPPIPlotSnailChange() override
    {
        Calls << QStringLiteral("USBLPPIPlotSnailChange");
        if (Node)
            ParamsAtSnailChange = Node->Params();
    }
};

// A window widget that is also the host: what the pane's form will be to the popup.
class TTestNavWindow : public QWidget, public TTestAppSetupHost
{
public:
    TTestNavWindow() { resize(640, 480); }
};

class TRecordingAppSetupView : public TQuorNavAppSetupView
{
public:
    QStringList Calls;
    bool Hints = false;
    QStringList IdCodes;
    int IdIndex = -1;
    bool IdEnabled = true;
    bool ListVisible = false;
    int Columns = 0;
    QStringList Items;
    bool Responder = false;
    std::vector<bool> Transponders;
    bool ResponderEnabled = true;
    bool GroupEnabled = true;
    bool Beep = false;

    void ShowHints(bool On) override
    {
        Calls << QStringLiteral("ShowHints");
        Hints = On;
    }
    void ShowIdCodes(const QStringList& Names, int Index, bool Enabled) override
    {
        Calls << QStringLiteral("ShowIdCodes");
        IdCodes = Names;
        IdIndex = Index;
        IdEnabled = Enabled;
    }
    void ShowTransponderList(bool Visible, int C, const QStringList& I) override
    {
        Calls << QStringLiteral("ShowTransponderList");
        ListVisible = Visible;
        Columns = C;
        Items = I;
    }
    void ShowSelection(bool R, const std::vector<bool>& T) override
    {
        Calls << QStringLiteral("ShowSelection");
        Responder = R;
        Transponders = T;
    }
    void ShowResponderEnabled(bool On) override { ResponderEnabled = On; }
    void ShowTransponderGroupEnabled(bool On) override { GroupEnabled = On; }
    void ShowBeepOnPingOk(bool On) override { Beep = On; }
};

// A parameter block with this ID setting and exactly these IDs in its set.
inline TQuorNavParams ParamsWith(int IdCodeIdx, std::initializer_list<int> Ids)
{
    TQuorNavParams p = TQuorNavParams::Default();
    p.Bytes[TQuorNavParams::At::IDCodeIdx] = uint8_t(IdCodeIdx);
    for (int k = 0; k < 256; ++k)
        p.SetInIDSet(k, false);
    for (int k : Ids)
        p.SetInIDSet(k, true);
    return p;
}

inline std::vector<int> IdsOf(const TQuorNavParams& P)
{
    std::vector<int> ids;
    for (int k = 0; k < 256; ++k)
        if (P.InIDSet(k))
            ids.push_back(k);
    return ids;
}

// The IDs the node's ping schedule addresses, in order (0 the responder).
inline std::vector<int> ScheduledIds(const TConQuorNav& Node)
{
    std::vector<int> ids;
    for (const TQuor100PingEntry& e : Node.Schedule())
        for (int id = 0; id < 16; ++id)
            if (e == QuorNav::PingEntry(id, Node.Params().IDCodeIdx())) {
                ids.push_back(id);
                break;
            }
    return ids;
}

} // namespace PopupsRig
