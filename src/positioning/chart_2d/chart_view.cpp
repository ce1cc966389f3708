/*
 * Holds a georeferenced chart bitmap and everything needed to draw it: LoadChart reads size,
 * origin and bitmap path from the chart list and centres the view, UpdateView turns Zoom and
 * ViewCentre into SourceRect (snapping Zoom to a table scale or fitting it to the bitmap), and
 * Recalc derives Scale, the view's grid position and bounds, then raises OnScrScale. The screen,
 * bitmap and grid conversions all read the fields those two leave behind, so they are only current
 * after UpdateView and Recalc have run. Trails are fixed-capacity rings filled by AddSnailPoint
 * and read oldest first by ForEachTrailPoint; every repaint goes out through OnRepaint.
 */
#include "positioning/chart_2d/chart_view.h"

#include "core/registry_ctrl.h"
#include "sensors/national_grid.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole numbers stay within half of int, so a marker or label placed off them cannot overflow.
constexpr double IntLimit = 1073741823.0;
// Beyond this a grid position is no position (or too far off to draw).
constexpr double FarOff = 1e10;
// Drawable treats an easting or northing nearer 0 than this as unset.
constexpr double NearZero = 1e-10;
// Grid lines drawn at most, whatever the spacing.
constexpr int MaxGridLines = 4096;

double clampToInt(double v)
{
    return std::clamp(v, -IntLimit, IntLimit);
}

// Whole numbers as the chart's arithmetic takes them: halves to the even neighbour, or cut
// towards zero; held within int (a value that is not a number gives 0).
int roundInt(double v)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4; clamping before the cast keeps
    // an infinite or huge value out of the int conversion.
    return std::isnan(v) ? 0 : int(clampToInt(std::nearbyint(v)));
}

int truncInt(double v)
{
    return std::isnan(v) ? 0 : int(clampToInt(std::trunc(v)));
}

bool sameScale(double a, double b)
{
    // Relative to b: 25000.00001 matches 25000, since the difference 1e-5 is within 2.5e-5.
    return std::abs(a - b) <= 1e-9 * std::abs(b);
}

QRgb rgbOf(TColor c)
{
    // The alpha byte is forced to opaque over the colour's RGB bits.
    return 0xFF000000u | NavColours::ToRgb(c);
}

} // namespace

TChartView::TChartView(double ScreenDpi)
{
    Snails[0].Colour = NavColours::clBlue;
    Snails[1].Colour = NavColours::clRed;
    SetScreenDpi(ScreenDpi);
}

void TChartView::SetScreenDpi(double Dpi)
{
    // Metres per inch over pixels per inch: 96 DPI gives about 0.000265 m per screen pixel.
    ScreenMpp = 0.0254 / (std::isfinite(Dpi) && Dpi > 0 ? Dpi : 96.0);
    UpdateView();
}

void TChartView::SetClientSize(int Width, int Height)
{
    width = std::max(0, Width);
    height = std::max(0, Height);
    UpdateView();
    repaint();
}

// --- the chart list

bool TChartView::ready() const
{
    // A blank or whitespace-only key counts as unset.
    return ChartRoot && !ChartKey.trimmed().isEmpty();
}

QStringList TChartView::ListCharts()
{
    // The next GetCurrentChart reads the name from the store again.
    CurrentChartName.clear();
    QStringList names;
    if (ready())
        ChartRoot->GetKeyNames(ChartKey, names);
    return names;
}

QString TChartView::GetCurrentChart()
{
    // A cached name is returned without checking the store; with no store the result is the cached
    // name, possibly empty.
    if (!CurrentChartName.isEmpty() || !ready())
        return CurrentChartName;
    const QString name = ChartRoot->ReadString(ChartKey, QStringLiteral("CurrentChart"), QString());
    // A backslash is refused because LoadChart joins key and name with one.
    if (!name.trimmed().isEmpty() && !name.contains(QLatin1Char('\\')) && ChartRoot->KeyExists(ChartKey, name))
        CurrentChartName = name;
    return CurrentChartName;
}

