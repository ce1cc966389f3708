#pragma once

// TQuorNavTestPanelHost: what the test panel needs of the positioning window, one line each.

#include "core/con_defs.h"

#include <QPoint>
#include <QString>

class TChartView;
class TConQuorNav;
class TNavigationValues;
class TRegistryCtrl;
struct TNavJobRec;

class TQuorNavTestPanelHost
{
public:
    virtual ~TQuorNavTestPanelHost() = default;

    virtual TConQuorNav& Node() = 0;                          // the window's positioning node (active before Start)
    virtual const TNavJobRec& Job() const = 0;                // the loaded job (attitude sensor corrections)
    virtual TRegistryCtrl* Settings() const = 0;              // the settings store; null without one
    virtual TNavigationValues* Navigation() const = 0;        // where the sensor's attitude goes as the ship compass
    virtual bool Replaying() const = 0;                       // the window replays a log
    virtual QString ReplayLogName() const = 0;                // the log being replayed, empty when none
    virtual bool ServiceMode() const = 0;                     // the console runs in service mode
    virtual TNodes ResponderNode() const = 0;                 // the sonar responder's node, 0 when none
    virtual const TChartView* Chart() const = 0;              // the 2-D chart's view, null without a chart
    virtual QPoint ChartOrigin() const = 0;                   // the chart's top-left in the snapshot panel's parent
    virtual void SetMasterLed(bool On) = 0;                   // the window's master LED (dark in modem mode)
    virtual void Status(const QString& Text) = 0;             // a message for the operator's status line
};
