#pragma once

// The polar picture of a scanning sonar, headless: for each of the 6400 bearing steps of a turn
// it keeps the last ping drawn there and paints pings as fans of rays from the centre into an
// 8-bit palette bitmap, with range marks, sector lines, grid and ship outline on top, and
// reads the cursor out as range, bearing, plane and geographic position. A window shows the
// bitmap (son_plot_widget.h) and hands the mouse in.
//
// Units: picture distances are whole tenths of the range unit (Range, the cursor range);
// Scale is tenths per pixel. Palette roles: 0 ship, 1 range marks, 2-3 overlays, 4 bearing
// mark, 5 background, 6..126 echoes, 127 detections, bit 7 the marker layer. Rays write only
// over indexes whose low seven bits are 4 or more and keep bit 7.

#include "core/sonar_processor.h"
#include "core/sonar_units.h"
#include "core/sys_utils.h"
#include "sensors/mercator.h"
#include "sonar/scan_utils.h"
#include "sonar/sonar_ping.h"
#include "widgets/basic_colours.h"
#include "widgets/v4_bitmap.h"

#include <QImage>
#include <QLine>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A ping keeps its type-5 echo list whole; the echo times fill it from their offset on.
constexpr int EchoBlockSize = HeadData::RecordSize(5);
constexpr int MaxEchoTimes = (EchoBlockSize - HeadData::Type5Interval) / 4;

// One stored ping, per occupied bearing step.
struct TSonarPingRec
{
    uint16_t Capacity = 0;   // bytes held in Data; grows, never shrinks
    uint16_t Count = 0;      // data bytes of the ping (times the zoom factor); 0: not drawn
    uint16_t Start = 0;      // first stored bin (an acoustic zoom window's)
    bool EightBit = false;
    bool Dual = false;
    int32_t Steps = 0;       // bearing steps covered from Bearing on
    int32_t Bearing = 0;     // the screen step it is stored under
    double RangeM = 0;
    std::array<uint8_t, EchoBlockSize> Echo{};
    std::unique_ptr<uint8_t[]> Data;
    uint32_t Samples = 0;    // across the whole range, as parsed
    uint32_t AdInterval = 0; // ticks of 0.64 us
    bool AcoZoom = false;
    bool PosValid = false;
    TLatLonRec Position;
    double Heading = 0;      // degrees
    uint8_t Ellipsoid = 0;
    uint8_t Datum = 0;

    int EchoCount() const;           // at most MaxEchoTimes
    uint32_t EchoTime(int k) const;  // ticks
};

using TPingStore = std::array<std::unique_ptr<TSonarPingRec>, ScanSteps>;

// Where the positioning applications say the picture centre is.
struct TReferencePos
{
    bool Valid = false;
    bool Enabled = false;
    TLatLonRec Position;
    double Heading = 0;
    uint8_t Ellipsoid = 0;
    uint8_t Datum = 0;
};

// What the window showing a picture does for it; the picture runs without one.
class TSonPlotView
{
public:
    virtual ~TSonPlotView() = default;
    virtual void InvalidateArea(const QRect& R) = 0;   // repaint R
    // Repaint what the rays from P1 to P2 drew inside Box (Box holds them all, one pixel round);
    // a view that cannot use the rays repaints Box.
    virtual void InvalidateRays(const QRect& Box, std::span<const QLine> Rays)
    {
        (void)Rays;
        InvalidateArea(Box);
    }
    virtual void Invalidate() = 0;                     // repaint everything soon
    virtual void ShowHint(const QString& Text, QPoint Client) = 0;
    virtual void HideHint() = 0;
    virtual void ShowPeak(int Peak, int Average) = 0;  // the colour bar's meter
    virtual void FrameDrawn() {}                       // after each frame, a repaint or not
};

class TBasicSonPlot;
using TCursorEvent = std::function<void(TBasicSonPlot* Sender, double Range, double Bearing)>;
// A button went down at client pixel (X, Y), after the cursor moved there.
using TPlotMouseEvent = std::function<void(TBasicSonPlot* Sender, Qt::MouseButton Button, int X, int Y)>;

