#include "positioning/quor_nav/quor_nav_settings.h"

#include "core/registry_ctrl.h"

void TQuorNavSettings::Load(TRegistryCtrl& Reg, const QString& Key, bool Replaying)
{
    const auto b = [&](const char* Name, bool& V) { V = Reg.ReadBool(Key, QLatin1String(Name), V); };
    const auto i = [&](const char* Name, int& V) { V = Reg.ReadInteger(Key, QLatin1String(Name), V); };
    const auto f = [&](const char* Name, double& V) { V = Reg.ReadFloat(Key, QLatin1String(Name), V); };
    const auto p = [&](const char* Name, QPoint& V) { V = Reg.ReadPoint(Key, QLatin1String(Name), V); };
    *this = TQuorNavSettings();
    b("ShowHints", ShowHints);
    p("AppSetupFormPosn", AppSetupFormPosn);
    p("SetupFormPosn", SetupFormPosn);
    p("PPIFormPosn", PPIFormPosn);
    p("ChartFormPosn", ChartFormPosn);
    b("AppSetupFormEnable", AppSetupFormEnable);
    i("TrackedPosType", TrackedPosType);
    i("TrackedPosStab", TrackedPosStab);
    b("ShowRawDataPlot", ShowRawDataPlot);
    if (Replaying)
        ShowRawDataPlot = false;
    f("Det1Thr", Det1Thr);
    f("Det1ThrHub", Det1ThrHub);
    b("ShowPPIShip", ShowPPIShip);
    b("ShowSnailSub", ShowSnailSub);
    b("ShowSnailShip", ShowSnailShip);
    b("ShowSnails", ShowSnails);
    b("ShowChartDisplay", ShowChartDisplay);
    i("AutoCentreChartIdx", AutoCentreChartIdx);
    b("UseMagCal", UseMagCal);
    b("USBLDbgLog", USBLDbgLog);
    b("PlotNewFeatureText", PlotNewFeatureText);
    b("PlotNewFeatures", PlotNewFeatures);
    b("ShowChartControl", ShowChartControl);
    b("ShowVOS", ShowVOS);
    b("Khz4BW", Khz4BW);
    b("BeepOnPingOk", BeepOnPingOk);
    b("TrackPosMin", TrackPosMin);
    b("VOSMin", VOSMin);
    b("ShipPosMin", ShipPosMin);
    b("SonarSnapMin", SonarSnapMin);
    b("ChartFeatureMin", ChartFeatureMin);
    b("CursorGeog", CursorGeog);
    b("LL_DMS", LL_DMS);
    b("LSQFilterOn", LSQFilterOn);
    i("SonarResponderNode", SonarResponderNode);
}

void TQuorNavSettings::Save(TRegistryCtrl& Reg, const QString& Key, bool ServiceMode, bool AppSetupVisible) const
{
    const auto b = [&](const char* Name, bool V) { Reg.WriteBool(Key, QLatin1String(Name), V); };
    const auto i = [&](const char* Name, int V) { Reg.WriteInteger(Key, QLatin1String(Name), V); };
    const auto f = [&](const char* Name, double V) { Reg.WriteFloat(Key, QLatin1String(Name), V); };
    const auto p = [&](const char* Name, const QPoint& V) { Reg.WritePoint(Key, QLatin1String(Name), V); };
    b("ShowHints", ShowHints);
    b("AppSetupFormVisible", AppSetupVisible);
    if (!ServiceMode)
        b("AppSetupFormEnable", AppSetupFormEnable);
    p("AppSetupFormPosn", AppSetupFormPosn);
    p("SetupFormPosn", SetupFormPosn);
    p("PPIFormPosn", PPIFormPosn);
    p("ChartFormPosn", ChartFormPosn);
    if (TrackedPosType >= 0)
        i("TrackedPosType", TrackedPosType);
    if (TrackedPosStab >= 0)
        i("TrackedPosStab", TrackedPosStab);
    b("ShowRawDataPlot", ShowRawDataPlot);
    f("Det1Thr", Det1Thr);
    f("Det1ThrHub", Det1ThrHub);
    b("ShowPPIShip", ShowPPIShip);
    b("ShowSnailSub", ShowSnailSub);
    b("ShowSnailShip", ShowSnailShip);
    b("ShowSnails", ShowSnails);
    b("ShowChartDisplay", ShowChartDisplay);
    i("AutoCentreChartIdx", AutoCentreChartIdx);
    b("UseMagCal", UseMagCal);
    b("USBLDbgLog", USBLDbgLog);
    b("PlotNewFeatureText", PlotNewFeatureText);
    b("PlotNewFeatures", PlotNewFeatures);
    b("ShowChartControl", ShowChartControl);
    b("ShowVOS", ShowVOS);
    b("Khz4BW", Khz4BW);
    b("BeepOnPingOk", BeepOnPingOk);
    b("TrackPosMin", TrackPosMin);
    b("VOSMin", VOSMin);
    b("ShipPosMin", ShipPosMin);
    b("SonarSnapMin", SonarSnapMin);
    b("ChartFeatureMin", ChartFeatureMin);
    b("CursorGeog", CursorGeog);
    b("LL_DMS", LL_DMS);
    b("LSQFilterOn", LSQFilterOn);
}
