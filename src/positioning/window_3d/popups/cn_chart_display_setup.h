#pragma once

// TCNChartDisplaySetup: what the chart world's "frmCNPopupChartDisplay" popup does, apart from
// its widgets: the length of the world's snail trails. A new length rebuilds every trail, so the
// length is kept to the range the window's own "Snail Length" edit offers, and the window is told
// so that it keeps the same length. Whatever shows goes through TCNChartDisplayView.

#include <QPointer>

class TCN_D3DWorldModel;
struct TCNChartDisplayHost;

namespace CNChartDisplaySetup {

// The trail lengths the popup takes, those of the window's edit.
constexpr int MinSnailLength = 10, MaxSnailLength = 1000;

} // namespace CNChartDisplaySetup

class TCNChartDisplayView
{
public:
    virtual ~TCNChartDisplayView() = default;
    virtual void ShowSnailPoints(int Points) = 0;
};

class TCNChartDisplaySetup
{
public:
    // World may be none, or go first: nothing then shows or changes. Host, the window that opened
    // the popup, may be none; HostObject, when given, is watched so that a window gone is not told.
    TCNChartDisplaySetup(TCNChartDisplayView& View, TCN_D3DWorldModel* World, TCNChartDisplayHost* Host = nullptr,
                         QObject* HostObject = nullptr);

    // The world's trail length to the view.
    void Refresh();
    // The operator's length, taken only once the popup is ready and kept to the popup's range;
    // the world's length shows and the window takes it.
    void SnailPointsClicked(int Points, bool Ready);

private:
    TCNChartDisplayView& view;
    QPointer<TCN_D3DWorldModel> world;
    TCNChartDisplayHost* host;
    QPointer<QObject> hostObject;
    bool guarded;
};