class TBasicSonPlot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool BearMarkOn MEMBER BearMarkOn)
    Q_PROPERTY(bool RangeRingsOn READ RangeRingsOn WRITE SetRangeRingsOn)
    Q_PROPERTY(bool RangeCrossOn READ RangeCrossOn WRITE SetRangeCrossOn)
    Q_PROPERTY(bool RangeLabelsOn READ RangeLabelsOn WRITE SetRangeLabelsOn)
    Q_PROPERTY(bool RangeGridOn READ RangeGridOn WRITE SetRangeGridOn)
    Q_PROPERTY(uint NRangeRings READ NRangeRings WRITE SetNRangeRings)
    Q_PROPERTY(bool AcoRangeRingsOn READ AcoRangeRingsOn WRITE SetAcoRangeRingsOn)
    Q_PROPERTY(bool AcoRangeCrossOn READ AcoRangeCrossOn WRITE SetAcoRangeCrossOn)
    Q_PROPERTY(bool AcoRangeGridOn READ AcoRangeGridOn WRITE SetAcoRangeGridOn)
    Q_PROPERTY(bool AcoRangeLabelsOn READ AcoRangeLabelsOn WRITE SetAcoRangeLabelsOn)
    Q_PROPERTY(float AcoRangeRingInterval READ AcoRangeRingInterval WRITE SetAcoRangeRingInterval)
    Q_PROPERTY(bool AcoUseMainPlotSet READ AcoUseMainPlotSet WRITE SetAcoUseMainPlotSet)
    Q_PROPERTY(bool SectorOn READ SectorOn WRITE SetSectorOn)
    Q_PROPERTY(int SectorLL READ SectorLL WRITE SetSectorLL)
    Q_PROPERTY(int SectorRL READ SectorRL WRITE SetSectorRL)
    Q_PROPERTY(bool ShipOn READ ShipOn WRITE SetShipOn)
    Q_PROPERTY(TDisplayModes DisplayMode READ DisplayMode WRITE SetDisplayMode)
    Q_PROPERTY(bool DisplayMax READ DisplayMax WRITE SetDisplayMax)
    Q_PROPERTY(float Rotation READ Rotation WRITE SetRotation)
    Q_PROPERTY(float TotalRotation READ GetTotalRotation)

