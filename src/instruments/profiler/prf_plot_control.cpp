// TPrfPlot: markers, measuring, the cursor, the magnifier's layout, popups and settings.

#include "instruments/common/instruments_log.h"
#include "instruments/profiler/prf_plot.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"
#include "sensors/con_globals.h"
#include "sonar/marker_manager.h"

#include <algorithm>
#include <cmath>

namespace {

// The value names of each popup, after the TPrfPopup order.
QString prfControlName(const char* Base, int Index)
{
    // Builds a per-index value name by appending the decimal index to the base, so ("Position", 2)
    // gives "Position2"; heads and markers A and B are saved under such names.
    return QString::fromLatin1(Base) + QString::number(Index);
}

} // namespace

// The constructor names each popup slot from this table, so these strings are the names the slots'
// settings go under; two differ from the captions ("Marker", "Zoom").
const std::array<const char*, TPrfPlot::PopupCount> TPrfPlot::PopupNames = {
    "Cursor", "Display", "Position", "Marker", "Zoom", "Pipetracker", "PipeSetup", "RollSetup"};
const std::array<const char*, TPrfPlot::PopupCount> TPrfPlot::PopupCaptions = {
    "Cursor", "Display", "Position", "Markers", "Zoom Setup", "Pipetracker", "Pipe Setup", "Roll Setup"};

