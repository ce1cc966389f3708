#pragma once

// TTavixPane: what a Tavix pane does, apart from its widgets. It owns two pod controllers, the
// scanning sonar with its interpolator, picture popups and acoustic zoom, two bathy heads and the
// hand controller; it keeps the pane's settings, switches the heads by their enables, moves the
// pods' cameras from the camera buttons and the hand controller, routes the sonar's pings to the
// picture and decides the popup menu. The pod and bathy read-outs are TTavixReadouts'; their
// readings reach the view with the picture's next frame (TTavixFrame), so the two make one repaint.
// Whatever shows goes through TTavixPaneView.

#include "core/con_vusk.h"
#include "instruments/pod/con_tavix.h"
#include "instruments/pod/tavix_frame.h"
#include "instruments/pod/tavix_readouts.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "sonar/con_sonar.h"
#include "sonar/sonar_pane_tools.h"
#include "sonar/sonar_ping_road.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TConBathy;
class TConGlobals;
class TRegistryCtrl;
class TSonCols;
class TSonPlot;

// What a camera group shows after its pod's parameters changed.
struct TTavixCameraLook
{
    bool Cam1Down = false, Cam2Down = false;
    bool MovesEnabled = false;   // the six move buttons: camera 2 on
    bool LineEnabled = false;    // both cameras on
    int LineGlyph = 0;           // 0 or 1
    int CpRef = -1;              // the radio button to check; -1 leaves them
};

class TTavixPaneView : public THeadPaneView, public TTavixReadoutsView
{
public:
    // One store, key and replay flag for both.
    TRegistryCtrl* PaneSettings() const override = 0;
    QString PaneKey() const override = 0;
    bool PaneReplaying() const override = 0;

    virtual void ShowCameras(int Pod, const TTavixCameraLook& Look) = 0;
    // The pod the hand controller moves: its indicator red, the other's plain.
    virtual void ShowVuskPod(int Pod) = 0;
    virtual void EnableSonarControls(bool Value, bool Frequency) = 0;
    virtual void HighlightSonarControls(bool Value) = 0;
    virtual void ShowTilt(bool Show) = 0;
    virtual void RefreshFrequency() = 0;
    // "Sonar Setup", "Bathy 1 Setup", "Bathy 2 Setup" in the menu.
    virtual void EnableHeadMenus(bool Sonar, bool Bathy1, bool Bathy2) = 0;
    // The operator texts: ID1, ID2, User1..User3.
    virtual void ShowUserTexts(const std::array<QString, 5>& Texts) = 0;
    virtual void ShowHints(bool On) = 0;
};

class TTavixPane : public QObject
{
    Q_OBJECT
public:
    // The right-button menu, in order.
    enum TPopupItem : uint8_t {
        pmAppSetup, pmCursor, pmMarkers, pmSonarSetup, pmSonarDisplay, pmSonarPosition, pmSonarAcoZoom,
        pmSonarZoom, pmSonarZoomSetup, pmSonarConfig, pmSonarInterpolate, pmBathy1Setup, pmBathy2Setup,
        pmDiagTavix1, pmDiagTavix2
    };
    static constexpr int PopupItemCount = pmDiagTavix2 + 1;
    static constexpr std::array<const char*, PopupItemCount> PopupCaptions = {
        "App Setup", "Cursor", "Markers", "Sonar Setup", "Sonar Display", "Sonar Position", "Sonar Aco Zoom",
        "Sonar Zoom", "Sonar Zoom Setup", "Sonar Config", "Sonar Interpolate", "Bathy 1 Setup", "Bathy 2 Setup",
        "Diag Tavix 1", "Diag Tavix 2"};

    // Camera move kinds, as the move buttons' tags give them.
    enum TCamMove : uint8_t { cmUp, cmDown, cmLeft, cmRight, cmFocusIn, cmFocusOut };
    // The hand controller's keys that move a camera (bits of its key state).
    static constexpr uint16_t VuskCamKeyMask = 0x083F;

    TTavixPane(TSonPlot& Plot, TSonCols& Colours, TTavixPaneView& View, const TConsoleParts& Parts);
    ~TTavixPane() override;

    // The creation steps after the widgets exist: settings, the heads by their enables, the hand
    // controller, range and bins, the interpolator's steps.
    void Start();
    // The destruction steps: the hand controller and every head off.
    void Stop();
    // Where the heads' and tools' popups open (the form).
    QPointer<QWidget> PopupParent;
    void AfterFirstPaint();
    void Activated();
    void LoadSettings();
    void SaveSettings();

    // --- head enables ---------------------------------------------------------------------
    void EnablePod1(bool Value) { enablePod(1, Value); }
    void EnablePod2(bool Value) { enablePod(2, Value); }
    void EnableSonar(bool Value);
    void EnableBathy1(bool Value) { enableBathy(1, Value); }
    void EnableBathy2(bool Value) { enableBathy(2, Value); }
    bool Tavix1Enable = true, Tavix2Enable = false, Sonar1Enable = true, Bathy1Enable = false, Bathy2Enable = false;
    // A head without a key name: never switched on, its App Setup box off.
    bool PodKeyed(int Pod) const;
    bool SonarKeyed() const;
    bool BathyKeyed(int Bathy) const;