void TChartView::LoadOptions()
{
    if (!ready())
        return;
    ShowChart = ChartRoot->ReadBool(ChartKey, QStringLiteral("ShowChart"), ShowChart);
    ShowGrid = ChartRoot->ReadBool(ChartKey, QStringLiteral("ShowGrid"), ShowGrid);
    ClampZoom = ChartRoot->ReadBool(ChartKey, QStringLiteral("ClampZoom"), ClampZoom);
}

void TChartView::SaveOptions()
{
    // KeyExists with an empty name checks ChartKey itself; without it nothing is written.
    if (!ready() || !ChartRoot->KeyExists(ChartKey, QString()))
        return;
    ChartRoot->WriteBool(ChartKey, QStringLiteral("ShowChart"), ShowChart);
    ChartRoot->WriteBool(ChartKey, QStringLiteral("ShowGrid"), ShowGrid);
    ChartRoot->WriteBool(ChartKey, QStringLiteral("ClampZoom"), ClampZoom);
}

void TChartView::unload(const QString& Why)
{
    status = Why;
    // A null bitmap makes HasChart false, so UpdateView sets Zoom to 1 and Recalc resets the scale
    // fields.
    ChartBitmap = QImage();
    BitmapWidth = BitmapHeight = 0;
    UpdateView();
    repaint();
}

bool TChartView::LoadChart(const QString& Name)
{
    // Cleared first, so every failure return below leaves Loaded false.
    Loaded = false;
    LoadOptions();
    CurrentChartName.clear();
    if (!ready()) {
        unload(QStringLiteral("No chart list to load a chart from"));
        return false;
    }
    if (Name.trimmed().isEmpty() || Name.contains(QLatin1Char('\\')) || !ChartRoot->KeyExists(ChartKey, Name)) {
        unload(QStringLiteral("No chart \"%1\" in the chart list").arg(Name));
        return false;
    }
    const QString key = ChartKey + QLatin1Char('\\') + Name;
    ChartFile = ChartRoot->ReadString(key, QStringLiteral("BmpPath"), QString());
    // Stored paths may use backslashes; QFileInfo and QImage get forward slashes.
    ChartFile.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // The extent and origin make every conversion: without them, or with sizes that give no
    // metres per pixel, the chart cannot be placed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double sizeX = ChartRoot->ReadFloat(key, QStringLiteral("SizeX"), nan);
    const double sizeY = ChartRoot->ReadFloat(key, QStringLiteral("SizeY"), nan);
    const double originX = ChartRoot->ReadFloat(key, QStringLiteral("OriginX"), nan);
    const double originY = ChartRoot->ReadFloat(key, QStringLiteral("OriginY"), nan);
    // A size must round to at least one metre: 0.4 fails, 1.5 passes as 2; a missing value reads
    // as NaN and fails.
    const auto usableSize = [](double s) { return std::isfinite(s) && std::nearbyint(s) >= 1 && s < IntLimit; };
    const auto usableOrigin = [](double o) { return std::isfinite(o) && std::abs(o) < IntLimit; };
    if (!usableSize(sizeX) || !usableSize(sizeY) || !usableOrigin(originX) || !usableOrigin(originY)) {
        unload(QStringLiteral("Chart \"%1\": its size or origin is missing or unusable").arg(Name));
        return false;
    }
    if (ChartFile.isEmpty() || !QFileInfo(ChartFile).isFile()) {
        unload(QStringLiteral("Chart \"%1\": no bitmap at \"%2\"").arg(Name, ChartFile));
        return false;
    }
    // Trails are emptied before the bitmap is read, so they are empty even when the read fails.
    ClearSnails(true);
    QImage image(ChartFile);
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        unload(QStringLiteral("Chart \"%1\": the bitmap \"%2\" cannot be read").arg(Name, ChartFile));
        return false;
    }
    // One format for every chart, the quickest to stretch.
    ChartBitmap = image.convertToFormat(QImage::Format_RGB32);
    BitmapWidth = ChartBitmap.width();
    BitmapHeight = ChartBitmap.height();
    OriginE = roundInt(originX);
    OriginN = roundInt(originY);
    ChartSizeX = roundInt(sizeX);
    ChartSizeY = roundInt(sizeY);
    // Metres per bitmap pixel: 5000 m over 2500 columns gives MppX 2.
    MppX = double(ChartSizeX) / BitmapWidth;
    MppY = double(ChartSizeY) / BitmapHeight;
    // ChartSizeX / 2 is integer division: origin 400000 with size 5001 centres on 402500.
    CentreOn(QPoint(int(clampToInt(double(OriginE) + ChartSizeX / 2)),
                    int(clampToInt(double(OriginN) + ChartSizeY / 2))));
    EllipsoidSet = false;
    // The ellipsoid is set only when Ellipsoid, LatDeg and LonDeg all exist; otherwise Ellipsoid
    // keeps its previous value and EllipsoidSet stays false.
    if (ChartRoot->ValueExists(key, QStringLiteral("Ellipsoid"))) {
        const int e = ChartRoot->ReadInteger(key, QStringLiteral("Ellipsoid"), 9);
        if (ChartRoot->ValueExists(key, QStringLiteral("LatDeg")) && ChartRoot->ValueExists(key, QStringLiteral("LonDeg")))
            SetEllipsoid(e);
    }
    CurrentChartName = Name;
    // Stored so a later GetCurrentChart finds this chart.
    ChartRoot->WriteString(ChartKey, QStringLiteral("CurrentChart"), Name);
    Loaded = true;
    status.clear();
    repaint();
    return true;
}