public:
    enum TDisplayModes : uint8_t { dmLeft, dmDown, dmRight, dmUp, dmCentre, dmFree };
    Q_ENUM(TDisplayModes)

    explicit TBasicSonPlot(QObject* owner = nullptr);
    ~TBasicSonPlot() override;

    // Set up (Colours, the client size), then Loaded: only then does anything draw.
    QPointer<TBasicColours> Colours;
    virtual void Loaded();
    bool IsLoaded() const { return loaded; }
    TSonPlotView* View = nullptr;

    // The window's client size, kept at least 10 x 10; the bitmap follows it, then Layout.
    void SetClientSize(int Width, int Height);
    int ClientWidth() const { return clientWidth; }
    int ClientHeight() const { return clientHeight; }
    QPoint ClientToPercent(QPoint P) const;
    QPoint PercentToClient(QPoint P) const;

    // The bitmap with every waiting ping drawn.
    TV4Bitmap& Bitmap()
    {
        settle();
        return bitmap;
    }
    const TIndexRaster& Raster() const
    {
        const_cast<TBasicSonPlot*>(this)->settle();
        return bitmap.Raster();
    }

    // Pings wait to be drawn until the next frame, which comes at most every 16 ms, less often
    // when drawing takes long (a fast replay), so drawing is bounded by the frame rate rather
    // than the ping rate. A bearing drawn again before its frame is drawn once: the bitmap
    // ends up the same as drawing each ping as it came. Off: each ping is drawn as it comes.
    bool DrawAtFrames = true;
    void FlushPings();   // draws the waiting pings
    void DrawFrame();    // FlushPings, then repaints what the pings changed
    // After each frame, a repaint or not: what else the window shows can reach the screen with it.
    std::function<void()> OnFrame;
    bool PingsWaiting() const { return !waiting.empty(); }
    const TPaletteEntries& Palette() const { return palette; }

    virtual void SetRange(int Value);        // tenths of the range unit; 0 taken as 1
    virtual void SetHeading(double Value);   // degrees; stamped into later pings
    virtual void Layout();
    virtual void Rebuild(bool Full);
    // What is drawn and read out: its own store, or another picture's (a magnifier's).
    virtual const TPingStore& GetPingStore() const { return pingStore; }

    void SetRadius(int Pixels);
    void SetRadiusPct(int Percent);
    void SetCentre(QPoint P);
    void SetCentrePct(QPoint P);
    void SetLevels(int Low, int Span);
    int LevelLow() const { return int(levelLow); }
    int LevelSpan() const { return int(levelSpan); }
    void DrawBearing(int Bearing, int StoreIndex, bool Mark);
    void ClearSector(int FromStep, int ToStep, bool Erase);
    void ClearPings(bool Erase) { ClearSector(0, 0, Erase); }
    void FreePing(int Index)
    {
        // Most slots a ping covers hold nothing (and so no waiting ping): no call for them.
        if (Index >= 0 && Index < ScanSteps && pingStore[size_t(Index)])
            freePing(Index);
    }
    void InvalidateArea(const QRect& R);
    // The stored pings into a Format_RGB888 image in the palette's colours; other formats are
    // left alone.
    void DrawToBitmap(QImage& Graphic) const;
    float GetTotalRotation() const { return float(shipHeading + rotation); }

    // Pointer: client pixels.
    virtual void MouseMove(int X, int Y);
    virtual void MouseDown(Qt::MouseButton Button, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, int X, int Y);
    void UpdateCursor();
    void GetCursorRangeBearingText(QString& RangeText, QString& BearingText) const;
    void GetCursorXYText(QString& XText, QString& YText) const;
    // From the ping stored under the cursor; the texts stay as they are without one.
    void GetCursorGeoText(QString& Text1, QString& Text2) const;
    // Relative to ReferencePos when it is valid and enabled.
    void GetCursorPosition(QString& Text1, QString& Text2, bool Grid, double& Value1, double& Value2) const;
    // The same grid position whole, with its band and zone; false without a reference.
    bool GetCursorGrid(TGridPosRec& Grid) const;
    // Tenths of the range unit as metres text, with the precision the range calls for.
    QString MetresText(double Tenths) const;
    static QString DegreesText(double Degrees);   // "12.5°"
    // The label of ring K of N over Range, in whole or half units.
    static QString RingLabel(int Range, int K, int N);

    // Published settings.
    bool BearMarkOn = true;
    bool RangeRingsOn() const { return rangeRingsOn; }
    void SetRangeRingsOn(bool Value) { setAndRebuild(rangeRingsOn, Value); }
    bool RangeCrossOn() const { return rangeCrossOn; }
    void SetRangeCrossOn(bool Value) { setAndRebuild(rangeCrossOn, Value); }
    bool RangeLabelsOn() const { return rangeLabelsOn; }
    void SetRangeLabelsOn(bool Value) { setAndRebuild(rangeLabelsOn, Value); }
    bool RangeGridOn() const { return rangeGridOn; }
    void SetRangeGridOn(bool Value) { setAndRebuild(rangeGridOn, Value); }
    uint NRangeRings() const { return nRangeRings; }
    void SetNRangeRings(uint Value) { setAndRebuild(nRangeRings, Value); }
    bool AcoRangeRingsOn() const { return acoRangeRingsOn; }
    void SetAcoRangeRingsOn(bool Value) { setAndRebuild(acoRangeRingsOn, Value); }
    bool AcoRangeCrossOn() const { return acoRangeCrossOn; }
    void SetAcoRangeCrossOn(bool Value) { setAndRebuild(acoRangeCrossOn, Value); }
    bool AcoRangeGridOn() const { return acoRangeGridOn; }
    void SetAcoRangeGridOn(bool Value) { setAndRebuild(acoRangeGridOn, Value); }
    bool AcoRangeLabelsOn() const { return acoRangeLabelsOn; }
    void SetAcoRangeLabelsOn(bool Value) { setAndRebuild(acoRangeLabelsOn, Value); }
    float AcoRangeRingInterval() const { return acoRangeRingInterval; }
    void SetAcoRangeRingInterval(float Value) { setAndRebuild(acoRangeRingInterval, Value); }
    bool AcoUseMainPlotSet() const { return acoUseMainPlotSet; }
    void SetAcoUseMainPlotSet(bool Value) { setAndRebuild(acoUseMainPlotSet, Value); }
    bool SectorOn() const { return sectorOn; }
    void SetSectorOn(bool Value);   // only with two different limits
    int SectorLL() const { return sectorLL; }
    void SetSectorLL(int Value);    // folded into 0..6399
    int SectorRL() const { return sectorRL; }
    void SetSectorRL(int Value);
    bool ShipOn() const { return shipOn; }
    void SetShipOn(bool Value) { setAndRebuild(shipOn, Value); }
    TDisplayModes DisplayMode() const { return displayMode; }
    void SetDisplayMode(TDisplayModes Value);
    bool DisplayMax() const { return displayMax; }
    void SetDisplayMax(bool Value);
    float Rotation() const { return rotation; }
    void SetRotation(float Value);   // degrees
    float ShipHeading() const { return shipHeading; }
    void SetShipHeading(float Value);
    QPoint ShipCentre() const { return shipCentre; }   // tenths: X starboard, Y astern
    void SetShipCentre(QPoint Value) { setAndRebuild(shipCentre, Value); }
    uint32_t ShipLength() const { return shipLength; }
    void SetShipLength(uint32_t Value) { setAndRebuild(shipLength, Value); }
    uint32_t ShipWidth() const { return shipWidth; }
    void SetShipWidth(uint32_t Value) { setAndRebuild(shipWidth, Value); }
    uint32_t ShipBow() const { return shipBow; }
    void SetShipBow(uint32_t Value) { setAndRebuild(shipBow, Value); }
    // The unit Range is counted in (0 m, 1 ft, 2 fm, 3 yd), for the geographic read-outs.
    int RangeUnit() const { return rangeUnit; }
    void SetRangeUnit(int Unit) { rangeUnit = Unit & 3; }

    TNotifyEvent OnRebuild;
    TNotifyEvent OnDirection;
    TCursorEvent OnCursor;
    TPlotMouseEvent OnMouseDown;
    bool Replaying = false;
    TReferencePos ReferencePos;
    // The ship the picture's pings were taken from and the grid its positions show in: the
    // pane's navigation parts; the console's own while none is set. Not owned.
    void SetShip(const TShipSource* Source) { ship = Source; }
    const TShipSource& Ship() const { return ship ? *ship : ConsoleShip(); }

    // State, for the owner and its tools.
    int Range() const { return int(range); }
    int RadiusPixels() const { return int(radiusPixels); }
    int RadiusPct() const { return radiusPct; }
    double Scale() const { return scale; }
    QPoint Centre() const { return centre; }
    QPoint CentrePct() const { return centrePct; }
    double Heading() const { return heading; }
    int Peak() const { return peak; }
    int Average() const { return average; }
    int TurnCount() const { return turnCount; }
    bool MarkShown() const
    {
        const_cast<TBasicSonPlot*>(this)->settle();
        return markShown;
    }
    QPoint CursorPixel() const { return cursorPixel; }
    TDblPair CursorXY() const { return cursorXY; }
    double CursorRange() const { return cursorRange; }
    double CursorBearing() const { return cursorBearing; }
    bool LeftDown() const { return leftDown; }
    const TSonarPingRec* Ping(int Slot) const;

