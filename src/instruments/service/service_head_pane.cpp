/*
 * Keeps the list of heads seen alive for a service pane. The constructor gives the controller the
 * console's parts and sends its alive events here. A node chosen from the list becomes the
 * controller's head.
 */
#include "instruments/service/service_head_pane.h"

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "instruments/service/con_service_head.h"

#include <algorithm>

TServiceHeadNodes::TServiceHeadNodes(TServiceHeadPaneView& View, TConServiceHead& Con, const TConsoleParts& Parts)
    : view(View), con(Con)
{
    con.RegCtrl = Parts.RegCtrl;
    con.TimeNow = Parts.Clock;
    con.TimerList = Parts.Timers;
    con.SetConnection(Parts.Connection);
    con.OnAlive = [this](TConHead*, TNodes nd, const TAliveRec&) { Alive(nd); };
}

TServiceHeadNodes::~TServiceHeadNodes()
{
    con.OnAlive = nullptr;
}

void TServiceHeadNodes::Alive(int Node)
{
    // A node already listed is ignored, and only the first node listed is selected automatically.
    if (std::find(nodes.begin(), nodes.end(), Node) != nodes.end())
        return;
    nodes.push_back(Node);
    view.AddNode(Node);
    if (nodes.size() == 1) {
        view.SelectNode(0);
        con.SetNode(TNodes(Node));
    }
}

void TServiceHeadNodes::NodeChosen(int Index)
{
    if (Index >= 0 && Index < int(nodes.size()))
        con.SetNode(TNodes(nodes[size_t(Index)]));
}
