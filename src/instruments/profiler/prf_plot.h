#pragma once

// The profiler picture, headless: up to four profiler heads (a primary and a secondary master /
// slave pair) draw their scan lines as dots into one vertical cross-section. Each head has its
// own position, rotation and time offset; a pipe circle, a roll-centre symbol, a grid and the
// head symbols go over the dots. TPrfPlot adds markers A and B, a measuring line, the cursor
// read-out, the magnifier (TPrfZoom) and the picture's popups and settings. A window
// (prf_plot_widget.h) shows the bitmaps and hands the mouse in; nothing here needs one.
//
// Co-ordinates are logical thousandths of the display unit (millimetres in metres), X right and
// Y down from the origin, as on the screen. Head positions, roll-centre offsets and ranges are
// millimetres, times the unit's factor when drawn; pipe values are metres.
//
// Palette: 1 lines, labels, frame and head outlines; 2 background; 3 + head the dots and head
// fill; bit 8 the marker layer, bit 16 the pipe and roll-centre layer (ORed in, masked out).

#include "core/con_defs.h"
#include "core/con_msg.h"
#include "core/sonar_processor.h"
#include "core/sonar_units.h"
#include "widgets/basic_colours.h"
#include "widgets/popup_holder.h"
#include "widgets/v4_bitmap.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QWidget;
class TConGlobals;
class TMarkerManager;
class TRegistryCtrl;
class TPrfZoom;

// The four profile channels of a picture.
enum TPlotHeads : uint8_t { phPriMaster, phPriSlave, phSecMaster, phSecSlave };
constexpr int PlotHeadCount = 4;

// Points a head keeps: 6401 of one step or more cover a whole turn.
constexpr int PrfStoreSize = 6401;
constexpr int PrfHeaderSize = 24;   // the profile header as the line carries it (offset 18)

// Palette roles.
namespace PrfColour {
constexpr uint8_t Lines = 1, Background = 2, FirstHead = 3, Markers = 8, Overlay = 16;
} // namespace PrfColour

// Where one head sits in the picture.
struct TPrfHeadPos
{
    int32_t X = 0;         // mm, right
    int32_t Y = 0;         // mm, down
    double Rotation = 0;   // degrees added to every bearing
    int32_t TimeCoor = 0;  // us added to every sample
};

// The copied profile header: the bytes the picture reads.
namespace PrfHeader {
constexpr int Flags = 2;       // bit 2 clockwise, bit 6 samples in tens of us
constexpr int LeftLimit = 15;  // u16
constexpr int RightLimit = 17; // u16
constexpr int Step = 19;       // u8
constexpr int Count = 22;      // u16
constexpr uint8_t Clockwise = 0x04, Tens = 0x40;
} // namespace PrfHeader

// One head's stores, as the line it last drew left them.
struct TPrfHeadStore
{
    bool Visible = false;
    TNodes Node = 0;        // whose lines come here
    bool HasRolls = false;
    bool Drawn = false;
    TPrfHeadPos Position;
    std::array<uint8_t, PrfHeaderSize> Header{};   // count and step rewritten by interpolation
    std::array<float, PrfStoreSize> Ranges{};      // mm
    std::array<uint16_t, PrfStoreSize> Steps{};    // 1/6400 turn to the next point
    std::array<float, PrfStoreSize> Rolls{};       // degrees, one per stored point
    std::array<QPoint, PrfStoreSize> Points{};     // where each point was drawn (this picture)

    int Count() const;   // the header's count, at most PrfStoreSize
};

