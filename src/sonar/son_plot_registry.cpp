/*
 * Keeps one guarded pointer per node in a 256-entry table, so an entry reads as null once its plot
 * is destroyed.
 */
#include "sonar/son_plot_registry.h"

#include "sonar/son_plot.h"

#include <QPointer>

#include <array>

namespace {
std::array<QPointer<TSonPlot>, 256>& nodeSonPlots()
{
    static std::array<QPointer<TSonPlot>, 256> plots;
    return plots;
}
} // namespace

TSonPlot* NodeSonPlot(TNodes Node)
{
    return nodeSonPlots()[Node].data();
}

void SetNodeSonPlot(TNodes Node, TSonPlot* Plot)
{
    nodeSonPlots()[Node] = Plot;
}
