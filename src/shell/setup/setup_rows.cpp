/*
 * Turns what a TSetupNodeQuery reports about one node into a row of the node list: a state with
 * its text, colour and read-only flag, an identity string, and the actions offered. NodeState,
 * CpuIdText and OfferedActions ask Q about config, versions and file presence. The other functions
 * only map enum values to text or colour. Nothing is kept between calls, so rows can be built in
 * any order.
 */
#include "shell/setup/setup_rows.h"

#include "links/con_setup.h"

namespace SetupRows {

// Precedence: a timeout outranks everything, then a node with no user config is unknown. Otherwise
// firmware decides OK or Update, a stale FPGA overrides either, and the daughter FPGA counts only
// when all else is OK. Example: stale firmware and stale daughter FPGA give nsUpdate, because s is
// no longer nsOk.
TNodeState NodeState(TSetupNodeQuery& Q, TNodes nd, bool TimedOut)
{
    if (TimedOut)
        return nsTimeout;
    if (!Q.HasUserCfg(nd))
        return nsUnknown;
    TNodeState s = Q.FirmwareUpToDate(nd) ? nsOk : nsUpdate;
    // The FPGA is compared only when the node reports an FPGA version and the file exists; a
    // missing file leaves the firmware result standing.
    if (Q.HasFpgaVersion(nd) && Q.FpgaFileExists(nd) && !Q.FpgaUpToDate(nd))
        s = nsUpdateFpga;
    if (s == nsOk && Q.HasDaughterFpgaVersion(nd) && Q.DaughterFpgaFileExists(nd) && !Q.DaughterFpgaUpToDate(nd))
        s = nsUpdateDFpga;
    return s;
}

QString StateText(TNodeState State)
{
    switch (State) {
    case nsUnknown: return QStringLiteral("Unknown");
    case nsUpdate: return QStringLiteral("Update");
    case nsOk: return QStringLiteral("OK");
    case nsTimeout: return QStringLiteral("Timeout");
    case nsUpdateFpga: return QStringLiteral("Update Fpga");
    case nsUpdateDFpga: return QStringLiteral("Update D_Fpga");
    }
    // Reached only for a value outside the enum, which gives an empty string.
    return {};
}

QColor StateColour(TNodeState State)
{
    switch (State) {
    case nsUnknown: return QColor(255, 255, 0);   // yellow
    case nsOk: return QColor(0, 255, 0);          // lime
    case nsTimeout: return QColor(128, 128, 128); // gray
    // nsUpdate, nsUpdateFpga and nsUpdateDFpga all land here.
    default: return QColor(255, 0, 0);            // red: something to update
    }
}

bool StateReadOnly(TNodeState State)
{
    return State == nsUnknown || State == nsTimeout;
}

QString CpuIdText(TSetupNodeQuery& Q, TNodes nd)
{
    const TVersionInfo v = Q.GetVersionInfo(nd);
    if (Q.HasFpgaVersion(nd)) {
        const TFpgaVersionInfo f = Q.GetFpgaVersionInfo(nd);
        // Firmware version and FPGA byte 9 are printed in decimal, and byte 0 in hex padded with a
        // space. For example, firmware 5, byte 9 = 3 and byte 0 = 0x0a give "S5 F3[ a]".
        return QString::asprintf("S%d F%d[%2x]", v.FirmwareVersion(), f.Bytes[9], f.Bytes[0]);
    }
    const int board = Q.GetBoardType(nd);
    if (board == 15 || board == 1)
        return QString::asprintf("S%d", v.FirmwareVersion());
    // Zero-padded to eight hex digits: a Version of 0x12a05 prints as "00012a05".
    return QString::asprintf("%8.8x", v.Version);
}

QString ActionText(TSetupAction Action)
{
    switch (Action) {
    case saSetup: return QStringLiteral("Setup");
    case saProgram: return QStringLiteral("Program");
    case saChangeNode: return QStringLiteral("Change Node");
    case saProgramFpga: return QStringLiteral("Program Fpga");
    case saProgramDaughterFpga: return QStringLiteral("Program Daughter Fpga");
    case saChangeBT: return QStringLiteral("Change BT");
    case saProgramBoot: return QStringLiteral("Program Boot");
    }
    return {};
}

QList<TSetupAction> OfferedActions(TSetupNodeQuery& Q, TNodes nd, bool CanChangeBoardType, bool CanProgramBoot)
{
    const uint32_t length = Q.GetVersionInfo(nd).Second;
    const bool binFile = Q.BinFileExists(nd);
    // Setup is always offered, and always first.
    QList<TSetupAction> a{saSetup};
    // Program needs both a non-zero Second length and a bin file.
    if (length != 0 && binFile)
        a << saProgram;
    // Change Node needs a bin file and is never offered for nodes 252 or 90. It is also not
    // offered for the console node when its length is zero.
    if (binFile && nd != 252 && nd != 90 && !(length == 0 && nd == NodeConsole))
        a << saChangeNode;
    if (Q.HasFpgaVersion(nd) && Q.FpgaFileExists(nd))
        a << saProgramFpga;
    if (Q.HasDaughterFpgaVersion(nd) && Q.DaughterFpgaFileExists(nd))
        a << saProgramDaughterFpga;
    if (CanChangeBoardType)
        a << saChangeBT;
    if (CanProgramBoot)
        a << saProgramBoot;
    return a;
}

QString ProgressText(TNodes nd, const QString& S, uint16_t pmin)
{
    // With nd 20, S "Prog Block" and pmin 390 this gives "Node=20, Prog Block 390"; with pmin 0 it
    // gives "Node=20, Prog Block".
    return pmin != 0 ? QStringLiteral("Node=%1, %2 %3").arg(nd).arg(S).arg(pmin) : QStringLiteral("Node=%1, %2").arg(nd).arg(S);
}

int ParseNewNode(const QString& Text, bool& Ok)
{
    const int n = Text.trimmed().toInt(&Ok);
    // " 17 " gives 17 with Ok true; "300" and "0" give 0 with Ok true; "abc" gives 0 with Ok
    // false. So 0 always means rejected, and Ok tells no-number apart from out-of-range.
    return Ok && n >= 1 && n <= 254 ? n : 0;
}

} // namespace SetupRows