// The 32-byte "PipetrackerInfo" and "RollSensor" values and the 16-byte "MarkerPos": little-endian,
// missing bytes read as zeros.
struct TPrfPipeInfo
{
    double XOffset = 0, YOffset = 0, Diameter = 0;   // metres
    uint32_t Thickness = 0;                          // pen width, pixels
    bool Enabled = false;
};
struct TPrfRollInfo
{
    double XOffset = 0, YOffset = 0;   // mm
    double Rotation = 0;               // degrees
    bool Enabled = false;
};
namespace PrfCodec {
constexpr int PipeInfoSize = 32, RollInfoSize = 32, MarkerPosSize = 16;
std::array<uint8_t, PipeInfoSize> EncodePipeInfo(const TPrfPipeInfo& Info);
TPrfPipeInfo DecodePipeInfo(std::span<const uint8_t> Bytes);
std::array<uint8_t, RollInfoSize> EncodeRollInfo(const TPrfRollInfo& Info);
TPrfRollInfo DecodeRollInfo(std::span<const uint8_t> Bytes);
std::array<uint8_t, MarkerPosSize> EncodeMarkerPos(const TDblPair& Pos);
TDblPair DecodeMarkerPos(std::span<const uint8_t> Bytes);
} // namespace PrfCodec

// What the window showing a picture does for it; the picture runs without one.
class TPrfPlotView
{
public:
    virtual ~TPrfPlotView() = default;
    virtual void InvalidateArea(const QRect& R) = 0;   // repaint R (client pixels)
    virtual void Invalidate() = 0;                     // repaint everything
    virtual void ShowHint(const QString& Text, QPoint Client) { (void)Text, (void)Client; }
    virtual void HideHint() {}
    virtual void SetMouseCursor(Qt::CursorShape Shape) { (void)Shape; }
    // The magnifier moved, resized, showed or hid: its window follows Bounds() and Visible().
    virtual void ZoomGeometryChanged() {}
};

class TBasicPrfPlot;
class TPrfPlot;
using TPrfHeadEvent = std::function<void(TBasicPrfPlot* Sender, int Head)>;
using TPrfCursorEvent = std::function<void(TPrfPlot* Sender, double X, double Y)>;
using TPrfMouseEvent = std::function<void(TPrfPlot* Sender, Qt::MouseButton Button, QPoint Pixel)>;

class TBasicPrfPlot : public QObject
{
    Q_OBJECT

public:
    explicit TBasicPrfPlot(QObject* owner = nullptr);
    ~TBasicPrfPlot() override;

    // Set up (Colours, the client size), then Loaded: nothing draws before.
    QPointer<TBasicColours> Colours;
    virtual void Loaded();
    bool IsLoaded() const { return loaded; }
    TPrfPlotView* View = nullptr;

    // The environment whose sound velocity, pipe tracker and roll offset the picture uses;
    // the console's current one until set. Not owned.
    virtual void SetGlobals(TConGlobals* Value);
    TConGlobals& Globals() const;

    // The window's client size, held at 10 x 10 or more; the bitmap follows, then Resize.
    void SetClientSize(int Width, int Height);
    int ClientWidth() const { return clientWidth; }
    int ClientHeight() const { return clientHeight; }
    QPoint ClientToPercent(QPoint P) const;
    void ClientToPercentF(QPoint P, QPointF& Result) const;
    QPoint PercentToClient(QPoint P) const;

    TV4Bitmap& Bitmap() { return bitmap; }
    const TIndexRaster& Raster() const { return bitmap.Raster(); }
    const TPaletteEntries& Palette() const { return palette; }

    // --- scan lines -------------------------------------------------------------------------
    // A profiler line: parsed here, stored for the head its transmitting node is mapped to
    // (the lowest such head) and drawn; Head >= 0 names the head instead. False (and nothing
    // changed) for a line the processor refuses or no head takes.
    virtual bool AddProfile(const TConMsgView& Msg, int Head = -1);
    // The first head 0..3 mapped to Node, or -1.
    int FindHead(TNodes Node) const;

