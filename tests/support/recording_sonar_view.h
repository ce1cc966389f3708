#pragma once

// A Sonar pane's view that keeps what the pane showed and reported, so the pane's logic runs
// without its form. Header only: the sonar tests include it, the support library does not link
// the sonar library.

#include "sonar/sonar_pane.h"
#include "support/recording_pane_view.h"

#include <QString>

#include <vector>

namespace TestSupport {

class TRecordingSonarView : public TRecordingAuxPaneView<TSonarPaneView>
{
public:
    // --- what it showed, last state and every call by name --------------------------------
    bool HeadControlsOn = false;
    bool FrequencyOn = false;
    bool TiltShown = false;
    bool Phase3DShown = false;

    // --- what it reported ---------------------------------------------------------------------
    std::vector<TAppCmdCursor> Cursors;

    void PaneCursorReport(const TAppCmdCursor& Report) override { Cursors.push_back(Report); }

    void EnableHeadControls(bool Value, bool Frequency) override
    {
        Calls << QStringLiteral("EnableHeadControls");
        HeadControlsOn = Value;
        FrequencyOn = Frequency;
    }
    void RefreshFrequency() override { Calls << QStringLiteral("RefreshFrequency"); }
    void ShowTilt(bool Show) override
    {
        Calls << QStringLiteral("ShowTilt");
        TiltShown = Show;
    }
    void ShowPhase3D(bool Show) override
    {
        Calls << QStringLiteral("ShowPhase3D");
        Phase3DShown = Show;
    }
    void ShowVBeamItem() override { Calls << QStringLiteral("ShowVBeamItem"); }
    // As the form's frequency panel: enabled with the head controls.
    bool FrequencyEnabled() const override { return FrequencyOn; }
};

} // namespace TestSupport