// --- scale and view

double TChartView::fitClamp(double Z) const
{
    // Returned unchanged when clamping is off, there is no bitmap, or Z is not above 0 (NaN
    // included).
    if (!ClampZoom || BitmapWidth < 1 || BitmapHeight < 1 || !(Z > 0))
        return Z;
    // Only ever raises Z, so the view shows no more columns or rows than the bitmap has: width
    // 1000, 400 columns, Z 2 gives 500 columns, so Z becomes 2.5 and shows exactly 400.
    const double columns = std::trunc(width / Z);
    if (columns > BitmapWidth)
        Z *= columns / BitmapWidth;
    const double rows = std::trunc(height / Z);
    if (rows > BitmapHeight)
        Z *= rows / BitmapHeight;
    return Z;
}

TChartView::TPick TChartView::tableSearch(double S) const
{
    // Zoom that shows table entry i: NativeScale 10000 and a scale of 25000 give zoom 0.4.
    const auto zoomOf = [this](int i) { return NativeScale / ScaleTable[size_t(i)]; };
    const int last = int(ScaleTable.size()) - 1;
    // A table scale is taken as it is; the comparison allows for the rounding of a scale worked
    // back from its own zoom.
    const TPick p = [&]() -> TPick {
        for (int i = 0; i <= last; ++i)
            if (sameScale(S, ScaleTable[size_t(i)]))
                return {zoomOf(i), i};
        // z is the zoom that gives S exactly; zf is that zoom after fitting to the bitmap.
        const double z = NativeScale / S;
        const double zf = fitClamp(z);
        if (z > zf) {
            for (int i = 0; i <= last; ++i)
                if (zoomOf(i) < zf)
                    return {zoomOf(i), i};
        } else {
            for (int i = last; i >= 0; --i)
                if (zoomOf(i) > zf)
                    return {zoomOf(i), i};
        }
        // When no entry qualifies, entry 0 is taken.
        return {zoomOf(0), 0};
    }();
    // A table scale that needs a zoom below the floor would be shown at the floor under its own
    // name: take the furthest table scale the floor allows instead.
    if (p.Zoom < MinZoom)
        for (int i = last; i >= 0; --i)
            if (zoomOf(i) >= MinZoom)
                return {zoomOf(i), i};
    return p;
}

void TChartView::SetScale(double S)
{
    if (!HasChart() || !std::isfinite(S) || S <= 0)
        return;
    const TPick p = tableSearch(S);
    // SetZoom is skipped when the zoom already matches, so no extra repaint or OnScrScale.
    if (p.Zoom != Zoom)
        SetZoom(p.Zoom);
    // SetZoom resets ScaleIndex to -1 and UpdateView may snap elsewhere, so the index is kept only
    // when the zoom landed on the pick.
    ScaleIndex = Zoom == p.Zoom ? p.Index : -1;
    Recalc();
}

