#pragma once

// TCursorReporter: the cursor reports of the sonar picture on aux channel 1. A press on empty
// picture reports at once; a press on a marker grabs it and the release reports the drag (the
// A-to-B distance and bearing when B moved, the reverse bearing when A moved). Reports go only
// for the buttons switched on and output types "Cursor" and "Aux + Cursor".
//
// The window calls MouseDown after the picture took the press (its cursor is then at the
// press) and MouseUp after the picture took the release (a dragged marker is then where it
// was dropped).

#include "core/sonar_units.h"
#include "pellix/channels/cursor_report.h"

#include <QString>
#include <Qt>

class TSonPlot;

namespace Pellix {

class TChannelManager;

// What a report reads of the picture.
class TCursorPicture
{
public:
    virtual ~TCursorPicture() = default;
    virtual int MarkerAtCursor() const = 0;      // the shown marker under the cursor; -1 none
    virtual double CursorRange() const = 0;      // tenths of the range unit
    virtual double CursorBearing() const = 0;    // degrees
    virtual bool MarkersShown() const = 0;       // markers A and B both shown
    virtual TDblPair MarkerPos(int Index) const = 0;
};

// The sonar picture as the reports read it.
class TSonPlotCursorPicture : public TCursorPicture
{
public:
    explicit TSonPlotCursorPicture(TSonPlot& Plot) : plot(Plot) {}
    int MarkerAtCursor() const override;
    double CursorRange() const override;
    double CursorBearing() const override;
    bool MarkersShown() const override;
    TDblPair MarkerPos(int Index) const override;

private:
    TSonPlot& plot;
};

class TCursorReporter
{
public:
    TCursorReporter(TChannelManager& Channels, const TCursorPicture& Picture);

    // Reporting per button ("CursorLeftOn", "CursorMiddleOn", "CursorRightOn").
    bool CursorLeftOn = true;
    bool CursorMiddleOn = false;
    bool CursorRightOn = false;

    void MouseDown(Qt::MouseButton Button);
    void MouseUp(Qt::MouseButton Button);

    // The marker the last press grabbed: 0 A, 1 B, another marker's index, -1 none.
    int GrabbedMarker() const { return grabbed; }
    // The report of a button as the picture stands now.
    QString Report(TReportButton Button) const;

private:
    bool reporting(Qt::MouseButton Button, TReportButton& Which) const;
    void send(const QString& Report);

    TChannelManager& channels;
    const TCursorPicture& picture;
    int grabbed = -1;
};

} // namespace Pellix
