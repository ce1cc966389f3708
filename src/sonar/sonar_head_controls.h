#pragma once

// The controls of a sonar head as a pane shows them (the Sonar pane, the Tavix pane's sonar), each
// bound to a parameter of the head: gain, dynamic range, range and resolution, the scan's width and
// direction, the frequency toggle, the tilt, the width and direction read-outs, and the picture's
// colour bar.

#include <QString>

#include <functional>

class QAction;
class QToolBar;
class QWidget;
class TConSonar;
class THeadBooImgPanel;
class THeadColBar;
class THeadPanelWidDir;
class THeadSpinPanel;
class TSonPlotWidget;

struct TSonarHeadControls
{
    // Gain, dynamic range (its hint DynRangeHint), range, resolution, the scan panel (ScanClick on
    // a click) and the frequency toggle on Bar, in that order, their items named for the bar's menu
    // when Named; the tilt, width and direction panels made on Bar for the pane to place.
    void AddTo(QToolBar* Bar, bool Named, const QString& DynRangeHint, std::function<void()> ScanClick);
    // The colour bar of Plotter's picture, on Parent, with the tool tip Hint.
    void AddColBar(TSonPlotWidget* Plotter, QWidget* Parent, const QString& Hint);
    // Each control bound to S's parameters and loaded.
    void Bind(TConSonar& S) const;
    // Value: every control but the frequency toggle, which Frequency enables.
    void Enable(bool Value, bool Frequency) const;
    void Highlight(bool On) const;

    THeadSpinPanel* spGain = nullptr;
    THeadSpinPanel* spDynRange = nullptr;
    THeadSpinPanel* spRange = nullptr;
    THeadSpinPanel* spResolution = nullptr;
    THeadPanelWidDir* wdScan = nullptr;
    THeadBooImgPanel* bpFrequency = nullptr;
    THeadSpinPanel* spTilt = nullptr;
    THeadSpinPanel* spWidth = nullptr;
    THeadSpinPanel* spDir = nullptr;
    THeadColBar* colBar = nullptr;
};