void TChartView::SetZoom(double Z)
{
    if (!std::isfinite(Z))
        return;
    // 0.001 becomes 0.01; NaN and infinity were refused above.
    Zoom = Z < MinZoom ? MinZoom : Z;
    UpdateView();
    repaint();
    // Reset after UpdateView, overwriting any index it snapped to; SetScale restores it when the
    // pick held.
    ScaleIndex = -1;
    Recalc();
}

void TChartView::UpdateView()
{
    if (HasChart()) {
        ChartMpp = double(ChartSizeY) / BitmapHeight;
        NativeScale = ChartMpp / ScreenMpp;
        const double s = NativeScale / Zoom;
        if (ClampZoom && s > 0) {
            // A snapped zoom is a table scale, which snaps to itself: one level of nesting ends it.
            if (snapDepth < 2) {
                const TPick p = tableSearch(s);
                if (p.Zoom != Zoom) {
                    ++snapDepth;
                    SetZoom(p.Zoom);
                    --snapDepth;
                }
                ScaleIndex = p.Index;
            }
        } else {
            const double z = fitClamp(Zoom);
            // Compared as float, so a negligible change from fitting keeps the table index.
            if (float(z) != float(Zoom)) {
                ScaleIndex = -1;
                Zoom = z;
            }
        }
        // Width 800 at Zoom 2 shows 400 columns; with ViewCentre x 1000 the rectangle spans
        // columns 800 to 1200.
        const int w = truncInt(width / Zoom), h = truncInt(height / Zoom);
        const int dx = ViewCentre.x() - truncInt(width / 2.0 / Zoom);
        const int dy = ViewCentre.y() - truncInt(height / 2.0 / Zoom);
        SourceRect = {dx, dy, dx + w, dy + h};
    } else {
        Zoom = 1.0;
    }
    Recalc();
}

void TChartView::Recalc()
{
    if (!HasChart()) {
        // Neutral values with no chart, so the conversions below stay finite and GridDistToScreen
        // sees Scale 0.
        ChartMpp = NativeScale = Zoom = 1.0;
        Scale = ViewLeftE = ViewBottomN = 0;
        ScaleIndex = 0;
    } else {
        ChartMpp = double(ChartSizeY) / BitmapHeight;
        NativeScale = ChartMpp / ScreenMpp;
        Scale = NativeScale / Zoom;
        ViewLeftE = SourceRect.Left * MppX + OriginE;
        // Bitmap rows count down from the top: height 2000, Bottom 1500, MppY 2 and OriginN 100000
        // give ViewBottomN 101000.
        ViewBottomN = double(BitmapHeight - SourceRect.Bottom) * MppY + OriginN;
    }
    // Screen y 0 is the top edge, so Top is the larger northing.
    ViewBounds = {ScreenXToGrid(0), ScreenXToGrid(width), ScreenYToGrid(0), ScreenYToGrid(height)};
    // With margin 0.1 and a view 1000 m wide, InnerBounds starts 100 m in from each side.
    const double dx = AutoCentreMargin * (ViewBounds.Right - ViewBounds.Left);
    const double dy = AutoCentreMargin * (ViewBounds.Top - ViewBounds.Bottom);
    InnerBounds = {ViewBounds.Left + dx, ViewBounds.Right - dx, ViewBounds.Top - dy, ViewBounds.Bottom + dy};
    // Raised on every Recalc, including those nested inside SetZoom and UpdateView.
    if (OnScrScale)
        OnScrScale(float(Zoom), Scale, ScaleIndex);
}

void TChartView::CentreOn(QPoint P)
{
    if (!HasChart())
        return;
    // The centre is kept as a bitmap pixel, so later zoom changes keep the same spot centred.
    ViewCentre = GridToPixel(P.x(), P.y());
    UpdateView();
    repaint();
}

QPoint TChartView::GetCentre() const
{
    // Goes through a bitmap pixel, so it can differ from what CentreOn was given by up to one
    // pixel's metres.
    return HasChart() ? PixelToGrid(ViewCentre) : QPoint(0, 0);
}

