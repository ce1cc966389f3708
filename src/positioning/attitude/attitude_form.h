#pragma once

// TbaAttitudeForm: the pane of the Attitude application: the attitude sensor's pitch and roll as
// an artificial horizon over a compass strip, and as two texts. What it does lives in
// TAttitudePane; this class holds the widgets.

#include "positioning/attitude/attitude_pane.h"
#include "shell/pane_form.h"

#include <memory>

class QLabel;
class QMenu;
class QToolBar;
class TAttitudeDisplay;

// Registers the Attitude application's form for atAttitude. Call once before the first pane is
// made.
void RegisterAttitudeApp();

class TbaAttitudeForm : public TPaneForm<TAttitudePaneView>
{
    Q_OBJECT
public:
    explicit TbaAttitudeForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts());
    ~TbaAttitudeForm() override;

    TAttitudePane& Pane() { return *pane; }

    // --- widgets, for the tests ---------------------------------------------------------------
    TAttitudeDisplay* AttitudeDisplay() const { return AttitudeDisp; }
    QLabel* PitchText() const { return panPitch; }
    QLabel* RollText() const { return panRoll; }
    QToolBar* ToolBar() const { return tbAttitude; }

    // --- TAttitudePaneView --------------------------------------------------------------------
    void ShowAttitude(double Pitch, double Roll, double Compass) override;
    void ShowPitch(const QString& Text) override;
    void ShowRoll(const QString& Text) override;

private:
    TConsoleParts parts;
    std::unique_ptr<TAttitudePane> pane;
    QToolBar* tbAttitude = nullptr;
    QMenu* mnuAttitude = nullptr;
    TAttitudeDisplay* AttitudeDisp = nullptr;
    QLabel* panPitch = nullptr;
    QLabel* panRoll = nullptr;
};
