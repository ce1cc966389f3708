#pragma once

// The tools menu's logic: entry states as the menu opens, the language and unit choices, and the
// log record and replay controls with the logger's events. The form shows through
// TPellixToolsView; what the sonar head and the video panel do is reached through hooks the
// window sets, so the logic holds no widget and no head.

#include "pellix/tools/tools_menu.h"

#include <QString>

#include <functional>

class TConGlobals;
class TConSonar;
class TLogger;

namespace Pellix {

class TPellixToolsView
{
public:
    virtual ~TPellixToolsView() = default;
    virtual void SetItemVisible(TToolsItem Item, bool Visible) = 0;
    virtual void SetItemChecked(TToolsItem Item, bool Checked) = 0;
    virtual void SetItemEnabled(TToolsItem Item, bool Enabled) = 0;
    virtual void SetItemCaption(TToolsItem Item, const QString& Caption) = 0;
    // The status area over the picture, in lime; hidden again.
    virtual void ShowLogStatus(const QString& Text) = 0;
    virtual void HideStatus() = 0;
    // The controls a replay disables: the pause button and the frequency-deviation track bar.
    virtual void SetReplayLocked(bool Locked) = 0;
};

// What the window knows as the menu opens.
struct TToolsMenuState {
    bool CursorPopupVisible = false;
    bool MarkersPopupVisible = false;
    bool QuickPrintOn = true;
    bool StayOnTop = false;
    bool ZoomSetupVisible = false;
    bool SonarSetupVisible = false;
    bool SounderChartOn = false;
    bool AltitudePanelVisible = false;
    bool CursorLeftOn = false;
    bool CursorMiddleOn = false;
    bool CursorRightOn = false;
    bool VideoInputOn = false;
    bool VideoPanelVisible = false;
    bool GpsWindowVisible = false;
    bool CourseWindowVisible = false;
    bool DepthWindowVisible = false;
    bool SpeedWindowVisible = false;
};

class TPellixTools
{
public:
    TPellixTools(TPellixToolsView& View, TLogger& Logger);

    // --- the head and the video panel, set by the window ---------------------------------------
    std::function<void(int Units)> SetHeadUnits;
    // The head's "Gain" and "RangeIdx" values, read as a replay opens and put back as it closes.
    std::function<int()> HeadGain;
    std::function<int()> HeadRange;
    std::function<void(int Gain, int RangeIdx)> RestoreHead;
    // After a replay: the replayed video closed and the panel restored, the head active again.
    std::function<void()> CloseReplayVideo;
    std::function<void()> ActivateHead;
    // The console's global values: a log carries the speed of sound, latitude, density and
    // barometer pressure of its dive, which take over while it plays; the operator's come back
    // when it ends, as the gain and range do.
    TConGlobals* Globals = nullptr;
    // The head's hooks above (gain, range, their restore, activation) on its sonar client, and
    // the global values a replay borrows.
    void AttachHead(TConSonar& Sonar, TConGlobals* Values);

    // "PopupMenuVisibility" at start.
    void ApplyMenuVisibility(const QString& List);
    // The tools button: the read-out entries down exactly when their windows show.
    void ToolsButtonClicked(const TToolsMenuState& State);
    // The menu opens: every check state from the window's.
    void MenuOpening(const TToolsMenuState& State);

    int Language() const { return language; }
    // 0 English (UK): metres; 1 English (US): feet; any other does nothing.
    void SetLanguage(int Index);
    void LanguageClicked(int Index);
    void UnitsClicked(int Units);

    // --- logging -------------------------------------------------------------------------------
    void RecordClicked();
    void PlayClicked();
    // Ctrl+L: stops a log (and automatic logging), or asks for an automatic one unless replaying.
    void ProcessLogKey();
    // The logger's events, as the window hears them.
    void LogStateChanged();
    void Logged();
    void Replayed();
    void ReplayOpened();
    void ReplayClosed();

    int SavedGain() const { return savedGain; }
    int SavedRange() const { return savedRange; }

private:
    void showRecordState();

    TPellixToolsView& view;
    TLogger& logger;
    int language = 0;
    int savedGain = 0;
    int savedRange = 0;
    struct TSavedEnvironment {
        bool Kept = false;
        double VOS = 0, Latitude = 0, Density = 0, ManualBarometer = 0;
    } savedEnvironment;
};

}  // namespace Pellix
