#pragma once

// A Sonar pane's view that keeps what the pane showed and reported, so the pane's logic runs
// without its form. Header only: the sonar tests include it, the support library does not link
// the sonar library.

#include "sonar/sonar_pane.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace TestSupport {

class TRecordingSonarView : public TSonarPaneView
{
public:
    // --- what the pane is given ---------------------------------------------------------------
    TRegistryCtrl* Settings = nullptr;
    QString Key;
    QString HeadKey;
    bool Replaying = false;

    // --- what it showed, last state and every call by name --------------------------------
    QStringList Calls;
    bool VuskPanelShown = false;
    bool AuxShown = false;
    QString AuxText;
    bool MasterCanSend = false;
    bool MasterPaused = false;
    bool HeadControlsOn = false;
    bool FrequencyOn = false;
    QString RangeFormat;
    bool TiltShown = false;
    bool Phase3DShown = false;
    int count(const QString& Call) const { return int(Calls.count(Call)); }

    // --- what it reported ---------------------------------------------------------------------
    std::vector<uint8_t> Keys;
    QStringList Messages;
    std::vector<TAppCmdCursor> Cursors;
    std::vector<TAppCmdAuxString> Aux;

    TRegistryCtrl* PaneSettings() const override { return Settings; }
    QString PaneKey() const override { return Key; }
    QString PaneHeadKey() const override { return HeadKey; }
    bool PaneReplaying() const override { return Replaying; }
    void PaneKeyPressed(uint8_t K) override { Keys.push_back(K); }
    void PaneMessage(const QString& Text) override { Messages << Text; }
    void PaneCursorReport(const TAppCmdCursor& Report) override { Cursors.push_back(Report); }
    void PaneAux(const TAppCmdAuxString& A) override { Aux.push_back(A); }

    void ShowVuskPanel(bool Show) override
    {
        Calls << QStringLiteral("ShowVuskPanel");
        VuskPanelShown = Show;
    }
    void ShowAuxData(bool Show, const QString& Text) override
    {
        Calls << QStringLiteral("ShowAuxData");
        AuxShown = Show;
        AuxText = Text;
    }
    void ShowMaster(bool CanSend, bool Paused) override
    {
        Calls << QStringLiteral("ShowMaster");
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void EnableHeadControls(bool Value, bool Frequency) override
    {
        Calls << QStringLiteral("EnableHeadControls");
        HeadControlsOn = Value;
        FrequencyOn = Frequency;
    }
    void SetRangeFormat(const QString& Format) override
    {
        Calls << QStringLiteral("SetRangeFormat");
        RangeFormat = Format;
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
