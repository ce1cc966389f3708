#pragma once

// The marker-pair popups: drop or clear two markers of the sonar display at the middle of its
// window and read out their ranges and bearings and the step from the first to the second; the
// line between them shows only while both do. One class a pair (A-B, C-D, E-F, G-H).

#include "sonar/popup_sonar_plot.h"

class QLabel;
class QToolButton;

class TfrmPopupSonarMarkers : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    // Pair = 0 for A-B .. 3 for G-H.
    TfrmPopupSonarMarkers(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings, int Pair);

    void UpdateReadouts();
    void CursorMoved(int X, int Y);
    void DropAtCentre(int Marker);
    void ResetIfHidden();
    // "%.3f" below 100 tenths of range, "%.1f" from 1000, else "%.2f".
    static QString RangeFormat(int Range);

    const int MarkerA, MarkerB, LineMarker;
    QToolButton* sbMarker1;
    QToolButton* sbMarker2;
    QLabel* panMarker1Range;
    QLabel* panMarker1Bearing;
    QLabel* panMarker2Range;
    QLabel* panMarker2Bearing;
    QLabel* panDeltaRange;
    QLabel* panDeltaBearing;

private:
    void markerClicked(int Marker, bool Down);
    void drawGlyphs(int Pair);
};

class TfrmPopupSonarMarkersAB : public TfrmPopupSonarMarkers
{
    Q_OBJECT
public:
    TfrmPopupSonarMarkersAB(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr)
        : TfrmPopupSonarMarkers(Owner, Data, Settings, 0)
    {
    }
};

class TfrmPopupSonarMarkersCD : public TfrmPopupSonarMarkers
{
    Q_OBJECT
public:
    TfrmPopupSonarMarkersCD(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr)
        : TfrmPopupSonarMarkers(Owner, Data, Settings, 1)
    {
    }
};

class TfrmPopupSonarMarkersEF : public TfrmPopupSonarMarkers
{
    Q_OBJECT
public:
    TfrmPopupSonarMarkersEF(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr)
        : TfrmPopupSonarMarkers(Owner, Data, Settings, 2)
    {
    }
};

class TfrmPopupSonarMarkersGH : public TfrmPopupSonarMarkers
{
    Q_OBJECT
public:
    TfrmPopupSonarMarkersGH(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr)
        : TfrmPopupSonarMarkers(Owner, Data, Settings, 3)
    {
    }
};