    // --- heads ------------------------------------------------------------------------------
    TPrfHeadPos GetHeadPos(int Head) const;
    void SetHeadPos(int Head, const TPrfHeadPos& Pos);   // fires OnHeadPos, redraws
    bool GetHeadVisible(int Head) const;
    void SetHeadVisible(int Head, bool Value);
    TNodes GetHeadNode(int Head) const;
    void SetHeadNode(int Head, TNodes Node);   // no redraw
    // The stores: the plot's own, or the plot's a magnifier shows.
    virtual const TPrfHeadStore& HeadStore(int Head) const;
    std::span<const float> GetRanges(int Head) const;
    std::span<const uint16_t> GetSteps(int Head) const;
    std::span<const float> GetRolls(int Head) const;
    std::span<const uint8_t> GetProfileHeader(int Head) const;
    bool HasRolls(int Head) const;

    // --- scale and origin -------------------------------------------------------------------
    uint32_t RangeScale() const { return rangeScale; }
    virtual void SetRangeScale(uint32_t Value);   // at least 100
    int Units() const { return units; }
    void SetUnits(int Index);                     // 0 m, 1 ft, 2 fm, 3 yd
    double UnitFactor() const;                    // per metre
    static double UnitFactorOf(int Index);
    QPoint PlotCentre() const { return plotCentre; }
    void SetPlotCentre(QPoint P);   // centred percent of the client
    QPoint Origin() const { return origin; }
    void SetOrigin(QPoint P);       // pixels
    void RecentreOrigin() { SetPlotCentre(plotCentre); }
    double DpToLp() const { return dpToLp; }
    virtual void CalcScale();
    // Logical X, Y of the client's top-left and bottom-right corners.
    const std::array<double, 4>& VisibleArea() const { return visibleArea; }
    TDblPair PixelToLogical(QPoint P) const;
    QPoint LogicalToPixel(const TDblPair& L) const;   // saturating

    // --- display settings (setters store and redraw) -----------------------------------------
    int HeadSize() const { return headSize; }
    void SetHeadSize(int Value);
    int TickSize() const { return tickSize; }
    void SetTickSize(int Value);
    int DotSize() const { return dotSize; }
    void SetDotSize(int Value);   // 1..10
    int NGrid() const { return nGrid; }
    void SetNGrid(int Value);     // 1..20
    bool RangeGridOn() const { return rangeGridOn; }
    void SetRangeGridOn(bool Value);
    bool RangeLabelsOn() const { return rangeLabelsOn; }
    void SetRangeLabelsOn(bool Value);
    // Grid spacing (logical) as drawn: RangeScale / NGrid to the nearest 100; 0 for no grid.
    int GridSpacing() const;

    bool SecondaryPair = true;     // the Position popup offers the secondary heads
    // Interpolation: read at the next line, no redraw.
    bool InterpolateOn = false;
    int InterpolateDeltaMM = 100;  // largest range change still filled in

    // --- overlays ---------------------------------------------------------------------------
    double PipeXOffset() const { return pipe.XOffset; }
    void SetPipeXOffset(double Value);
    double PipeYOffset() const { return pipe.YOffset; }
    void SetPipeYOffset(double Value);
    double PipeDiameter() const { return pipe.Diameter; }
    void SetPipeDiameter(double Value);
    uint32_t PipeThickness() const { return pipe.Thickness; }
    void SetPipeThickness(uint32_t Value);
    bool PipeEnabled() const { return pipe.Enabled; }
    void SetPipeEnabled(bool Value);
    TPrfPipeInfo PipeInfo() const { return pipe; }
    double RollXOffset() const { return roll.XOffset; }
    void SetRollXOffset(double Value);
    double RollYOffset() const { return roll.YOffset; }
    void SetRollYOffset(double Value);
    double RollRotation() const { return roll.Rotation; }
    void SetRollRotation(double Value);
    bool RollEnabled() const { return roll.Enabled; }
    void SetRollEnabled(bool Value);
    TPrfRollInfo RollInfo() const { return roll; }
    bool PipeDrawn() const { return pipeDrawn; }
    bool RollDrawn() const { return rollDrawn; }

    virtual void Redraw();

