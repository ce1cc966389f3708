#pragma once

// TQuorNavSettings: the positioning window's values under its settings key, the values of the
// controls of every piece of the window included (thresholds, debug log, feature plotting): the
// pieces reach them through their hosts, only the window reads and writes the key.

#include <QPoint>
#include <QString>

#include <cstdint>

class TRegistryCtrl;

// The values only the 3-D window keeps, in the same key.
struct TQuorNavWorldValues
{
    double ChartAmbientLight = 1.0;
    double ChartAlpha = 1.0;
    int SnailLength = 25;
    bool ChartShowChart = true;
    bool ChartShowGrid = true;
    bool ChartShowPPI = true;
    bool ChartShowFullPPI = true;
    bool ChartShowDTM = true;
    int ChartColourIdx = 16;
    // 0xAARRGGBB, stored as four little-endian bytes; the colour box's sky blue when missing.
    uint32_t ChartBkGrdColour = 0xFFA5C9EF;
    int MarkerSize = 5;
    bool ChartGridTicks = true;
};

struct TQuorNavSettings
{
    // The 3-D window's key: "Det1ThrHub" 0.2 and "ShowVOS" False by default, no "ShowSnails" or
    // "ShowChartDisplay", and the world values after "LL_DMS" ("MarkerSize" and
    // "ChartGridTicks" after "LSQFilterOn"). Kept by Load.
    bool WorldWindow = false;
    TQuorNavWorldValues World;

    bool ShowHints = true;
    QPoint AppSetupFormPosn, SetupFormPosn, PPIFormPosn, ChartFormPosn;
    bool AppSetupFormEnable = true;
    int TrackedPosType = 0;   // 0 "Relative Position", 1 "World Position"
    int TrackedPosStab = 0;   // 0 "Ships Head Up", 1 "North Up"
    bool ShowRawDataPlot = true;
    double Det1Thr = 0.245;
    double Det1ThrHub = 0.1;
    bool ShowPPIShip = false;
    bool ShowSnailSub = true;
    bool ShowSnailShip = true;
    bool ShowSnails = true;
    bool ShowChartDisplay = false;
    int AutoCentreChartIdx = 1;   // "AutoCentre Off", "AutoCentre Ship", "AutoCentre Sub"
    bool UseMagCal = true;
    bool USBLDbgLog = false;
    bool PlotNewFeatureText = false;
    bool PlotNewFeatures = false;
    bool ShowChartControl = true;
    bool ShowVOS = true;
    bool Khz4BW = false;
    bool BeepOnPingOk = true;
    bool TrackPosMin = false, VOSMin = false, ShipPosMin = false, SonarSnapMin = false;
    bool ChartFeatureMin = false;
    bool CursorGeog = false;
    bool LL_DMS = true;
    bool LSQFilterOn = false;
    int SonarResponderNode = 0;

    // Every value of Key, each missing one at its default. "ShowRawDataPlot" is False while
    // Replaying.
    void Load(TRegistryCtrl& Reg, const QString& Key, bool Replaying);
    // The values the window writes, in its order. "AppSetupFormEnable" not in service mode;
    // "TrackedPosType" and "TrackedPosStab" only when not negative; "USBLDbgLog" always, so
    // unticking the box is kept. "SonarResponderNode" is the window's to write last.
    void Save(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode, bool AppSetupVisible) const;
};
