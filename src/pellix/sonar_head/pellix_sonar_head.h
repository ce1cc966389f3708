#pragma once

// TPellixSonarHead: the single-sonar window's head and picture, apart from its widgets. It owns
// the head controller (on "Heads\Sonar 2") and the ping road to the picture with its
// interpolator, picture popups and acoustic zoom; it turns each data message into the head's
// capabilities (frequency switching, Very Fast), shows the head's status (pause, time-out, the
// status area and its hold), applies the range click, the resize, the window's keys, the sector
// and resolution buttons and the Sonar Setup popup's values, and hands the console's GPS
// sentences on. Whatever shows goes through TPellixSonarView; what other pieces of the window do
// (aux read-out, logging, video, printing) goes out through callbacks the window wires.

#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "sonar/con_sonar.h"
#include "sonar/sonar_ping.h"
#include "sonar/sonar_ping_road.h"

#include <QColor>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TConGlobals;
class TEnvironmentValues;
class TNavigationValues;
class TSonPlot;

Q_DECLARE_LOGGING_CATEGORY(lcPellixKeys)

namespace Pellix {

inline const QString SonarHeadKey = QStringLiteral("Heads\\Sonar 2");
inline const QString SonarSettingsKey = QStringLiteral("Apps\\Single Sonar\\Sonar");

// The pause button's three images.
enum TPauseImage : int { piPlay = 0, piPaused = 1, piTimeout = 2 };

// Timer ticks a status text stays (it hides at the second tick after it was shown).
constexpr int StatusHoldTicks = 2;
// Range scale (tenths of the range unit) from which a two-channel head uses channel 0.
constexpr int ChannelZeroRangeScale = 1000;
// Byte 46 of the head's user configuration: 1 switches frequency, 2 allows Very Fast only.
constexpr int SwitchableSubtype = 1, VeryFastSubtype = 2;
constexpr double MinVOS = 1450, MaxVOS = 1550;
constexpr double MinMountRotation = -180, MaxMountRotation = 180;

class TPellixSonarView : public THeadPaneView
{
public:
    // The status panel: an empty text hides it.
    virtual void ShowStatus(const QString& Text, const QColor& Colour) = 0;
    virtual void ShowPause(int Image, bool HandCursor) = 0;
    virtual void EnableFreqDev(bool Value) = 0;
    // Moves the frequency-deviation track bar without raising its change.
    virtual void SetFreqDevPosition(int Value) = 0;
    // The frequency panel enabled (sky blue) or not (button face), redrawn.
    virtual void ShowFrequencyPanel(bool Enabled) = 0;
    virtual void ShowSectorCaption(const QString& Caption) = 0;
    virtual void ShowResCaption(const QString& Caption) = 0;
};

// The window's values this piece starts from ("SectorIdx", "SectorMode", "ResMode" as stored).
struct TSonarHeadSettings {
    int SectorIdx = 0;
    int SectorMode = 3;
    int ResMode = 0;
};

// The Sonar Setup popup's values.
struct TSonarSetupValues {
    double VOS = 1500;
    int SectorMode = 3;
    bool Inverted = false;
    double Rotation = 0;   // degrees
};

// The "Blank" band's width: what the window leaves after bands 0 to 7, band 9 and 25 pixels;
// never below 0.
int BlankBandWidth(int WindowWidth, const std::array<int, 8>& Bands0To7, int Band9);

class TPellixSonarHead : public QObject
{
    Q_OBJECT
public:
    TPellixSonarHead(TSonPlot& Plot, TPellixSonarView& View, const TConsoleParts& Parts);
    ~TPellixSonarHead() override;

    // --- creation, settings, closing ------------------------------------------------------
    // Where the head's and the tools' popups open.
    QPointer<QWidget> PopupParent;
    // The stored sector and resolution choices, each checked against its table, applied.
    void LoadSettings(const TSonarHeadSettings& Stored);
    TSonarHeadSettings Settings() const;
    // The head's turn in the window's activation: the head active (its stored block loaded), the
    // sector and resolution choices applied over that block, then the interpolator's steps from
    // the head's (finest step, coarsest gap), replacing the ones it loaded.
    void Start();
    // The settings that need a painted picture: popups, screen bins, picture settings.
    void AfterFirstPaint(int RadiusPixels);
    // The picture's and tools' settings and the head's block (not while replaying).
    void SaveSettings();
    void Stop();

    // --- data path ------------------------------------------------------------------------
    void SonClientData(const TSonarPing& Ping);
    bool FrequencySwitchable = false;
    bool VeryFastAllowed = false;

    // --- status ---------------------------------------------------------------------------
    void ShowStatus(const QString& Text, const QColor& Colour);
    // One timer tick: the status text's hold runs down.
    void Tick();
    int StatusHold() const { return statusHold; }
    int PauseImage() const { return pauseImage; }

    // --- tool bar -------------------------------------------------------------------------
    void PauseClick();
    void FreqDevChange(int Position);
    void FrequencyClick();
    // After the range panel changed the range.
    void RangeClick();
    void StepGain(int Change);
    void StepRange(int Change);

    // --- picture events -------------------------------------------------------------------
    void PlotDblClick();
    void PlotDirection();
    // The picture was resized: the head's screen bins, the sector views' 75 % radius.
    void Resized();
    void UpdatePlotRange();

    // --- keys -----------------------------------------------------------------------------
    // A key the window previewed; true when it did something.
    bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    std::function<void()> OnToFile;       // Ctrl+F
    std::function<void()> OnLogKey;       // Ctrl+L
    std::function<void()> OnVideoPanel;   // Ctrl+O

    // --- sector and resolution ------------------------------------------------------------
    int SectorIdx = 0;
    int SectorMode = 3;
    int ResIdx = 2;
    void SectorClick();
    void ApplySectorMode(int Mode);
    void SetSectorMode(int Mode);   // 0..3 only
    void ResClick();
    void SetResMode(int Code);
    void ApplyResMode();
    int ResModeCode() const;

    // --- Sonar Setup popup ----------------------------------------------------------------
    TSonarSetupValues SetupValues() const;
    void SetVOS(double Value);
    void SetInverted(bool Value);
    void SectorDirectionClick();
    void SetMountRotation(double Degrees);

    // --- outside ----------------------------------------------------------------------------
    // The head's aux text (the window routes it to its read-out, filter and channels).
    std::function<void(const QString& Text)> OnAux;
    // Every GPS sentence the console processed, for the command clients.
    std::function<void(const QString& Sentence)> OnGPSString;

    // --- parts ----------------------------------------------------------------------------
    TConSonar& SonClient() { return *sonClient; }
    TSonPlot& Plot() { return plot; }
    TSonarPingRoad& Road() { return road; }
    TConGlobals& Globals() const;
    TEnvironmentValues& Environment() const;
    TNavigationValues& Navigation() const;

private:
    void wireHead();
    void showPause(int Image, bool HandCursor);
    void savePlotSettings();
    bool hasStore() const { return view.PaneSettings() != nullptr; }

    TSonPlot& plot;
    TPellixSonarView& view;
    TConsoleParts parts;
    TNavigationShip ship;
    std::unique_ptr<TConSonar> sonClient;
    TSonarPingRoad road;
    int statusHold = 0;
    int pauseImage = piPlay;
    bool started = false;
};

}  // namespace Pellix
