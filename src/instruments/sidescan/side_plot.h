#pragma once

// The sidescan waterfall, headless: each complete head data line of a sidescan head becomes one
// line of palette indexes across the picture; the picture scrolls by one line per ping (down,
// or left for the sub-bottom plots) and keeps a ring of exactly as many lines as fit, so it can
// redraw them all. Grid, detections, the inner edge of each channel and event annotations are
// marked; the cursor turns a pixel into range, time and position; AutoScroll adapts the scroll
// step to the ship's speed; the recorder takes finished lines from GetPrinterLine. A window
// (side_plot_widget.h) shows the bitmap and hands the mouse in; nothing here needs one.
//
// Palette: 1 grid marks, event lines and texts; 4 the first pixel of every line (each
// channel's inner edge); 5 background; 6..126 echo levels; 127 detections. Painting keeps bit
// 7 of every pixel, so 128..255 are an overlay plane (128 is kept pure black).

#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/device_defs.h"
#include "core/sonar_processor.h"
#include "sensors/mercator.h"
#include "sensors/sensor_records.h"
#include "widgets/basic_colours.h"
#include "widgets/index_raster.h"
#include "widgets/popup_holder.h"
#include "widgets/v4_bitmap.h"

#include <QDate>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QWidget;
class TConGlobals;
class TRegistryCtrl;

enum TSPScrollModes : uint8_t { spsmScrollDown, spsmScrollLeft };

// Where an event annotation's text comes from.
enum TEventType : uint8_t { etNone, etDateTime, etTxtManual, etTxtRemote, etGpsEN, etGpsLL, etGpsTime };
constexpr int SideEventTypeCount = 7;

// Palette roles.
namespace SideColour {
constexpr uint8_t Grid = 1, Event = 1, Edge = 4, Background = 5, FirstEcho = 6, LastEcho = 126, Detection = 127,
                  Overlay = 128;
} // namespace SideColour

constexpr int SideMaxDetects = 20;
constexpr int SideMinScrollFactor = 1, SideMaxScrollFactor = 10;

// One stored line of one channel. A slot's buffer is reused and only grows.
struct TPixInfo
{
    uint16_t DataLen = 0;          // sample bytes held; 0: empty slot
    TDateTime Time = 0;            // the message's time stamp
    double Range = 0;              // metres
    uint8_t RangeUnit = 0;         // 0 m, 1 ft, 2 fathom, 3 yd
    bool HasEvent = false;
    QString EventText;
    bool IsLeft = false;           // bearing below 3200
    bool Is8Bit = false;           // else two 4-bit samples a byte, high nibble first
    std::vector<uint8_t> Data;     // Data.size() is the buffer size
    uint16_t NDetects = 0;
    std::array<uint32_t, SideMaxDetects> Detects{};   // 0.64 us ticks
    bool PosValid = false;
    TLatLonRec Pos;
    double Heading = 0;            // degrees
    uint8_t Ellipsoid = 0;
    uint8_t VertDatum = 0;
    double Layback = 0;            // metres
    bool HasEvent2 = false;
    QString Event2Text;

    int BufSize() const { return int(Data.size()); }
    bool Empty() const { return DataLen == 0; }
};

// A line's time as the plot writes it: "dd-mmm-yyyy hh:mm:ss" in English; empty for no date.
QString SideFormatTime(TDateTime Time);

// What the cursor read-out shows.
struct TSideCursorInfo
{
    bool Valid = false;      // a stored line lies under the cursor
    QString Text1, Text2;    // position texts (easting / northing or latitude / longitude); empty without a fix
    uint8_t RangeUnit = 0;
    double Range = 0;        // metres, signed: negative to the left (or up)
    TDateTime Time = 0;
};

// What the window showing a waterfall does for it; the plot runs without one.
class TSidePlotView
{
public:
    virtual ~TSidePlotView() = default;
    virtual void InvalidateArea(const QRect& R) = 0;   // repaint R (client pixels)
    virtual void Invalidate() = 0;                     // repaint everything (after a redraw)
    // The picture moved by Dx, Dy pixels: a window that can move what it shows repaints only
    // what came into view; by default everything.
    virtual void Scroll(int Dx, int Dy)
    {
        (void)Dx;
        (void)Dy;
        Invalidate();
    }
};

class TSidePlot;
using TSideCursorEvent = std::function<void(TSidePlot* Sender, TDateTime Time, double Range)>;
using TSidePeakEvent = std::function<void(TSidePlot* Sender, int Peak, int Avg)>;
using TSideNotifyEvent = std::function<void(TSidePlot* Sender)>;