protected:
    virtual void InitPalette();
    virtual void ColoursChanged(QObject* Sender);

    TSonarPingRec& SlotRecord(int Slot);   // allocated zero-filled when empty
    const QPoint* CentreRef() const { return &centre; }
    const double* ScaleRef() const { return &scale; }
    void ResetLastRayEnd() { lastRayEnd.reset(); }
    void ResetDirtyRect() { dirtyRect = QRect(centre, centre); }
    QRect DirtyRect() const { return dirtyRect; }
    // For a ping about to be stored at Slot over Steps bearings: draws the waiting pings if it
    // would overwrite a record one of them still needs (Draws: whether it has data to draw).
    void PrepareSlot(int Slot, int Steps, bool Draws);
    // Whether the ping at Slot can wait for the frame: not when it would be the first ray after
    // the bearing mark is put back on the same end pixel (that ray is skipped).
    bool CanWait(int Slot) const;
    void RestoreMark();   // the bearing mark goes back to the data under it
    void WaitToDraw(int Slot, int Steps, bool Mark, bool DoPaint);
    void NoMarkWaits() { markLast = false; }
    void timerEvent(QTimerEvent* Event) override;
    QRect paintRect;
    // The rays drawn into paintRect, so a view repaints them rather than the box round them;
    // too many to be worth it and the box it is.
    std::vector<QLine> paintRays;
    bool paintRaysDropped = false;
    static constexpr size_t MaxPaintRays = 512;
    void invalidatePainted(const QRect& R);
    bool paintOwed = false;
    // Shows paintRect: with the next frame where an event loop brings one, so a head pinging
    // fast repaints at the frame rate rather than per ping; at once where none does.
    void ShowChanges();
    int peak = 0, average = 0;
    int turnCount = 0, lastBearing = 0;
    double heading = 0;
    int rangeUnit = 0;
    QPoint cursorPixel;
    TDblPair cursorXY{};
    double cursorRange = 0, cursorBearing = 0;
    bool leftDown = false;