void TChartView::AutoCentreOn(double E, double N)
{
    if (!std::isfinite(E) || !std::isfinite(N))
        return;
    if (E > InnerBounds.Left && E < InnerBounds.Right && N > InnerBounds.Bottom && N < InnerBounds.Top)
        return;
    CentreOn(QPoint(roundInt(E), roundInt(N)));
}

// --- display options

void TChartView::SetShowChart(bool B)
{
    ShowChart = B;
    repaint();
}

void TChartView::SetShowGrid(bool B)
{
    ShowGrid = B;
    repaint();
}

void TChartView::SetShowGeoGrid(bool B)
{
    ShowGeoGrid = B;
    repaint();
}

void TChartView::SetShowNavPoints(bool B)
{
    // Ignored while no chart is loaded.
    if (!Loaded)
        return;
    ShowNavPoints = B;
    repaint();
}

// --- points

void TChartView::AddSnailPoint(const TNAVSnailPt& Pt)
{
    if (!Loaded || Pt.SnailIndex >= Snails.size())
        return;
    const TGridPosRec& g = Pt.Point.Grid;
    // Auto-centring happens even when the point is then dropped for capacity or spacing.
    if (Pt.AutoCentre)
        AutoCentreOn(g.Easting, g.Northing);
    TNavSnailRec& s = Snails[Pt.SnailIndex];
    // A trail of no points stays empty: its ring has no place to turn to.
    if (s.Capacity < 1)
        return;
    const TGridPosRec& last = s.LastPoint.Grid;
    // Spacing is measured from LastPoint, which ClearSnails leaves in place; with SnailMinSpacing
    // 0 no point is dropped.
    if (std::hypot(g.Easting - last.Easting, g.Northing - last.Northing) < SnailMinSpacing)
        return;
    // While filling, points are appended and Head is the last; once full, Head advances and
    // overwrites the oldest: with capacity 3, Head goes 0, 1, 2, then the fourth point lands at 0.
    if (s.Count < s.Capacity) {
        s.Track.Points.push_back(Pt.Point);
        s.Count = int(s.Track.Points.size());
        s.Head = s.Count - 1;
    } else {
        s.Head = (s.Head + 1) % s.Count;
        if (int(s.Track.Points.size()) == s.Count)
            s.Track.Points[size_t(s.Head)] = Pt.Point;
        else
            ClearSnails(false);
    }
    s.LastPoint = Pt.Point;
    repaint();
}

void TChartView::ClearSnails(bool Repaint)
{
    // Capacity, Colour and LastPoint are kept.
    for (TNavSnailRec& s : Snails) {
        s.Track.Points.clear();
        s.Count = 0;
        s.Head = 0;
    }
    if (Repaint)
        repaint();
}

void TChartView::SetMaxNavPoints(int N)
{
    // The raw N is kept; a negative N gives capacity 0, which AddSnailPoint treats as no trail.
    maxNavPoints = N;
    NavPoints.clear();
    ClearSnails(false);
    for (TNavSnailRec& s : Snails)
        s.Capacity = std::max(0, N);
}

void TChartView::SetMarkerCount(int N)
{
    // Existing markers are kept; added ones are default-constructed.
    Markers.resize(size_t(std::clamp(N, 0, MaxMarkers)));
}

void TChartView::ClearNewFeatures()
{
    if (NewFeatures)
        NewFeatures->Points.clear();
}

// --- projection

void TChartView::SetEllipsoid(int E)
{
    Ellipsoid = uint8_t(E >= 0 && E <= 9 ? E : 9);
    EllipsoidSet = true;
}

void TChartView::SetLLtoEN(bool B)
{
    LLtoEN = B;
    updateProjMode();
}

void TChartView::SetIsUTM(bool B)
{
    IsUTM = B;
    updateProjMode();
}

void TChartView::updateProjMode()
{
    // Mode 1 without LLtoEN; with it, UTM gives 2, otherwise ellipsoid 0 gives 3, 9 gives 4 and
    // any other 2. SetEllipsoid does not call this, so set the ellipsoid before SetLLtoEN or
    // SetIsUTM.
    ProjMode = 1;
    if (!LLtoEN)
        return;
    if (Ellipsoid == 0)
        ProjMode = IsUTM ? 2 : 3;
    else if (Ellipsoid == 9)
        ProjMode = IsUTM ? 2 : 4;
    else
        ProjMode = 2;
}