    // The displacement roll (degrees) gives a head at Pos about the roll centre, mm.
    QPoint RollDisplacement(const TPrfHeadPos& Pos, double Roll) const;
    // The logical point (before the unit factor) of one stored point, as drawn.
    TDblPair ProfilePoint(int Head, int Point, int Bearing) const;

    TPrfHeadEvent OnHeadPos;

protected:
    virtual void InitPalette();
    virtual void ColoursChanged(QObject* Sender);
    virtual void Resize();
    // Drawn framed (the magnifier): one rectangle in 2 outlined in 1 instead of a fill.
    virtual bool Framed() const { return false; }
    // Whether the overlays of the roll centre are drawn here.
    virtual bool DrawsRollCentre() const { return true; }
    // Where this picture records the pixels of a head's points; null: not kept.
    virtual std::array<QPoint, PrfStoreSize>* PointStore(int Head);

    void DrawProfile(int Head);
    void EraseProfile(int Head);
    void DrawDot(QPoint P, uint8_t New, uint8_t Old);
    void DrawPipe(bool Show);
    void DrawRollCentre(bool Show);
    void InvalidateAll();
    void InvalidateArea(const QRect& R);
    // The logical corners of the client, from the origin and DpToLp.
    void calcVisibleArea();

    TPrfHeadStore& store(int Head) { return *heads[size_t(Head & 3)]; }
    bool validHead(int Head) const { return Head >= 0 && Head < PlotHeadCount; }

    TPaletteEntries palette;
    int clientWidth = 100, clientHeight = 100;
    uint32_t rangeScale = 1000;
    int units = 0;
    int headSize = 10, tickSize = 2, nGrid = 10, dotSize = 1;
    bool rangeGridOn = false, rangeLabelsOn = false;
    QPoint origin;
    QPoint plotCentre;
    bool trackCentre = true;
    double dpToLp = 1.0;
    std::array<double, 4> visibleArea{};
    bool leftDown = false;
    TPrfPipeInfo pipe{0, 0, 1.0, 10, false};
    TPrfRollInfo roll;
    bool pipeDrawn = false, rollDrawn = false;

private:
    void storeProfile(int Head, const TProfileProcessor& Parsed);
    void drawHeadSymbol(int Head);
    void drawGrid();
    QRect dotRect(QPoint P) const;

    TV4Bitmap bitmap;
    QPointer<TBasicColours> listened;
    QPointer<TConGlobals> globals;
    bool loaded = false, paletteMade = false;
    std::array<std::unique_ptr<TPrfHeadStore>, PlotHeadCount> heads;
    TProfileProcessor parser;
    TConMsg line;   // the line being parsed: the processor works in place
    QRect dirty;    // what the last line changed
};

class TPrfPlot : public TBasicPrfPlot
{
    Q_OBJECT

public:
    // Markers: A, B, the line A-B, the measuring line.
    static constexpr int MarkerA = 0, MarkerB = 1, MarkerLine = 2, MeasureLine = 3;

    // The popups, in the order their registry values name them.
    enum TPrfPopup : uint8_t {
        ppCursor, ppDisplay, ppPosition, ppMarkers, ppZoomSetup, ppPipetracker, ppPipeSetup, ppRollSetup
    };
    static constexpr int PopupCount = 8;
    static const std::array<const char*, PopupCount> PopupNames;   // "Cursor" .. "RollSetup"
    static const std::array<const char*, PopupCount> PopupCaptions;   // "Cursor" .. "Roll Setup"

    explicit TPrfPlot(QObject* owner = nullptr);
    ~TPrfPlot() override;

    void Loaded() override;
    void SetGlobals(TConGlobals* Value) override;
    void SetRangeScale(uint32_t Value) override;
    void Redraw() override;
    bool AddProfile(const TConMsgView& Msg, int Head = -1) override;

    TMarkerManager& Markers() { return *markers; }
    TPrfZoom& Zoom() { return *zoom; }

