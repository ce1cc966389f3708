#pragma once

// TPellixNavView: what the 3-D positioning window's own logic shows on its controls. The form
// raises no change for anything shown through here.

#include "positioning/files/bar_range.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class TPellixNavView
{
public:
    virtual ~TPellixNavView() = default;

    // The scale slider (0 .. Max) and the hidden scale list's index.
    virtual void ShowScaleSlider(int Position, int Max) = 0;
    virtual void ShowScaleIndex(int Index) = 0;
    // The chart chooser: the job's chart names and the selected one (-1: none).
    virtual void ShowCharts(const QStringList& Names, int Index) = 0;
    // The position bars east and north.
    virtual void ShowPositionBars(const TBarRange& East, const TBarRange& North) = 0;
    virtual void ShowAutoCentre(int Index) = 0;
    virtual void ShowChartCaption(const QString& Text) = 0;
    virtual void ShowCursorText(const QString& Text) = 0;
    virtual void ShowIsOrtho(bool On) = 0;
    // The display controls' panel: 92 pixels unfolded, 24 folded.
    virtual void ShowChartPanelHeight(int Height) = 0;
    virtual void EnableDTM(bool Enable) = 0;
    virtual void EnableShowShip(bool Enable) = 0;
    // "Chart On" as the job left it.
    virtual void ShowChartOn(bool Checked) = 0;
    // "Ships Head Up" (0) or "North Up" (1).
    virtual void ShowTrackPosStab(int Index) = 0;
    // The screen's pixels per inch.
    virtual double ScreenPixelsPerInch() const = 0;
    // The world control's top left in the sonar snapshot panel's parent.
    virtual QPoint WorldOrigin() const = 0;
    // The snapshot panel at Panel (in its parent) showing Image; the position label reads Label.
    virtual void ShowSonarSnapshot(const QRect& Panel, const QImage& Image, const QString& Label) = 0;
};