    // --- units ----------------------------------------------------------------------------
    void SetUnits(int Value);
    int Units() const;
    void SetDensity(double Value);   // taken only above 0 (the read-outs refuse others)
    // "TempAlarm" is kept in degrees C; the popup edits it in the pane's units.
    int GetTempAlarm() const;
    void SetTempAlarm(int Value);

    // --- cameras --------------------------------------------------------------------------
    void CamEnableClick(int Pod, int Camera, bool Down);
    void LineSelectClick(int Pod);
    void CamMove(int Pod, int Kind, bool Pressed);
    void CpRefClick(int Pod, int Ref);
    // The "0" button of a pod: its current depth reads 0.
    void ZeroDepthClick(int Pod);
    TTavixCameraLook CameraLook(int Pod) const;

    // --- hand controller ------------------------------------------------------------------
    void VuskKey(uint8_t Key);
    void VuskKeyUp(uint8_t Key);
    void VuskKeyState(uint16_t KeyStat);
    void VuskCamKey(uint8_t Key, bool Pressed);
    int VuskPod() const { return vuskPod; }

    // --- sonar ----------------------------------------------------------------------------
    void SonClientData(const TSonarPing& Ping);
    void ApplyRangeAndBins();
    void SonClientMaster();
    void PlotAcoZoom();
    void ReverseScan();
    void ToggleFrequency();   // while the frequency panel takes clicks

    // --- popup menu -----------------------------------------------------------------------
    bool ItemShown(TPopupItem Item) const;
    bool ItemDown(TPopupItem Item) const;
    bool ItemEnabled(TPopupItem Item) const;
    void ItemClick(TPopupItem Item);

    // --- pane settings --------------------------------------------------------------------
    bool ShowHints = true;
    bool AppSetupFormEnable = true;
    bool AppSetupFormVisible = false;   // at the last save or as read
    QPoint AppSetupFormPosn;
    std::array<QString, 5> UserStr;     // ID1, ID2, User1..User3
    void SetUserText(int Index, const QString& Text);
    void SetShowHints(bool Value);
    std::function<void()> OnToggleAppSetup;
    std::function<bool()> AppSetupVisible;

    // --- parts ----------------------------------------------------------------------------
    TConTavix& Pod(int Pod) { return *pods[podIndex(Pod)]; }
    const TConTavix& Pod(int Pod) const { return *pods[podIndex(Pod)]; }
    TConSonar& SonClient() { return *sonClient; }
    TConBathy& Bathy(int Bathy) { return *bathy[podIndex(Bathy)]; }
    const TConBathy& Bathy(int Bathy) const { return *bathy[podIndex(Bathy)]; }
    TConVusk& Vusk() { return vusk; }
    TTavixReadouts& Readouts() { return *readouts; }
    TTavixFrame& ReadingsFrame() { return readingsFrame; }
    TSonPlot& Plot() { return plot; }
    TSonarInterpolatorTool* Interpolator() const { return road.Interpolator(); }
    TSonarPictureTool* PictureTool() const { return road.PictureTool(); }
    TSonarAcoZoomTool* AcoZoom() const { return road.AcoZoom(); }
    TConGlobals& Globals() const;
    bool ServiceMode() const;

private:
    static size_t podIndex(int Pod) { return Pod == 2 ? 1 : 0; }
    void enablePod(int Pod, bool Value);
    void enableBathy(int Bathy, bool Value);
    void wirePod(int Pod);
    void wireSonar();
    void wireBathy(int Bathy);
    void showCameras(int Pod);
    void showHeadMenus();
    bool hasStore() const { return view.PaneSettings() && !view.PaneKey().isEmpty(); }
    // The key of a head named by Name ("" without a name).
    static QString headKeyOf(const QString& Name);

    TSonPlot& plot;
    TSonCols& colours;
    TTavixPaneView& view;
    TConsoleParts parts;
    std::array<std::unique_ptr<TConTavix>, 2> pods;
    std::unique_ptr<TConSonar> sonClient;
    std::array<std::unique_ptr<TConBathy>, 2> bathy;
    TConVusk vusk;
    std::unique_ptr<TTavixReadouts> readouts;
    TTavixFrame readingsFrame;
    // Interpolator, picture popups and acoustic zoom, and the sonar's pings through them.
    TSonarPingRoad road;
    TSonarInterpolatorTool* const interpolator;
    TSonarPictureTool* const pictureTool;
    TSonarAcoZoomTool* const acoZoom;
    int vuskPod = 1;
    // Camera keys the hand controller holds down on the selected pod (bit = key).
    uint16_t vuskHeld = 0;
    // Keys held across a pod swap: their repeats are ignored until released.
    uint16_t vuskStale = 0;
    bool started = false;
};