    // --- settings ---------------------------------------------------------------------------
    // Nothing without a registry. Loading assigns without redrawing; the plot centre counts
    // from the next resize.
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key);
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key);
    // Opens each popup that was open at the last save: Zoom Setup, Cursor, Markers, Position,
    // Display, Pipetracker, Pipe Setup, Roll Setup.
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key);

    // --- cursor and measuring ---------------------------------------------------------------
    // The cursor's logical X and Y in display units, in the format RangeScale asks for.
    void FormatCursor(QString& XText, QString& YText) const;
    // Logical / 1000 in that format ("%.3f" up to 9999, "%.1f" above 99999, else "%.2f").
    QString FormatUnits(double Logical) const;
    QString MeasureHintText() const;
    QPoint CursorPixel() const { return cursorPixel; }
    TDblPair CursorPos() const { return cursorPos; }
    bool Measuring() const { return measuring; }
    int DragMarker() const { return dragMarker; }

    // Mouse, in client pixels of this picture (the magnifier forwards its own, moved).
    void MouseDown(Qt::MouseButton Button, QPoint P);
    void MouseMove(QPoint P);
    void MouseUp(Qt::MouseButton Button, QPoint P);
    bool LeftDown() const { return leftDown; }

    // What a left drag does besides measuring: 0 nothing, 1 moves the origin, 2 moves the head
    // MouseHead (the Position popup's buttons). Any mode but 0 shows the move cursor.
    int MouseMode() const { return mouseMode; }
    void SetMouseMode(int Mode);
    int MouseHead = phPriMaster;

    // --- zoom -------------------------------------------------------------------------------
    bool ZoomVisible() const;
    void SetZoomVisible(bool Value);
    int ZoomSizePct() const { return zoomSizePct; }
    void SetZoomSizePct(int Value);   // 1..100
    int ZoomFactor() const { return zoomFactor; }
    void SetZoomFactor(int Value);    // 1..20
    double Magnification() const { return magnification; }
    TDblPair ZoomPoint() const { return zoomPoint; }
    bool ZoomDrag = false;
    bool ZoomEnable = true;
    void UpdateZoomLayout();
    void PositionZoom();

    // --- popups -----------------------------------------------------------------------------
    // The popup class of each kind, registered once by the unit that builds it (Data: this
    // plot); until then showing it does nothing.
    template <class T>
    static void SetPopupClass(TPrfPopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearPopupClass(TPrfPopup Which) { popupClasses()[Which] = {}; }
    static TPopupClassOpener PopupClass(TPrfPopup Which) { return popupClasses()[Which]; }
    static void SetPopupClass(TPrfPopup Which, TPopupClassOpener Open) { popupClasses()[Which] = std::move(Open); }
    QPointer<QWidget> PopupParent;   // the picture's window; no popup opens without one
    TPopupSlot& PopupSlot(TPrfPopup Which) { return popups[Which]; }
    const TPopupSlot& PopupSlot(TPrfPopup Which) const { return popups[Which]; }
    bool PopupVisible(TPrfPopup Which) const { return popups[Which].Visible(); }
    void ShowPopup(TPrfPopup Which, bool Show) { popups[Which].Show(Show); }
    void TogglePopup(TPrfPopup Which) { popups[Which].Toggle(); }
    bool& PopupEnable(TPrfPopup Which) { return popups[Which].Enable; }

    bool CursorFormVisible() const { return PopupVisible(ppCursor); }
    void SetCursorFormVisible(bool V) { ShowPopup(ppCursor, V); }
    void ToggleCursorForm() { TogglePopup(ppCursor); }
    bool DisplayFormVisible() const { return PopupVisible(ppDisplay); }
    void SetDisplayFormVisible(bool V) { ShowPopup(ppDisplay, V); }
    void ToggleDisplayForm() { TogglePopup(ppDisplay); }
    bool PositionFormVisible() const { return PopupVisible(ppPosition); }
    void SetPositionFormVisible(bool V) { ShowPopup(ppPosition, V); }
    void TogglePositionForm() { TogglePopup(ppPosition); }
    bool MarkerFormVisible() const { return PopupVisible(ppMarkers); }
    void SetMarkerFormVisible(bool V) { ShowPopup(ppMarkers, V); }
    void ToggleMarkerForm() { TogglePopup(ppMarkers); }
    bool ZoomFormVisible() const { return PopupVisible(ppZoomSetup); }
    void SetZoomFormVisible(bool V) { ShowPopup(ppZoomSetup, V); }
    void ToggleZoomForm() { TogglePopup(ppZoomSetup); }
    bool PipetrackerFormVisible() const { return PopupVisible(ppPipetracker); }
    void SetPipetrackerFormVisible(bool V) { ShowPopup(ppPipetracker, V); }
    void TogglePipetrackerForm() { TogglePopup(ppPipetracker); }
    bool PipeSetupFormVisible() const { return PopupVisible(ppPipeSetup); }
    void SetPipeSetupFormVisible(bool V) { ShowPopup(ppPipeSetup, V); }
    void TogglePipeSetupForm() { TogglePopup(ppPipeSetup); }
    bool RollSetupFormVisible() const { return PopupVisible(ppRollSetup); }
    void SetRollSetupFormVisible(bool V) { ShowPopup(ppRollSetup, V); }
    void ToggleRollSetupForm() { TogglePopup(ppRollSetup); }

    TPrfCursorEvent OnCursor;
    TPrfMouseEvent OnMouseDown;   // after the plot's own handling (the pane's menu)

signals:
    // For the open popups: the cursor moved (client pixel); the picture was redrawn; the
    // mouse mode changed.
    void CursorChanged(QPoint Pixel);
    void Redrawn();
    void MouseModeChanged(int Mode);

protected:
    void Resize() override;

private:
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();
    void cursorMoved(QPoint P);
    void showMeasureHint();
    void hideMeasureHint();
    void pipeTrackerChanged();
    void rollOffsetChanged();
    void listenToGlobals(bool On);

    std::unique_ptr<TMarkerManager> markers;
    std::unique_ptr<TPrfZoom> zoom;
    std::array<TPopupSlot, PopupCount> popups;
    int dragMarker = -1;
    bool measuring = false;
    int mouseMode = 0;
    int zoomSizePct = 10, zoomFactor = 1;
    double magnification = 1;
    TDblPair zoomPoint{};
    QPoint cursorPixel;
    TDblPair cursorPos{};
    QPointer<TConGlobals> listenedGlobals;
};

