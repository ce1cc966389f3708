/*
 * Drives the Nav Setup popup through an abstract view and an optional host. Create copies the
 * node's parameter block and fills the view. The operator handlers edit only that copy and the
 * beep flag. Close writes the ID addressing byte and the ID set back to the node and the beep
 * switch to the window.
 */
#include "positioning/popups/quor_nav_app_setup.h"

#include "core/device_defs.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/popups/quor_nav_app_setup_host.h"

#include <algorithm>
#include <cstring>

// Each short ID mask name pairs with one transponder count, so an index valid in one table is
// valid in the other.
static_assert(IdMaskNamesShort.size() == QuorNavAppSetup::TransponderCounts.size());

namespace QuorNavAppSetup {

QString IdCodeName(int Idx)
{
    if (Idx < 0 || Idx >= int(IdMaskNamesShort.size()))
        return QString();
    return QString::fromLatin1(IdMaskNamesShort[size_t(Idx)]);
}

int TransponderCount(int Idx)
{
    if (Idx < 0 || Idx >= int(TransponderCounts.size()))
        return 0;
    return TransponderCounts[size_t(Idx)];
}

QStringList TransponderNames(int N)
{
    QStringList names;
    // The loop starts at 1 because ID 0 is the responder: N 16 gives T1..T15, and the cap keeps
    // names at T255 or below.
    for (int i = 1; i < std::min(N, MaxId + 1); ++i)
        names << QStringLiteral("T%1").arg(i);
    return names;
}

int TransponderColumns(int N)
{
    // 16 transponders give 4 columns; below 8 the integer division gives 0 or 1, so the floor
    // makes it at least 1.
    return std::max(1, N / 4);
}

} // namespace QuorNavAppSetup

namespace {

// 256 IDs at one bit each make 32 bytes of the ID set.
constexpr size_t appSetupIdSetBytes = (QuorNavAppSetup::MaxId + 1) / 8;

} // namespace

TQuorNavAppSetup::TQuorNavAppSetup(TQuorNavAppSetupView& View, TQuorNavAppSetupHost* Host) : view(View), host(Host)
{
}

void TQuorNavAppSetup::Create()
{
    view.ShowHints(host ? host->ShowHint() : true);
    // Without a host or node, params stays TQuorNavParams::Default().
    if (TConQuorNav* node = host ? host->QuorNavNode() : nullptr)
        params = node->Params();
    setupControls();
}

void TQuorNavAppSetup::setupControls()
{
    QStringList names;
    for (int i = 0; i < QuorNavAppSetup::OfferedIdCodes; ++i)
        names << QuorNavAppSetup::IdCodeName(i);
    // The copy is forced to index 4 before the list is built, so TransponderCount() gives 16 and
    // the list shows T1..T15 in 4 columns.
    params.Bytes[TQuorNavParams::At::IDCodeIdx] = uint8_t(QuorNavAppSetup::ForcedIdCodeIdx);
    view.ShowIdCodes(names, QuorNavAppSetup::ForcedIdCodeIdx, false);

    buildTransponderList(TransponderCount());
    showSelection();

    beepOnPingOk = host && host->BeepOnPingOk();
    view.ShowBeepOnPingOk(beepOnPingOk);

    TConQuorNav* node = host ? host->QuorNavNode() : nullptr;
    const bool responder = node && node->ResponderPresent;
    // Without a responder, bit 0 (R0) is cleared and the boxes are shown again, so Close sends R0
    // unselected.
    if (!responder) {
        params.SetInIDSet(0, false);
        showSelection();
    }
    view.ShowResponderEnabled(responder);
    view.ShowTransponderGroupEnabled(node && node->GetTransponderMode());
}

void TQuorNavAppSetup::buildTransponderList(int N)
{
    listCount = N;
    view.ShowTransponderList(N != 0, QuorNavAppSetup::TransponderColumns(N), QuorNavAppSetup::TransponderNames(N));
}

void TQuorNavAppSetup::showSelection()
{
    std::vector<bool> items;
    // Item i mirrors ID i + 1 for IDs 1..listCount-1; a count of 0 or 1 gives no items.
    for (int i = 0; i < std::max(0, listCount - 1); ++i)
        items.push_back(params.InIDSet(i + 1));
    view.ShowSelection(params.InIDSet(0), items);
}

void TQuorNavAppSetup::HintsClicked(bool On)
{
    if (host)
        host->SetShowHint(On);
}

void TQuorNavAppSetup::IdCodeChanged(int Index)
{
    // Indexes outside 0..4 are ignored; a valid one rebuilds the list for its count and reshows
    // the same ID set.
    if (Index < 0 || Index >= QuorNavAppSetup::OfferedIdCodes)
        return;
    params.Bytes[TQuorNavParams::At::IDCodeIdx] = uint8_t(Index);
    buildTransponderList(TransponderCount());
    showSelection();
}

void TQuorNavAppSetup::ResponderClicked(bool On)
{
    params.SetInIDSet(0, On);
}

void TQuorNavAppSetup::TransponderToggled(int Item, bool On)
{
    // The highest accepted item is 254, which is ID 255.
    if (Item < 0 || Item + 1 > QuorNavAppSetup::MaxId)
        return;
    params.SetInIDSet(Item + 1, On);
}

void TQuorNavAppSetup::Close()
{
    if (closed || !host)
        return;
    closed = true;
    if (TConQuorNav* node = host->QuorNavNode()) {
        // Only what this popup edits goes back: the window may have changed the rest of the
        // block (range, speed of sound, thresholds) while the popup was open.
        TQuorNavParams p = node->Params();
        p.Bytes[TQuorNavParams::At::IDCodeIdx] = params.IDCodeIdx();
        std::memcpy(p.Bytes.data() + TQuorNavParams::At::IDSet, params.Bytes.data() + TQuorNavParams::At::IDSet,
                    appSetupIdSetBytes);
        node->SetParams(p);
    }
    // The snail is rebuilt last, after the node and the window hold the new values.
    host->SetBeepOnPingOk(beepOnPingOk);
    host->USBLPPIPlotSnailChange();
}