class TSidePlot : public QObject
{
    Q_OBJECT

public:
    // The two popups, in the order their registry values name them.
    enum TSidePopup : uint8_t { spCursor, spDisplay };
    static constexpr int PopupCount = 2;
    static const std::array<const char*, PopupCount> PopupNames;   // "Cursor", "Display"

    explicit TSidePlot(QObject* owner = nullptr);
    ~TSidePlot() override;

    TSidePlotView* View = nullptr;

    // The scheme whose colours the bitmap shows (listened to); without one a grey ramp.
    void SetColours(TBasicColours* Value);
    TBasicColours* Colours() const { return colours; }
    // The environment whose GPS fix, event string and sound velocity the plot uses; the
    // console's current one until set. Not owned.
    void SetGlobals(TConGlobals* Value);
    TConGlobals& Globals() const;

    // The window's client size, held at 10 x 10 or more: the bitmap follows, the ring takes the
    // lines that fit, the strip the width (height), and everything is redrawn. Lines arrive
    // only after the first call.
    void SetClientSize(int Width, int Height);
    int ClientWidth() const { return clientWidth; }
    int ClientHeight() const { return clientHeight; }

    // The picture as the window shows it, row 0 on top. The store is a ring along the scroll
    // axis, so a scroll moves no pixels, and a picture scrolling left is stored turned (a line
    // is a stored row, written and read in order); these put it back first (a pass over the
    // picture), for readers and writers of whole bitmaps. Painting goes through Pieces, a pixel
    // through Pixel.
    TV4Bitmap& Bitmap()
    {
        unroll();
        return bitmap;
    }
    const TIndexRaster& Raster() const
    {
        unroll();
        return bitmap.Raster();
    }
    // The picture's pixel at (X, Y), as Raster() would give it; 0 outside.
    uint8_t Pixel(int X, int Y) const;
    // Where an area of the picture is stored: at most two pieces (either side of the ring's
    // seam), each with its place in the picture and in StoredRaster(); the count, 0 for an area
    // outside the picture. A turned piece's stored row y, column x holds the picture's pixel
    // (Shown.left() + y - Stored.top(), Shown.top() + x - Stored.left()).
    struct TPiece
    {
        QRect Shown, Stored;
        bool Turned = false;
    };
    int Pieces(const QRect& Area, std::array<TPiece, 2>& Out) const;
    const TIndexRaster& StoredRaster() const { return leftTurned() ? turned : bitmap.Raster(); }
    const QVector<QRgb>& ColorTable() const { return bitmap.ColorTable(); }
    const TPaletteEntries& Palette() const { return palette; }

    // --- lines ------------------------------------------------------------------------------
    // One complete head data line (a private copy is parsed): stored, drawn and, when it
    // completes a row, scrolled. False, and nothing changed, for a line the parser or its
    // sub-record walk refuses or one that arrives before the first SetClientSize.
    bool AddLine(const TConMsgView& Msg);
    // Whether an interval annotation falls on Time (and, if so, that second is taken).
    bool EventDue(TDateTime Time);
    // Clears the bitmap and paints every stored line and its events.
    void Redraw();
    // The first data byte shown (a zoom into the line); nothing is redrawn by the write.
    int StartSample = 0;

    int NLines() const { return int(rings[0].size()); }   // slots per channel
    int LineIdx() const { return lineIdx; }               // the slot the next line is written to
    const TPixInfo& Record(int Chan, int Slot) const { return rings[size_t(Chan & 1)][size_t(Slot)]; }
    std::span<const uint8_t> Strip() const { return strip; }
    int StripLen() const { return int(strip.size()); }
    int Peak() const { return peak; }
    int Avg() const { return avg; }
    const std::array<uint8_t, 256>& LevelTable(int Chan) const { return levels[size_t(Chan & 1)]; }
    // Level table of a channel from the AD low and span; nothing when both are unchanged; a
    // span of 0 counts as 1.
    void SetLevels(uint16_t Low, uint16_t Span, uint8_t Chan);