void TChartView::GridToLatLon(TLatLonRec& Pos, const TGridPosRec& Grid) const
{
    // Mode 0, the initial value before either setter runs, leaves Pos untouched.
    switch (ProjMode) {
    case 1:
    case 2:
    case 3: UtmToLatLon(Pos, Grid, Ellipsoid); break;
    case 4: OsgbToLatLon(Pos, Grid, VertDatum); break;
    default: break;
    }
}

// --- coordinates
//
// The bitmap is stretched by Zoom both ways, so a screen pixel is MppX metres across and MppY
// metres up over Zoom; distances and the scale count vertically.

double TChartView::ScreenDistToGrid(double D) const
{
    // ScreenMpp * Scale reduces to MppY / Zoom: MppY 2 at Zoom 4 gives 0.5 m per screen pixel.
    return D * ScreenMpp * Scale;
}

double TChartView::GridDistToScreen(double D) const
{
    const double p = ScreenMpp * Scale;
    // Scale 0 with no chart gives 0 instead of dividing by zero.
    return p == 0 ? 0 : D / p;
}

double TChartView::ScreenXToGrid(double X) const
{
    // The MppX / MppY factor stretches the vertical metres-per-pixel to the horizontal for
    // non-square bitmap pixels.
    return ScreenDistToGrid(X) * (MppX / MppY) + ViewLeftE;
}

double TChartView::ScreenYToGrid(double Y) const
{
    // Measured up from the bottom edge: Y equal to height gives ViewBottomN.
    return ScreenDistToGrid(height - Y) + ViewBottomN;
}

int TChartView::GridXToScreen(double E) const
{
    return roundInt(GridDistToScreen(E - ViewLeftE) * (MppY / MppX));
}

int TChartView::GridYToScreen(double N) const
{
    return int(clampToInt(double(height) - roundInt(GridDistToScreen(N - ViewBottomN))));
}

QPoint TChartView::GridToPixel(double E, double N) const
{
    // OriginN 100000, MppY 2 and BitmapHeight 2000 put northing 101000 at row 1500.
    return QPoint(truncInt((E - OriginE) / MppX),
                  int(clampToInt(double(BitmapHeight) - truncInt((N - OriginN) / MppY))));
}

QPoint TChartView::PixelToGrid(QPoint Pixel) const
{
    return QPoint(int(clampToInt(double(truncInt(Pixel.x() * MppX)) + OriginE)),
                  int(clampToInt(double(truncInt(double(BitmapHeight - Pixel.y()) * MppY)) + OriginN)));
}

QPoint TChartView::ScreenToPixel(int X, int Y) const
{
    // At Zoom 2 with SourceRect.Left 800, screen x 300 is column 950.
    return QPoint(truncInt(X / Zoom + SourceRect.Left), truncInt(Y / Zoom + SourceRect.Top));
}

// --- what the painter asks

QRgb TChartView::TrailColour(int Trail, int K, QRgb Background) const
{
    // Trail is clamped to 0 or 1; a trail of capacity 0 has only the background colour.
    const TNavSnailRec& s = Snails[size_t(std::clamp(Trail, 0, 1))];
    if (s.Capacity < 1)
        return Background;
    const QRgb t = rgbOf(s.Colour);
    const auto channel = [&](int bg, int tc) {
        const double step = double(tc - bg) / s.Capacity;
        // Background 255 towards 0 with capacity 100: K 50 gives 255 + round(-127.5), which is
        // 127.
        return std::clamp(bg + roundInt(K * step), 0, 255);
    };
    return qRgb(channel(qRed(Background), qRed(t)), channel(qGreen(Background), qGreen(t)),
                channel(qBlue(Background), qBlue(t)));
}