// One function-local table shared by every plot, built on first use, so SetPopupClass can register
// an opener before any plot exists.
std::array<TPopupClassOpener, TPrfPlot::PopupCount>& TPrfPlot::popupClasses()
{
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TPrfPlot::TPrfPlot(QObject* owner) : TBasicPrfPlot(owner)
{
    // The manager gets a callback for the canvas and pointers to origin and dpToLp rather than
    // their values, so it draws with whatever they hold at the time; marker pixels go into the
    // Markers palette layer.
    markers = std::make_unique<TMarkerManager>([this]() -> TIndexCanvas* { return &Bitmap().Canvas(); }, &origin,
                                               &dpToLp, PrfColour::Markers, false, [this] { InvalidateAll(); });
    // Added in the order of MarkerA, MarkerB, MarkerLine and MeasureLine: a cross and a square
    // cross for A and B, then two lines for A-B and for measuring.
    markers->AddMarker(msCross, true, 10, 10, true);
    markers->AddMarker(msSqrCross, true, 10, 10, true);
    markers->AddMarker(msLine, false, 0, 0, false);
    markers->AddMarker(msLine, false, 0, 0, false);
    zoom = std::make_unique<TPrfZoom>(this);
    // Each slot is parented through a pointer to PopupParent, not its current value, so a window
    // assigned after construction is still seen.
    for (int k = 0; k < PopupCount; ++k) {
        popups[size_t(k)].SetName(QString::fromLatin1(PopupNames[size_t(k)]));
        popups[size_t(k)].Bind(popupClasses()[size_t(k)], this);
        popups[size_t(k)].SetParent(&PopupParent);
    }
    // Subscribes to the current environment at once, so pipe tracker and roll offset changes
    // redraw the picture from the start.
    listenToGlobals(true);
}

// Popups go first because they edit this picture, then the magnifier, whose HeadStore reads this
// plot's stores, then the subscription to the environment.
TPrfPlot::~TPrfPlot()
{
    // An open popup edits this picture: it goes now.
    for (TPopupSlot& p : popups)
        p.Free();
    zoom.reset();
    listenToGlobals(false);
}

// Always drops the old subscription before adding one, so calling it again with true moves the
// subscription to the current Globals() without subscribing twice; false only unsubscribes. A
// deleted environment is skipped because listenedGlobals is a QPointer.
void TPrfPlot::listenToGlobals(bool On)
{
    if (listenedGlobals) {
        listenedGlobals->PipeTrackerNotify.Remove(this);
        listenedGlobals->RollOffsetNotify.Remove(this);
    }
    listenedGlobals = nullptr;
    if (!On)
        return;
    listenedGlobals = &Globals();
    listenedGlobals->PipeTrackerNotify.Add(this, [this](QObject*) { pipeTrackerChanged(); });
    listenedGlobals->RollOffsetNotify.Add(this, [this](QObject*) { rollOffsetChanged(); });
}

// The magnifier is given the same environment, and the subscription then follows the new one.
void TPrfPlot::SetGlobals(TConGlobals* Value)
{
    TBasicPrfPlot::SetGlobals(Value);
    zoom->SetGlobals(Value);
    listenToGlobals(true);
}

// A pipe tracker change only affects the picture while the pipe overlay is enabled.
void TPrfPlot::pipeTrackerChanged()
{
    if (PipeEnabled())
        Redraw();
}

// The environment's roll offset replaces the roll rotation, including one set through
// SetRollRotation, on every notification.
void TPrfPlot::rollOffsetChanged()
{
    roll.Rotation = Globals().RollOffset();
    Redraw();
}

// The magnifier loads after the plot because it takes the plot's palette and colours.
void TPrfPlot::Loaded()
{
    TBasicPrfPlot::Loaded();
    zoom->Loaded();
}

// The magnifier's client size is a percentage of the plot's, so it follows each resize.
void TPrfPlot::Resize()
{
    TBasicPrfPlot::Resize();
    UpdateZoomLayout();
}

// The magnifier's range scale is this range scale times the zoom factor, so it is recomputed here.
void TPrfPlot::SetRangeScale(uint32_t Value)
{
    TBasicPrfPlot::SetRangeScale(Value);
    UpdateZoomLayout();
}

// Nothing draws before Loaded. Markers go over the freshly drawn dots and overlays, the whole
// client is invalidated, the magnifier redraws (it acts only while shown), and open popups hear
// Redrawn last.
void TPrfPlot::Redraw()
{
    if (!IsLoaded())
        return;
    TBasicPrfPlot::Redraw();
    markers->RedrawMarkers();
    InvalidateAll();
    if (zoom)
        zoom->Redraw();
    emit Redrawn();
}

bool TPrfPlot::AddProfile(const TConMsgView& Msg, int Head)
{
    if (!TBasicPrfPlot::AddProfile(Msg, Head))
        return false;
    // Only an accepted line reaches the magnifier, and only a visible magnifier is redrawn, once
    // per line.
    if (zoom->Visible())
        zoom->Redraw();
    return true;
}

// --- cursor and measuring -------------------------------------------------------------------------

QString TPrfPlot::FormatUnits(double Logical) const
{
    // Three ranges of RangeScale choose the decimals: for Logical 12340, a scale up to 9999 gives
    // "12.340", 10000 to 99999 gives "12.34", and above 99999 gives "12.3".
    const double v = Logical / 1000;
    if (rangeScale <= 9999)
        return QString::asprintf("%.3f", v);
    if (rangeScale > 99999)
        return QString::asprintf("%.1f", v);
    return QString::asprintf("%.2f", v);
}

void TPrfPlot::FormatCursor(QString& XText, QString& YText) const
{
    XText = FormatUnits(cursorPos[0]);
    YText = FormatUnits(cursorPos[1]);
}

// The measuring line keeps its start as the marker position and its end as the marker size, so
// this works from the line alone. Example: a delta of 3000, 4000 shows Rng=5.000 at a scale up to
// 9999.
QString TPrfPlot::MeasureHintText() const
{
    // The line's own extent, not where the cursor is.
    const TDblPair start = markers->GetMarkerPos(MeasureLine), end = markers->GetMarkerSize(MeasureLine);
    const TDblPair delta{end[0] - start[0], end[1] - start[1]};
    TDblPair polar;
    XYToPolar(delta, polar);
    return QStringLiteral("Dx=%1, Dy=%2, Rng=%3, Brg=%4")
        .arg(FormatUnits(delta[0]), FormatUnits(delta[1]), FormatUnits(polar[0]),
             QString::asprintf("%.1f\u00B0", polar[1]));
}

void TPrfPlot::showMeasureHint()
{
    if (View)
        View->ShowHint(MeasureHintText(), cursorPixel);
}

void TPrfPlot::hideMeasureHint()
{
    if (View)
        View->HideHint();
}

void TPrfPlot::SetMouseMode(int Mode)
{
    // Any mode outside 0..2 becomes 0; the signal is emitted even when the mode did not change.
    mouseMode = Mode >= 0 && Mode <= 2 ? Mode : 0;
    if (View)
        View->SetMouseCursor(mouseMode ? Qt::SizeAllCursor : Qt::ArrowCursor);
    emit MouseModeChanged(mouseMode);
}

void TPrfPlot::MouseDown(Qt::MouseButton Button, QPoint P)
{
    // A left press grabs a marker if one is hit; otherwise it measures, but only with no zoom drag
    // and mouse mode 0.
    if (Button == Qt::LeftButton) {
        leftDown = true;
        // Only a left press grabs a marker or starts a line.
        dragMarker = markers->MarkerAt(cursorPos);
        measuring = dragMarker < 0 && !ZoomDrag && mouseMode == 0;
    }
    // Runs for every button, so an ongoing origin, head, marker or zoom drag also follows a press.
    cursorMoved(P);
    // A new measuring line starts with zero length at the press; it is switched on only by the
    // first move, so a click without moving never shows it.
    if (leftDown && measuring && Button == Qt::LeftButton) {
        markers->SetMarkerPos(MeasureLine, cursorPos);
        markers->SetMarkerSize(MeasureLine, cursorPos);
        showMeasureHint();
    }
    // Called for every button, after the plot's own handling.
    if (OnMouseDown)
        OnMouseDown(this, Button, P);
}

void TPrfPlot::MouseMove(QPoint P)
{
    cursorMoved(P);
    if (leftDown && measuring) {
        markers->SetMarkerSize(MeasureLine, cursorPos);
        markers->SetMarkerOn(MeasureLine, true);
        markers->RedrawMarkers();
        showMeasureHint();
    }
}

void TPrfPlot::MouseUp(Qt::MouseButton Button, QPoint P)
{
    (void)P;
    // A release of any button while the left is held ends measuring and all drags and hides the
    // line; only a left release clears leftDown.
    if (leftDown) {
        measuring = false;
        dragMarker = -1;
        ZoomDrag = false;
        markers->SetMarkerOn(MeasureLine, false);
        markers->RedrawMarkers();
        hideMeasureHint();
    }
    if (Button == Qt::LeftButton)
        leftDown = false;
}

// Order: the logical position is updated first, because OnCursor, the mode drags, the zoom drag
// and the marker drag all read cursorPos.
void TPrfPlot::cursorMoved(QPoint P)
{
    cursorPixel = P;
    cursorPos = PixelToLogical(P);
    if (OnCursor)
        OnCursor(this, cursorPos[0], cursorPos[1]);
    if (leftDown && mouseMode == 1) {
        // The origin jumps to the pointer pixel itself on each move, not by the movement since the
        // press.
        SetOrigin(P);
    } else if (leftDown && mouseMode == 2 && validHead(MouseHead)) {
        // The cursor is in thousandths of the display unit; heads sit in millimetres.
        TPrfHeadPos pos = GetHeadPos(MouseHead);
        // With a factor of 2, a cursor at X 3000 puts the head at X 1500 mm; values are rounded to
        // whole millimetres.
        const double f = UnitFactor();
        pos.X = RoundInt(cursorPos[0] / f);
        pos.Y = RoundInt(cursorPos[1] / f);
        qCDebug(lcInstruments, "X=%f,Y=%f", double(pos.X), double(pos.Y));
        SetHeadPos(MouseHead, pos);
    }
    emit CursorChanged(P);
    if (ZoomDrag) {
        zoomPoint = cursorPos;
        PositionZoom();
    }
    // Marker A (index 0) moves the start of the A-B line and B (index 1) moves its end, so the
    // line stays joined to both.
    if (dragMarker >= 0) {
        markers->SetMarkerPos(dragMarker, cursorPos);
        if (dragMarker % 2)
            markers->SetMarkerSize(MarkerLine, cursorPos);
        else
            markers->SetMarkerPos(MarkerLine, cursorPos);
        markers->RedrawMarkers();
    }
}

// --- zoom ---------------------------------------------------------------------------------------

bool TPrfPlot::ZoomVisible() const
{
    return zoom->Visible();
}

void TPrfPlot::SetZoomVisible(bool Value)
{
    // The zoom point returns to the logical origin each time the magnifier is shown or hidden;
    // layout and drawing happen only when it is shown, but the view is told in both cases.
    zoomPoint = {0, 0};
    zoom->SetVisible(Value);
    if (Value) {
        PositionZoom();
        zoom->Redraw();
    }
    if (View)
        View->ZoomGeometryChanged();
}

void TPrfPlot::SetZoomSizePct(int Value)
{
    zoomSizePct = LimitInt(1, 100, Value);
    UpdateZoomLayout();
}

void TPrfPlot::SetZoomFactor(int Value)
{
    zoomFactor = LimitInt(1, 20, Value);
    UpdateZoomLayout();
}

void TPrfPlot::UpdateZoomLayout()
{
    if (!zoom)
        return;
    // LoadSettings stores the size percentage unchecked, so it is guarded here: zero or below
    // becomes 10, and above 100 is used as 100. Example: an 800 x 600 client, 10% and factor 2
    // give an 80 x 60 magnifier, magnification 100 / 10 * 2 = 20 and, at scale 1000, a zoom scale
    // of 2000.
    if (zoomSizePct <= 0)
        zoomSizePct = 10;
    // A stored size or factor is used as it stands, but never beyond the plot or the setters.
    const int size = std::min(zoomSizePct, 100);
    const int factor = LimitInt(1, 20, zoomFactor);
    zoom->SetClientSize(clientWidth * size / 100, clientHeight * size / 100);
    magnification = 100.0 / size * factor;
    // The product is formed in 64 bits and capped, so a large scale times 20 cannot wrap.
    zoom->SetRangeScale(uint32_t(std::min<uint64_t>(uint64_t(rangeScale) * uint64_t(factor), UINT32_MAX)));
    PositionZoom();
}

void TPrfPlot::PositionZoom()
{
    if (!zoom)
        return;
    const QPoint z = LogicalToPixel(zoomPoint);
    const int w = zoom->ClientWidth(), h = zoom->ClientHeight();
    // The magnifier's box has its bottom-right corner at the zoom point's pixel.
    zoom->SetBounds(QRect(z.x() - w, z.y() - h, w, h));
    QPointF c(0, 0);
    // The zoom point's offset from the client's far corner, as percent, plus the plot centre and
    // scaled by the magnification, becomes the magnifier's centre, rounded to whole percent.
    ClientToPercentF(QPoint(clientWidth - z.x(), clientHeight - z.y()), c);
    const TDblPair centre{(c.x() + plotCentre.x()) * magnification, (c.y() + plotCentre.y()) * magnification};
    QPoint p;
    RoundDblPoint(centre, p);
    zoom->SetPlotCentre(p);
    if (View)
        View->ZoomGeometryChanged();
}

// --- settings -----------------------------------------------------------------------------------

void TPrfPlot::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    // Values are assigned straight to the fields with no redraw; InterpolateDeltaMM and
    // ZoomSizePct are taken unclamped.
    if (!Reg)
        return;
    TRegistryCtrl& r = *Reg;
    const auto i = [&](const char* n, int d) { return r.ReadInteger(Key, QString::fromLatin1(n), d); };
    const auto b = [&](const char* n, bool d) { return r.ReadBool(Key, QString::fromLatin1(n), d); };
    // Sizes are taken as stored, within what a picture can draw in reasonable time.
    nGrid = std::clamp(i("NGrid", 4), 0, 20);
    dotSize = std::clamp(i("DotSize", 1), 0, 10);
    tickSize = std::clamp(i("TickSize", 2), 0, 1000);
    headSize = std::clamp(i("HeadSize", 10), 0, 1000);
    rangeGridOn = b("GridOn", true);
    rangeLabelsOn = b("LabelsOn", true);
    plotCentre = r.ReadPoint(Key, QStringLiteral("PlotCentre"), QPoint(0, 0));
    InterpolateOn = b("InterpolateOn", false);
    InterpolateDeltaMM = i("InterpolateDeltaMM", 100);
    for (int k = 0; k < PlotHeadCount; ++k) {
        TPrfHeadStore& s = store(k);
        const QPoint p = r.ReadPoint(Key, prfControlName("Position", k), QPoint(0, 0));
        s.Position.X = p.x();
        s.Position.Y = p.y();
        s.Position.Rotation = r.ReadFloat(Key, prfControlName("Rotation", k), 0);
        s.Position.TimeCoor = r.ReadInteger(Key, prfControlName("TimeCoor", k), 0);
        s.Visible = r.ReadBool(Key, prfControlName("HeadVisible", k), true);
        // A hidden head is also marked as not drawn.
        if (!s.Visible)
            s.Drawn = false;
    }
    // The buffers start zeroed, so bytes the stored value lacks decode as zeros.
    std::array<uint8_t, PrfCodec::PipeInfoSize> pb{};
    r.ReadBinary(Key, QStringLiteral("PipetrackerInfo"), pb.data(), int(pb.size()));
    pipe = PrfCodec::DecodePipeInfo(pb);
    std::array<uint8_t, PrfCodec::RollInfoSize> rb{};
    r.ReadBinary(Key, QStringLiteral("RollSensor"), rb.data(), int(rb.size()));
    roll = PrfCodec::DecodeRollInfo(rb);
    for (TPopupSlot& p : popups)
        p.Load(r, Key);
    ZoomEnable = b("ZoomEnable", true);
    zoomSizePct = i("ZoomSizePct", 10);
    zoomFactor = LimitInt(1, 20, i("ZoomFactor", 2));
    for (int k = MarkerA; k <= MarkerB; ++k) {
        std::array<uint8_t, PrfCodec::MarkerPosSize> mb{};
        r.ReadBinary(Key, prfControlName("MarkerPos", k), mb.data(), int(mb.size()));
        markers->SetMarkerPos(k, PrfCodec::DecodeMarkerPos(mb));
        markers->SetMarkerOn(k, r.ReadBool(Key, prfControlName("MarkerOn", k), false));
    }
    // The A-B line is not stored: it is rebuilt from A and B and is on only when both are.
    markers->SetMarkerPos(MarkerLine, markers->GetMarkerPos(MarkerA));
    markers->SetMarkerSize(MarkerLine, markers->GetMarkerPos(MarkerB));
    markers->SetMarkerOn(MarkerLine, markers->GetMarkerOn(MarkerA) && markers->GetMarkerOn(MarkerB));
}