private:
    enum class RayMode { Data, Mark, Erase };

    const TShipSource* ship = nullptr;

    template <class T>
    void setAndRebuild(T& Field, T Value)
    {
        Field = Value;
        Rebuild(false);
    }
    void updateScale();
    void updateVisibleBearings();
    void clearBitmap();
    void drawRangeMarks();
    void drawShip();
    void drawRay(int Bearing, int Slot, RayMode Mode, int Point);
    void freePing(int Index);
    void growDirty(QPoint P);
    double tenthsToMetres(double Tenths) const;

    // What the cursor read-out was last worked out from.
    struct TCursorKey
    {
        QPoint Pixel, Centre;
        double Scale;
    };
    std::optional<TCursorKey> cursorFor;

    TV4Bitmap bitmap;
    TPaletteEntries palette;
    QPointer<TBasicColours> listened;
    bool paletteMade = false;
    int clientWidth = 100, clientHeight = 100;
    bool loaded = false;

    bool rangeRingsOn = true, rangeCrossOn = true, rangeLabelsOn = true, rangeGridOn = false;
    uint nRangeRings = 4;
    bool acoRangeRingsOn = false, acoRangeCrossOn = false, acoRangeGridOn = false, acoRangeLabelsOn = false;
    float acoRangeRingInterval = 0;
    bool acoUseMainPlotSet = false;
    bool sectorOn = false;
    int sectorLL = 2400, sectorRL = 4000;
    bool shipOn = false;
    float shipHeading = 0;
    QPoint shipCentre;
    uint32_t shipLength = 200, shipWidth = 50, shipBow = 20;
    TDisplayModes displayMode = dmCentre;
    bool displayMax = false;
    float rotation = 0;

    int markStore = 0, markBearing = 0;
    bool markShown = false;
    std::optional<QPoint> lastRayEnd;   // client pixel; none after a reset
    TLevelTable levelTable{};
    uint32_t levelLow = 0, levelSpan = 0;
    TCirclePoints circlePoints;
    int circleRx = 0, circleRy = 0;
    std::array<bool, ScanSteps> bearingVisible{};
    QRect dirtyRect;
    int radiusPct = 50;
    bool radiusPctFollows = true;
    QPoint centrePct;
    bool centrePctFollows = true;
    QPoint centre;
    uint32_t radiusPixels = 1;
    uint32_t range = 100;
    double scale = 100;
    std::vector<int64_t> echoMarks;   // detection pixels of the last ray drawn, sorted
    TPingStore pingStore;

    // Pings waiting for the frame, in the order they came.
    struct TWaitingPing
    {
        uint32_t Seq;
        int Slot;
        int Steps;
        bool DoPaint;
    };
    void settle()
    {
        if (!waiting.empty())
            FlushPings();
    }
    void dropWaiting();
    void scheduleFrame(bool Now);
    std::vector<TWaitingPing> waiting;
    std::array<uint32_t, ScanSteps> latestDraw{};     // per bearing: the last waiting ping to draw it
    std::array<uint16_t, ScanSteps> waitingSteps{};   // per slot: steps of its waiting ping, 0 none
    uint32_t waitSeq = 0;
    bool markLast = false;   // the last waiting ping draws the bearing mark
    bool inFrame = false;
    int frameTimer = 0;
    int64_t lastFlushEnd = 0, lastFlushCost = 0;   // ns of the monotonic clock

    // Per bearing, the end pixels of its first and last rays: asked for every ping, and a
    // small table stays in the cache where the point lists would not.
    struct TRayEnds
    {
        QPoint First, Last;
        bool Any = false;   // the bearing has rays
    };
    std::array<TRayEnds, ScanSteps> rayEnds{};
};