// The magnifier: draws the plot's stores magnified around the zoom point, into a bitmap of its
// own that a child window of the plot's shows at Bounds().
class TPrfZoom : public TBasicPrfPlot
{
    Q_OBJECT

public:
    explicit TPrfZoom(TPrfPlot* Owner);
    ~TPrfZoom() override;

    TPrfPlot* Owner() const { return owner; }
    void Loaded() override;   // the plot's palette and colours
    const TPrfHeadStore& HeadStore(int Head) const override;
    void CalcScale() override;   // the plot's DpToLp / zoom factor
    void Redraw() override;      // only while loaded and shown

    bool Visible() const { return visible; }
    void SetVisible(bool Value);
    QRect Bounds() const { return bounds; }   // in the plot's client pixels
    void SetBounds(const QRect& R);

    // Mouse in the magnifier's own pixels: the same place of the plot; a left press also
    // drags the zoom point.
    void MouseDown(Qt::MouseButton Button, QPoint P);
    void MouseMove(QPoint P);
    void MouseUp(Qt::MouseButton Button, QPoint P);

protected:
    bool Framed() const override { return true; }
    bool DrawsRollCentre() const override { return false; }
    std::array<QPoint, PrfStoreSize>* PointStore(int Head) override;
    void ColoursChanged(QObject* Sender) override;

private:
    TPrfPlot* owner;
    bool visible = false;
    QRect bounds;
};