// Uses the same value names as LoadSettings; the A-B and measuring lines are not saved.
void TPrfPlot::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    TRegistryCtrl& r = *Reg;
    const auto i = [&](const char* n, int v) { r.WriteInteger(Key, QString::fromLatin1(n), v); };
    const auto b = [&](const char* n, bool v) { r.WriteBool(Key, QString::fromLatin1(n), v); };
    i("NGrid", nGrid);
    i("DotSize", dotSize);
    i("TickSize", tickSize);
    i("HeadSize", headSize);
    b("GridOn", rangeGridOn);
    b("LabelsOn", rangeLabelsOn);
    r.WritePoint(Key, QStringLiteral("PlotCentre"), plotCentre);
    b("InterpolateOn", InterpolateOn);
    i("InterpolateDeltaMM", InterpolateDeltaMM);
    for (int k = 0; k < PlotHeadCount; ++k) {
        const TPrfHeadStore& s = HeadStore(k);
        r.WritePoint(Key, prfControlName("Position", k), QPoint(s.Position.X, s.Position.Y));
        r.WriteFloat(Key, prfControlName("Rotation", k), s.Position.Rotation);
        r.WriteInteger(Key, prfControlName("TimeCoor", k), s.Position.TimeCoor);
        r.WriteBool(Key, prfControlName("HeadVisible", k), s.Visible);
    }
    const auto pb = PrfCodec::EncodePipeInfo(pipe);
    r.WriteBinary(Key, QStringLiteral("PipetrackerInfo"), pb.data(), int(pb.size()));
    const auto rb = PrfCodec::EncodeRollInfo(roll);
    r.WriteBinary(Key, QStringLiteral("RollSensor"), rb.data(), int(rb.size()));
    for (const TPopupSlot& p : popups)
        p.Save(r, Key);
    b("ZoomEnable", ZoomEnable);
    i("ZoomSizePct", zoomSizePct);
    i("ZoomFactor", zoomFactor);
    for (int k = MarkerA; k <= MarkerB; ++k) {
        const auto mb = PrfCodec::EncodeMarkerPos(markers->GetMarkerPos(k));
        r.WriteBinary(Key, prfControlName("MarkerPos", k), mb.data(), int(mb.size()));
        r.WriteBool(Key, prfControlName("MarkerOn", k), markers->GetMarkerOn(k));
    }
}

void TPrfPlot::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    // Popups reopen in this fixed order, which differs from the TPrfPopup order: Zoom Setup first,
    // the setup popups last.
    constexpr std::array<TPrfPopup, PopupCount> order = {ppZoomSetup, ppCursor,      ppMarkers,   ppPosition,
                                                         ppDisplay,   ppPipetracker, ppPipeSetup, ppRollSetup};
    for (TPrfPopup p : order)
        popups[p].Restore(*Reg, Key, PopupParent);
}
