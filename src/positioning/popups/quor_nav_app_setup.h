#pragma once

// TQuorNavAppSetup: what the positioning window's "Nav Setup" popup does, apart from its widgets.
// It works on a copy of the node's parameter block taken as it opens: the ID addressing (always
// "IdM 1-15" here), the responder R0 and the transponders T1.. to ping (the ID set, bit n for ID
// n). As it closes the node takes the selection and rebuilds its ping schedule, the window takes
// the beep switch and rebuilds its PPI snail. Whatever shows goes through TQuorNavAppSetupView.

#include "positioning/node/quor_nav_params.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

struct TQuorNavAppSetupHost;

namespace QuorNavAppSetup {

// The ID addressing table: the names of core's IdMaskNamesShort with the size N of each ID space
// (the list shows T1 .. T(N - 1)).
inline constexpr std::array<int, 9> TransponderCounts = {0, 2, 4, 8, 16, 32, 64, 128, 255};
// The popup offers the first five and always shows, and stores, the fifth.
constexpr int OfferedIdCodes = 5;
constexpr int ForcedIdCodeIdx = 4;
constexpr int MaxId = 255;

QString IdCodeName(int Idx);              // empty outside the table
int TransponderCount(int Idx);            // 0 outside the table
QStringList TransponderNames(int N);      // "T1" .. "T(N - 1)"
int TransponderColumns(int N);            // N div 4, at least one

} // namespace QuorNavAppSetup

class TQuorNavAppSetupView
{
public:
    virtual ~TQuorNavAppSetupView() = default;
    virtual void ShowHints(bool On) = 0;
    // The ID setting's list, the item shown and whether it may be changed.
    virtual void ShowIdCodes(const QStringList& Names, int Index, bool Enabled) = 0;
    // The transponder group refilled: shown or hidden, its columns and items.
    virtual void ShowTransponderList(bool Visible, int Columns, const QStringList& Items) = 0;
    // The responder's box and each transponder box (item i for ID i + 1) ticked.
    virtual void ShowSelection(bool Responder, const std::vector<bool>& Transponders) = 0;
    virtual void ShowResponderEnabled(bool On) = 0;
    virtual void ShowTransponderGroupEnabled(bool On) = 0;
    virtual void ShowBeepOnPingOk(bool On) = 0;
};

class TQuorNavAppSetup
{
public:
    // Host may be none: the popup then shows the default block and writes nothing back.
    TQuorNavAppSetup(TQuorNavAppSetupView& View, TQuorNavAppSetupHost* Host);

    // The popup made: the window's hints, the node's block copied, the controls set up.
    void Create();
    // The popup released: the ID setting and ID set to the node (which rebuilds its schedule),
    // the beep switch to the window, then the window's PPI snail rebuilt. Once only.
    void Close();

    // --- the operator's changes ---------------------------------------------------------------
    void HintsClicked(bool On);
    void IdCodeChanged(int Index);
    void ResponderClicked(bool On);
    void TransponderToggled(int Item, bool On);   // item i stands for ID i + 1
    void BeepClicked(bool On) { beepOnPingOk = On; }

    const TQuorNavParams& Params() const { return params; }
    bool BeepOnPingOk() const { return beepOnPingOk; }
    int TransponderCount() const { return QuorNavAppSetup::TransponderCount(params.IDCodeIdx()); }

private:
    void setupControls();
    void buildTransponderList(int N);
    void showSelection();

    TQuorNavAppSetupView& view;
    TQuorNavAppSetupHost* host;
    TQuorNavParams params = TQuorNavParams::Default();
    int listCount = 0;   // the transponder count the list was built for
    bool beepOnPingOk = false;
    bool closed = false;
};