    // --- recorder ---------------------------------------------------------------------------
    // Fills Buf[Offset .. Offset + Count - 1] with the recorder line of slot LineIdx (call from
    // OnScroll). Nothing is written outside that range or outside Buf: the range is clipped to
    // the buffer, and event texts wider than it are clipped.
    void GetPrinterLine(std::span<uint8_t> Buf, int Offset, int Count, bool WithText);
    void GetPrinterLine(uint8_t* Buf, int BufSize, int Offset, int Count, bool WithText)
    {
        GetPrinterLine(std::span<uint8_t>(Buf, Buf ? size_t(std::max(BufSize, 0)) : 0), Offset, Count, WithText);
    }
    // The rendered event texts (8-bit masks, 0 / 255) and the rows of each still to print.
    const QImage& PrinterText(int Which) const { return printText[size_t(Which & 1)]; }
    int PrinterTextRows(int Which) const { return printRows[size_t(Which & 1)]; }

    // --- display settings -------------------------------------------------------------------
    TSPScrollModes ScrollMode() const { return scrollMode; }
    void SetScrollMode(TSPScrollModes Value);   // field only: the next SetClientSize applies it
    bool SingleChan() const { return singleChan; }
    void SetSingleChan(bool Value);             // the strip follows
    int NDetectsToPlot = -1;                    // -1 all
    bool RangeLabelsOn() const { return rangeLabelsOn; }
    void SetRangeLabelsOn(bool Value);          // stored only: no labels are drawn
    bool GridOn() const { return gridOn; }
    void SetGridOn(bool Value);
    int NGrid() const { return nGrid; }
    void SetNGrid(int Value);                   // negative as 0
    TChans Channel() const { return channel; }
    void SetChannel(int Value);                 // above 1 as 1
    bool DisplayScaleAsMsecs() const { return displayScaleAsMsecs; }
    void SetDisplayScaleAsMsecs(bool Value);    // fires OnDisplayAsMsecs
    bool ScaleMSecsOn = false;                  // the Display popup offers the millisecond box
    bool EventOn() const { return eventOn; }
    void SetEventOn(bool Value);
    bool EventLineOn() const { return eventLineOn; }
    void SetEventLineOn(bool Value);
    bool EventTextOn() const { return eventTextOn; }
    void SetEventTextOn(bool Value);
    const QString& EventText() const { return eventText; }
    void SetEventText(const QString& Value);
    const QString& Event2Text() const { return event2Text; }
    void SetEvent2Text(const QString& Value);
    TEventType EventType() const { return eventType; }
    void SetEventType(TEventType Value);        // a change clears the text
    TEventType Event2Type() const { return event2Type; }
    void SetEvent2Type(TEventType Value);
    int EventInterval() const { return eventInterval; }
    void SetEventInterval(int Value);           // seconds; restarts the interval
    int ScrollFactor() const { return scrollFactor; }
    void SetScrollFactor(int Value);            // 1..10: rows (columns) per line; the ring follows
    bool AutoScroll = false;
    int PixPerMetre() const { return pixPerMetre; }

    // --- cursor -----------------------------------------------------------------------------
    // Mouse, in client pixels: every move or press updates the read-out.
    void MouseDown(Qt::MouseButton Button, QPoint P);
    void MouseMove(QPoint P);
    void MouseUp(Qt::MouseButton Button, QPoint P);
    QPoint CursorPos() const { return cursor; }
    void UpdateCursor();
    double CursorRange() const { return cursorInfo.Range; }
    TDateTime CursorTime() const { return cursorInfo.Time; }
    const TSideCursorInfo& CursorInfo() const { return cursorInfo; }

    // --- globals' notifications (subscribed; public for the panes' and tests' use) ----------
    void GpsChanged();        // AutoScroll step, then the GPS event texts
    void EventStrChanged();   // remote event texts

