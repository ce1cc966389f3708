#pragma once

// What the Setup application's node list shows and offers for a node, from what node
// discovery knows of it.

#include "core/con_defs.h"

#include <QColor>
#include <QList>
#include <QString>

class TSetupNodeQuery;

namespace SetupRows {

enum TNodeState { nsUnknown, nsUpdate, nsOk, nsTimeout, nsUpdateFpga, nsUpdateDFpga };

TNodeState NodeState(TSetupNodeQuery& Q, TNodes nd, bool TimedOut);
QString StateText(TNodeState State);
QColor StateColour(TNodeState State);
bool StateReadOnly(TNodeState State);   // no actions, identity cells empty

// "S5 F3[ a]" with an FPGA, "S5" for board types 1 and 15, else the version word in 8 digits.
QString CpuIdText(TSetupNodeQuery& Q, TNodes nd);

enum TSetupAction { saSetup, saProgram, saChangeNode, saProgramFpga, saProgramDaughterFpga, saChangeBT, saProgramBoot };
QString ActionText(TSetupAction Action);
// The actions offered for a node, in list order.
QList<TSetupAction> OfferedActions(TSetupNodeQuery& Q, TNodes nd, bool CanChangeBoardType, bool CanProgramBoot);

// The status panel's text for a programming step: "Node=20, Prog Block 390" (pmin 0 is left out).
QString ProgressText(TNodes nd, const QString& S, uint16_t pmin);

// A new node number from the operator's text: whole numbers only; 1..254 accepted, others
// ignored. Ok is false when the text is no number at all.
int ParseNewNode(const QString& Text, bool& Ok);

} // namespace SetupRows
