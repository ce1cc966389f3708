/*
 * Runs the tools menu's logic for the window. It sets check, enable and caption states through
 * TPellixToolsView, drives the logger for recording and replay, and reaches the head through hooks
 * that AttachHead or the window sets. ReplayOpened and ReplayClosed bracket a replay: the first
 * saves the head's gain and range and the global environment values, and the second puts them back
 * and reactivates the head.
 */
#include "pellix/tools/pellix_tools.h"

#include "log/logger.h"
#include "sensors/con_globals.h"
#include "sonar/con_sonar.h"

#include <vector>

namespace Pellix {

TPellixTools::TPellixTools(TPellixToolsView& View, TLogger& Logger) : view(View), logger(Logger) {}

void TPellixTools::AttachHead(TConSonar& Sonar, TConGlobals* Values)
{
    // The lambdas hold the sonar client by reference, so it must outlive these hooks.
    HeadGain = [&Sonar] { return Sonar.Gain()->GetValue(); };
    HeadRange = [&Sonar] { return Sonar.RangeIdx()->GetValue(); };
    RestoreHead = [&Sonar](int Gain, int RangeIdx) {
        Sonar.Gain()->SetValue(Gain);
        Sonar.RangeIdx()->SetValue(RangeIdx);
    };
    ActivateHead = [&Sonar] { Sonar.SetActive(true); };
    Globals = Values;
}

void TPellixTools::ApplyMenuVisibility(const QString& List)
{
    const std::vector<TToolsItem> items = TopLevelItems();
    // One flag per top-level item; item i takes flag i.
    const std::vector<bool> visible = MenuVisibility(List, int(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        view.SetItemVisible(items[i], visible[i]);
}

void TPellixTools::ToolsButtonClicked(const TToolsMenuState& State)
{
    view.SetItemChecked(TToolsItem::GpsInput, State.GpsWindowVisible);
    view.SetItemChecked(TToolsItem::NavCourse, State.CourseWindowVisible);
    view.SetItemChecked(TToolsItem::NavDepth, State.DepthWindowVisible);
    view.SetItemChecked(TToolsItem::NavSpeed, State.SpeedWindowVisible);
}

void TPellixTools::MenuOpening(const TToolsMenuState& State)
{
    view.SetItemChecked(TToolsItem::CursorOn, State.CursorPopupVisible);
    view.SetItemChecked(TToolsItem::MarkersOn, State.MarkersPopupVisible);
    view.SetItemChecked(TToolsItem::QuickPrintOn, State.QuickPrintOn);
    view.SetItemChecked(TToolsItem::AlwaysOnTop, State.StayOnTop);
    view.SetItemChecked(TToolsItem::LogPlay, logger.IsReplaying());
    view.SetItemChecked(TToolsItem::ZoomSetup, State.ZoomSetupVisible);
    view.SetItemChecked(TToolsItem::SonarSetup, State.SonarSetupVisible);
    // Checked only when the chart is on and the altitude panel shows.
    view.SetItemChecked(TToolsItem::EchosounderChart, State.SounderChartOn && State.AltitudePanelVisible);
    view.SetItemChecked(TToolsItem::CursorLeft, State.CursorLeftOn);
    view.SetItemChecked(TToolsItem::CursorMiddle, State.CursorMiddleOn);
    view.SetItemChecked(TToolsItem::CursorRight, State.CursorRightOn);
    // A replay counts as video input, but the panel must still be visible.
    view.SetItemChecked(TToolsItem::VideoPanel,
                        (State.VideoInputOn || logger.IsReplaying()) && State.VideoPanelVisible);
}

void TPellixTools::SetLanguage(int Index)
{
    const TLanguageChoice choice = LanguageChoice(Index);
    // Languages that do not apply change nothing.
    if (!choice.Applies)
        return;
    view.SetItemChecked(LanguageItem(Index), true);
    view.SetItemChecked(UnitsItem(choice.Units), true);
    if (SetHeadUnits)
        SetHeadUnits(choice.Units);
    view.SetItemCaption(TToolsItem::Colours, choice.ColoursCaption);
}

void TPellixTools::LanguageClicked(int Index)
{
    if (!LanguageChoice(Index).Applies)
        return;
    // Only a click stores the index, and only for an applicable language.
    language = Index;
    SetLanguage(Index);
}

void TPellixTools::UnitsClicked(int Units)
{
    const TToolsItem item = UnitsItem(Units);
    // Count marks units with no menu item, which are ignored.
    if (item == TToolsItem::Count)
        return;
    view.SetItemChecked(item, true);
    if (SetHeadUnits)
        SetHeadUnits(Units);
}

void TPellixTools::showRecordState()
{
    const bool logging = logger.IsLogging();
    view.SetItemChecked(TToolsItem::LogRecord, logging);
    view.SetItemEnabled(TToolsItem::LogPlay, !logging);
}

void TPellixTools::RecordClicked()
{
    if (logger.IsLogging())
        logger.LogOff();
    else
        logger.LogOn();
    // The status follows the logger's state after the toggle, so a log that failed to start hides
    // it.
    if (logger.IsLogging())
        view.ShowLogStatus(QStringLiteral("Logging"));
    else
        view.HideStatus();
    showRecordState();
}

void TPellixTools::PlayClicked()
{
    logger.Replay();
}

void TPellixTools::ProcessLogKey()
{
    // Stopping also turns automatic logging off; while replaying without a log, the key does
    // nothing.
    if (logger.IsLogging()) {
        logger.LogOff();
        logger.SetAutoLogOn(false);
    } else if (!logger.IsReplaying()) {
        logger.SetAutoLogOn(true);
    }
}

void TPellixTools::LogStateChanged()
{
    showRecordState();
}

void TPellixTools::Logged()
{
    view.ShowLogStatus(LogStatusText(logger.GetLogSize()));
}

void TPellixTools::Replayed()
{
    view.ShowLogStatus(ReplayStatusText(logger.CurrentRecord()));
}

void TPellixTools::ReplayOpened()
{
    view.SetItemEnabled(TToolsItem::LogRecord, false);
    view.SetItemEnabled(TToolsItem::LogPlay, false);
    view.SetItemChecked(TToolsItem::LogPlay, true);
    view.SetReplayLocked(true);
    // Without the hooks, 0 is saved.
    savedGain = HeadGain ? HeadGain() : 0;
    savedRange = HeadRange ? HeadRange() : 0;
    // Kept records whether there were globals to save, so ReplayClosed restores only what was
    // saved.
    savedEnvironment.Kept = Globals != nullptr;
    if (Globals) {
        savedEnvironment.VOS = Globals->VOS();
        savedEnvironment.Latitude = Globals->Latitude();
        savedEnvironment.Density = Globals->Density();
        savedEnvironment.ManualBarometer = Globals->ManualBarometer();
    }
}

void TPellixTools::ReplayClosed()
{
    // The replayed video is closed before the controls unlock.
    if (CloseReplayVideo)
        CloseReplayVideo();
    view.SetItemEnabled(TToolsItem::LogRecord, true);
    view.SetItemEnabled(TToolsItem::LogPlay, true);
    view.SetItemChecked(TToolsItem::LogPlay, false);
    view.SetReplayLocked(false);
    if (RestoreHead)
        RestoreHead(savedGain, savedRange);
    if (Globals && savedEnvironment.Kept) {
        Globals->SetVOS(savedEnvironment.VOS);
        Globals->SetLatitude(savedEnvironment.Latitude);
        Globals->SetDensity(savedEnvironment.Density);
        Globals->SetManualBarometer(savedEnvironment.ManualBarometer);
        // Cleared so a second close does not restore the same values again.
        savedEnvironment.Kept = false;
    }
    // The head is reactivated last, after its gain, range and environment are back.
    if (ActivateHead)
        ActivateHead();
}

}  // namespace Pellix