    // --- settings ---------------------------------------------------------------------------
    // Nothing without a registry. Loading assigns without redrawing; a ScrollFactor outside
    // 1..10 is clamped.
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key);
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key);
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key);

    // --- popups -----------------------------------------------------------------------------
    // The class of each popup, registered once by the unit that builds it (Data: this plot);
    // until then showing it does nothing.
    template <class T>
    static void SetPopupClass(TSidePopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void SetPopupClass(TSidePopup Which, TPopupClassOpener Open) { popupClasses()[Which] = std::move(Open); }
    static void ClearPopupClass(TSidePopup Which) { popupClasses()[Which] = {}; }
    static TPopupClassOpener PopupClass(TSidePopup Which) { return popupClasses()[Which]; }
    QPointer<QWidget> PopupParent;   // the plot's window; no popup opens without one
    TPopupSlot& PopupSlot(TSidePopup Which) { return popups[Which]; }
    const TPopupSlot& PopupSlot(TSidePopup Which) const { return popups[Which]; }
    bool CursorFormVisible() const { return popups[spCursor].Visible(); }
    void ShowCursorForm(bool Show) { popups[spCursor].Show(Show); }
    void ToggleCursorForm() { popups[spCursor].Toggle(); }
    bool DisplayFormVisible() const { return popups[spDisplay].Visible(); }
    void ShowDisplayForm(bool Show) { popups[spDisplay].Show(Show); }
    void ToggleDisplayForm() { popups[spDisplay].Toggle(); }

    // --- events -----------------------------------------------------------------------------
    TSideCursorEvent OnCursor;
    TSidePeakEvent OnPeak;
    TSideNotifyEvent OnScroll;             // after every scroll step, LineIdx still the new line
    TSideNotifyEvent OnDisplayAsMsecs;
    std::array<std::function<void(int Peak, int Avg)>, 2> ColBarPeak;   // left, right colour bar
    std::function<void()> Beep;            // the system beep (a zoomed line); nothing when empty

signals:
    // For an open Cursor popup: the read-out changed (CursorInfo()).
    void CursorUpdated();

private:
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();
    void listenToGlobals(bool On);
    void coloursChanged();
    void makePalette();
    void resizeStore();
    void resizeStrip();
    void drawLine(int Chan, int Index, int Y);
    void resample(const TPixInfo& R, int Chan);
    void marks(const TPixInfo& R);
    void putStripDown(int X, int Row);
    void putStripLeft(int Row, int X);
    void scrollBy(int N);
    int storedRow(int Y) const;   // of picture row Y (0 <= Y < Height), scrolling down
    int storedCol(int X) const;   // of picture column X (0 <= X < Width), scrolling left
    void unroll() const;          // the picture plain in bitmap, starting at its origin
    void turn();                  // a left-scrolling picture into the turned store
    bool leftTurned() const { return scrollMode == spsmScrollLeft && turnedHeld; }
    // Draws an event's line and texts for the line at picture row (column from the right) Y; the
    // part of the picture drawn on, empty for nothing.
    QRect drawEvents(int Y, const QString& Text1, const QString& Text2);
    void copyBand(const QRect& Band, bool Out);   // Band of the store to eventBand, or back
    void autoScrollStep();
    QString gpsEventText(TEventType Type) const;
    const QString& lineTimeText(TDateTime Time);   // SideFormatTime, kept for the second
    void invalidateAll();
    void invalidateArea(const QRect& R);

    // The store: a ring of rows whose picture row 0 is stored at origin. Scrolling down it is
    // bitmap itself; scrolling left, while turnedHeld, it is turned (Height wide, Width tall:
    // picture column X is stored row storedCol(X)) and bitmap is stale. Mutable: putting the
    // picture back leaves it unchanged.
    mutable TV4Bitmap bitmap;
    mutable TIndexRaster turned;
    mutable bool turnedHeld = false;
    mutable int origin = 0;
    TIndexRaster eventBand;   // an event's band of the picture, plain, while it is drawn on
    TPaletteEntries palette{};
    QPointer<TBasicColours> colours;
    QPointer<TConGlobals> globals, listenedGlobals;
    int clientWidth = 100, clientHeight = 100;
    bool sized = false;

    TSonarProcessor parser;
    TConMsg line;   // the line being parsed: the processor works in place
    int scrollFactor = 1;
    std::array<QImage, 2> printText;
    std::array<int, 2> printRows{};
    std::array<std::array<uint8_t, 256>, 2> levels{};
    std::array<uint16_t, 2> adLow{}, adSpan{};
    int peak = 0, avg = 0;
    int lineIdx = 0;
    std::array<std::vector<TPixInfo>, 2> rings;
    std::vector<uint8_t> strip;
    QPoint cursor;
    int lastEventSecs = 0;
    QDate timeTextDate;
    int timeTextSecond = -1;
    QString timeText;
    std::array<TPopupSlot, PopupCount> popups;
    TSideCursorInfo cursorInfo;
    TGPSRec lastGpsRec;
    int pixPerMetre = 0;

    TSPScrollModes scrollMode = spsmScrollDown;
    bool singleChan = false;
    bool rangeLabelsOn = false, gridOn = false;
    int nGrid = 4;
    TChans channel = 0;
    bool displayScaleAsMsecs = false;
    bool eventOn = false, eventLineOn = false, eventTextOn = false;
    QString eventText, event2Text;
    TEventType eventType = etNone, event2Type = etNone;
    int eventInterval = 10;
};
