#pragma once

// The acoustic zoom of a sonar display, without its window: a rectangle marker (the frame) on
// the display marks the zoom window; from the frame it works out the head sector and bin range
// to ask the head for (TAcoZoomParamsRec, sent unchanged with the head's zoom command) and
// where the zoom picture looks. While a log is replayed it sends nothing and follows the window
// recorded with the pings. It never outlives its display's frame: a display that goes first
// takes the frame with it, and the zoom then only ends.

#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "core/sonar_units.h"
#include "sonar/sonar_ping.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

class TBasicSonPlot;
class TSonPlot;

struct TAcoZoomParamsRec
{
    static constexpr int Size = 37;
    static constexpr int PosOffset = 9;   // the window centre, 16 bytes ("AcoZoomPos")

    uint16_t SectorStart = 0;   // steps relative to the head
    uint16_t SectorEnd = 0;
    uint16_t FirstBin = 0;
    uint16_t LastBin = 0;
    uint8_t Factor = 0;
    TDblPair Pos{};             // window centre, tenths of a metre
    uint32_t Width = 0;         // popup, pixels
    uint32_t Height = 0;
    uint32_t ZoomSizePct = 0;   // when the popup was last sized

    std::array<uint8_t, Size> encode() const;
    static TAcoZoomParamsRec decode(const uint8_t* Bytes);   // Size bytes
};

class TAcoZoom
{
public:
    // Offsets in the type-8 sub-record of a ping with zoom data: the logged window.
    static constexpr int LoggedX = 10, LoggedY = 18, LoggedWidth = 26, LoggedHeight = 30;
    // A display being sized by a drag asks the head once, this long after the last step.
    static constexpr int SettleMs = 250;

    // Adds the frame to Display's markers at Params.Pos, shown.
    TAcoZoom(TSonPlot& Display, TAcoZoomParamsRec& Params, int& Bins);
    // Tells the owner the zoom ended (OnAcoZoom) and takes the frame away.
    ~TAcoZoom();
    TAcoZoom(const TAcoZoom&) = delete;
    TAcoZoom& operator=(const TAcoZoom&) = delete;

    bool Replaying = false;
    int FrameMarker() const { return frameMarker; }
    TDblPair FrameHalf() const { return frameHalf; }
    bool ContainsCentre() const { return containsCentre; }

    // The zoom picture was sized: the frame is ZoomSizePct of it, the request remembers both.
    void SizeChanged(int PopupWidth, int PopupHeight, int PictureWidth, int PictureHeight, int ZoomSizePct);
    // The display was sized (or its magnifier's percentage changed): the frame follows at once,
    // the request waits until the sizing has settled.
    void DisplaySized(int ZoomSizePct);
    bool Settling() const { return settle.isActive(); }
    void UpdateZoom();
    // Moves the frame into the range square once per axis; a frame wider or taller than the
    // square is centred on the picture centre in that direction.
    void KeepFrameInside();
    // Sector and bins from the frame; OnAcoZoom unless replaying.
    void RecalcZoomRect();
    // The zoom picture shows the window centre in its middle at the frame's magnification.
    void PlaceZoomPlot();
    // The zoom picture takes range, rotation, ship and range marks from the display.
    void ApplySettings();
    void ApplyRangeMarks();
    // The display keeps the zoom picture's range marks (before its settings are saved).
    void StoreRangeMarks();
    // The zoom picture's range changed.
    void RangeChanged(int NewRange);
    // The display's bin count; an unchanged count re-sends the request.
    void SetBins(int Value);
    // Cursor moves with the left button down: a press on the frame drags it.
    void DragFrame();
    bool Dragging() const { return dragging; }
    // A ping with zoom data, as the display's controller parsed it: while replaying, first
    // follow the logged window. A bare line is parsed here (a copy).
    void AcoZoomPing(const TSonarPing& Ping);
    void AcoZoomPing(const TConMsgView& Msg);

    TSonPlot* ZoomPlot = nullptr;   // the zoom picture
    std::function<void()> OnAcoZoom;
    std::function<void(int Width, int Height)> OnLoggedSize;   // replay: the popup takes this size

private:
    void moveFrame(const TDblPair& Pos);
    void request();

    QPointer<TSonPlot> display;
    TAcoZoomParamsRec& params;
    int& bins;
    int frameMarker = -1;
    TDblPair frameHalf{};
    bool containsCentre = false;
    bool dragging = false;
    TSonarProcessor parser;
    TConMsg pingCopy;
    QTimer settle;
};
