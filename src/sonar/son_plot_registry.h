#pragma once

// The sonar picture each head node draws into, for those that draw over it (positioning charts).
// The Sonar pane enters its picture when its head starts and clears the entry when it closes.
// Main thread only.

#include "core/con_defs.h"

class TSonPlot;

TSonPlot* NodeSonPlot(TNodes Node);
void SetNodeSonPlot(TNodes Node, TSonPlot* Plot);
