#pragma once

// What the chart features need of the positioning window. The window implements it; tests hand a
// small host of their own.

#include "core/date_time.h"
#include "sensors/mercator.h"

#include <QString>

class QWidget;
class TChartView;
class TRegistryCtrl;

struct TQuorNavFeaturesHost
{
    virtual ~TQuorNavFeaturesHost() = default;

    // The settings store the job key is relative to; nullptr: the selection is neither read nor written.
    virtual TRegistryCtrl* Settings() = 0;
    // The 2-D chart that draws the features; nullptr in a window without one.
    virtual TChartView* Chart() = 0;
    // The chart's picture changed (features, visibility, names).
    virtual void RedrawChart() = 0;
    // A log is being replayed: the user features file then lives in LogFolder.
    virtual bool Replaying() = 0;
    // The logger's log folder.
    virtual QString LogFolder() = 0;
    // The console's clock.
    virtual TDateTime Now() = 0;
    // A grid position of the job's projection as latitude and longitude (the navigation calculation's).
    virtual TLatLonRec GridToLatLon(const TGridPosRec& Grid) = 0;
    // The "User Chart Features" group is minimised.
    virtual bool UserFeaturesMinimised() = 0;
    // Marker symbols were (re)loaded: the window decides the group's visibility.
    virtual void UpdateFeatureGroup() = 0;
    // The feature list was rebuilt; Present enables "Chart Overlays".
    virtual void FeaturesListed(bool Present) = 0;
    // A line for the operator's status (a file that could not be written or copied).
    virtual void FeatureStatus(const QString& Text) = 0;
    // The copy of the user features file is done.
    virtual void Beep() = 0;
    // The parent of message boxes and the save dialog.
    virtual QWidget* DialogParent() = 0;
};