void TChartView::ForEachTrailPoint(int Trail, const std::function<void(const TNAVPoint& P, int K)>& Visit) const
{
    const TNavSnailRec& s = Snails[size_t(std::clamp(Trail, 0, 1))];
    const auto& pts = s.Track.Points;
    // A ring whose stored points are fewer than Count is skipped.
    if (s.Count < 1 || s.Capacity < 1 || int(pts.size()) < s.Count)
        return;
    if (s.Count < s.Capacity) {
        // Offset so the newest point gets K = Capacity - 1, the same as in a full ring.
        for (int j = 0; j < s.Count; ++j)
            Visit(pts[size_t(j)], s.Capacity - s.Count + j);
    } else {
        // The oldest is the slot after Head: capacity 3 with Head 0 visits slots 1, 2, 0 with K 0,
        // 1, 2.
        for (int j = 0; j < s.Count; ++j)
            Visit(pts[size_t((s.Head + 1 + j) % s.Capacity)], j);
    }
}

bool TChartView::Drawable(const TGridPosRec& G)
{
    const auto ok = [](double v) { return std::abs(v) >= NearZero && std::abs(v) <= FarOff; };
    return ok(G.Easting) && ok(G.Northing);
}

std::vector<TChartView::TPointMark> TChartView::PlacePoints(const TNAVPointArray& Points, int DefaultMarker,
                                                            bool Close) const
{
    std::vector<TPointMark> out;
    out.reserve(Points.size() + 1);
    const auto markerOf = [this](int Index) {
        // -1, a dot, when the index is out of range or its bitmap is null.
        return Index >= 0 && size_t(Index) < Markers.size() && !Markers[size_t(Index)].Bitmap.isNull() ? Index : -1;
    };
    const auto place = [&](const TNAVPoint& p, bool line) {
        if (!Drawable(p.Grid))
            return;
        // A point's IdCode that indexes Markers wins even when that marker has no bitmap, which
        // gives a dot rather than DefaultMarker.
        const int own = p.IdCode >= 0 && size_t(p.IdCode) < Markers.size() ? p.IdCode : DefaultMarker;
        out.push_back({GridXToScreen(p.Grid.Easting), GridYToScreen(p.Grid.Northing), markerOf(own), line, &p});
    };
    bool line = false;
    for (size_t i = 0; i < Points.size(); ++i) {
        // The first point never draws a line to it; a skipped point leaves no mark, so the next
        // point's line runs from the last placed one.
        line = i > 0 && Points[i].Line;
        place(Points[i], line);
    }
    // The closing point reuses the last point's line flag.
    if (Close && Points.size() > 2)
        place(Points.front(), line);
    return out;
}

TChartView::TGridLines TChartView::GridLines() const
{
    TGridLines g;
    // A scale of 25000 with divisor 10 puts lines every 2500 m.
    const double spacing = Scale / GridDivisor;
    if (!std::isfinite(spacing) || spacing <= 0)
        return g;
    g.Spacing = spacing;
    const double viewW = ScreenXToGrid(width) - ViewLeftE;
    const double viewH = ScreenDistToGrid(height);
    // Cut towards zero: ViewLeftE 401234 with spacing 2500 starts at 400000, and the two extra
    // lines cover the partial spacing at each end.
    g.FirstE = std::trunc(ViewLeftE / spacing) * spacing;
    g.FirstN = std::trunc(ViewBottomN / spacing) * spacing;
    g.CountE = std::clamp(roundInt(viewW / spacing) + 2, 0, MaxGridLines);
    g.CountN = std::clamp(roundInt(viewH / spacing) + 2, 0, MaxGridLines);
    return g;
}

void TChartView::MouseAt(int X, int Y, Qt::KeyboardModifiers Shift, bool Click)
{
    if (!HasChart())
        return;
    if (OnCursor) {
        // OnCursor goes through the bitmap pixel, so it reports whole metres; OnRealCursor gets
        // the exact screen position.
        const QPoint g = PixelToGrid(ScreenToPixel(X, Y));
        OnCursor(g.x(), g.y(), Shift, Click);
    }
    if (OnRealCursor)
        OnRealCursor(ScreenXToGrid(X), ScreenYToGrid(Y), Shift, Click);
}

void TChartView::repaint()
{
    if (OnRepaint)
        OnRepaint();
}
