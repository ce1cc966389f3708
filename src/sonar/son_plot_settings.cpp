/*
 * Loads and saves the sonar display's settings, owns its magnifier, and manages its popups and
 * overlay markers. Popup openers live in static tables shared by every settings object; each popup
 * slot looks its opener up when it opens, so openers may be registered after construction.
 * LoadSettings reads the plot's drawing options, the markers A..H (rebuilding their joining
 * lines), then appends the overlay file's markers and finally the single overlay marker after the
 * plot's own markers. RestorePopups is meant to follow LoadSettings, and SaveSettings writes the
 * same keys back except while the plot is replaying.
 */
#include "sonar/son_plot_settings.h"

#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "sonar/con_basic_sonar.h"
#include "sonar/son_plot.h"
#include "sonar/son_zoom.h"
#include "widgets/popup.h"

#include <QFile>
#include <QLocale>

// Registry value names per popup, indexed by popup number; the acoustic zoom's position name is
// used for its rectangle instead of a point.
const std::array<TSonPlotSettings::TPopupNames, TSonPlotSettings::PopupCount> TSonPlotSettings::PopupNames = {{
    {"AcoZoomFormPosn", "AcoZoomFormVisible", "AcoZoomFormEnable"},
    {"ZoomFormPosn", "ZoomFormVisible", "ZoomFormEnable"},
    {"CursorFormPosn", "CursorFormVisible", "CursorFormEnable"},
    {"MarkerFormPosn", "MarkerFormVisible", "MarkerFormEnable"},
    {"MarkerFormPosn2", "MarkerFormVisible2", "MarkerFormEnable2"},
    {"MarkerFormPosn3", "MarkerFormVisible3", "MarkerFormEnable3"},
    {"MarkerFormPosn4", "MarkerFormVisible4", "MarkerFormEnable4"},
    {"ShipFormPosn", "ShipFormVisible", "ShipFormEnable"},
    {"ShipSetupFormPosn", "ShipSetupFormVisible", "ShipSetupFormEnable"},
    {"PositionFormPosn", "PositionFormVisible", "PositionFormEnable"},
    {"DisplayFormPosn", "DisplayFormVisible", "DisplayFormEnable"},
    {"OverlayFormPosn", "OverlayFormVisible", "OverlayFormEnable"},
    {"AcoZoomDisplayFormPosn", "AcoZoomDisplayFormVisible", "AcoZoomDisplayFormEnable"},
}};

// The index is the marker shape number; overlay lines name shapes by these words, in any case.
const std::array<const char*, 10> TSonPlotSettings::ShapeNames = {
    "Cross", "SqrCross", "Circle", "DblCircle", "Rectangle", "DblRectangle", "Triangle", "DblTriangle", "Point", "Line"};

namespace {

// Shared by every settings object: the last opener registered for a popup is the one used, and an
// empty entry leaves the popup unopened.
std::array<TSonPlotSettings::TOpener, TSonPlotSettings::PopupCount>& openers()
{
    static std::array<TSonPlotSettings::TOpener, TSonPlotSettings::PopupCount> o;
    return o;
}

TSonPlotSettings::TRectOpener& acoZoomOpener()
{
    static TSonPlotSettings::TRectOpener o;
    return o;
}

QString name(const char* s)
{
    return QString::fromLatin1(s);
}

// Sixteen bytes: X as a little-endian double at offset 0, Y at 8.
TDblPair readPair(TRegistryCtrl& Reg, const QString& Key, const QString& Name)
{
    uint8_t b[16];
    Reg.ReadBinary(Key, Name, b, sizeof b);   // missing: zeros
    return {LE::getF64(b), LE::getF64(b + 8)};
}

void writePair(TRegistryCtrl& Reg, const QString& Key, const QString& Name, const TDblPair& P)
{
    uint8_t b[16];
    LE::putF64(b, P[0]);
    LE::putF64(b + 8, P[1]);
    Reg.WriteBinary(Key, Name, b, sizeof b);
}

// A field as a number; Fallback when it is none.
double number(const QString& Field, double Fallback)
{
    bool ok = false;
    // The C locale reads '.' as the decimal point whatever the user's locale; e.g. " 2.5 " gives
    // 2.5, "abc" or an empty field the fallback.
    const double v = QLocale::c().toDouble(Field.trimmed(), &ok);
    return ok ? v : Fallback;
}

bool flag(const QString& Field)
{
    // True only when the field starts with T or t, as in "True" or "t"; empty or anything else is
    // false.
    return !Field.isEmpty() && Field.at(0).toUpper() == QLatin1Char('T');
}

} // namespace

TSonPlotSettings::TSonPlotSettings(TSonPlot& Plot) : plot(Plot), magnifier(new TSonZoom(&Plot))
{
    for (int k = 0; k < PopupCount; ++k) {
        const TPopupNames& n = PopupNames[size_t(k)];
        TPopupSlot& p = popupSlots[size_t(k)];
        // The acoustic zoom popup's place is a rectangle, kept here.
        p.SetNames(k == ppAcoZoom ? QString() : name(n.Posn), name(n.Visible), name(n.Enable));
        // The opener is looked up at call time, so one registered later still applies; the
        // acoustic zoom popup gets this object's rectangle rather than the slot's point.
        p.Open = [this, k](QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form) {
            if (k == ppAcoZoom) {
                if (acoZoomOpener())
                    acoZoomOpener()(this, Owner, &AcoZoomFormPosn, Form);
            } else if (openers()[size_t(k)]) {
                openers()[size_t(k)](this, Owner, Posn, Form);
            }
        };
    }
    // Also the default ReadRect falls back on when no rectangle was saved.
    AcoZoomFormPosn.setCoords(0, 0, 10, 10);
    plot.SetSettings(this);
    // If the plot is not loaded yet, its own Loaded call passes the event on to the magnifier.
    if (plot.IsLoaded())
        magnifier->Loaded();
}

TSonPlotSettings::~TSonPlotSettings()
{
    // Popups edit this object: they go with it.
    for (TPopupSlot& p : popupSlots)
        p.Free();
    // Another settings object may have taken the plot since; its pointer is left alone then.
    if (plot.Settings() == this)
        plot.SetSettings(nullptr);
}

void TSonPlotSettings::SetPopupOpener(TPlotPopup Which, TOpener Open)
{
    openers()[Which] = std::move(Open);
}

void TSonPlotSettings::SetAcoZoomOpener(TRectOpener Open)
{
    acoZoomOpener() = std::move(Open);
}

QPointer<QWidget> TSonPlotSettings::parentOf(TPlotPopup Which) const
{
    // The acoustic zoom popup goes under ZoomOwner when one is set; all others under PopupParent.
    return Which == ppAcoZoom && ZoomOwner ? ZoomOwner : PopupParent;
}

// --- settings ------------------------------------------------------------------------------------

void TSonPlotSettings::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (Reg) {
        TRegistryCtrl& r = *Reg;
        const auto b = [&](const char* n, bool d) { return r.ReadBool(Key, name(n), d); };
        const auto i = [&](const char* n, int d) { return r.ReadInteger(Key, name(n), d); };
        TSonPlot& p = plot;
        p.SetDisplayMax(b("DispMax", false));
        // Negative counts are clamped to 0 before the unsigned and size setters see them.
        p.SetNRangeRings(uint(std::max(i("NRings", 4), 0)));
        p.SetRangeRingsOn(b("RingsOn", true));
        p.SetRangeGridOn(b("GridOn", false));
        p.SetRangeLabelsOn(b("LabelsOn", true));
        p.SetSectorLL(i("SectorLL", 2400));
        p.SetSectorRL(i("SectorRL", 4000));
        p.SetSectorOn(b("SectorOn", false));
        p.SetRangeCrossOn(b("RangeCrossOn", true));
        p.SetAcoRangeRingInterval(float(r.ReadFloat(Key, name("AcoRingInterval"), 1.0)));
        p.SetAcoRangeRingsOn(b("AcoRingsOn", true));
        p.SetAcoRangeGridOn(b("AcoGridOn", false));
        p.SetAcoRangeLabelsOn(b("AcoLabelsOn", true));
        p.SetAcoRangeCrossOn(b("AcoRangeCrossOn", true));
        p.SetAcoUseMainPlotSet(b("AcoUseMainPlotSet", true));
        p.SetShipOn(b("ShipOn", false));
        p.SetShipCentre(r.ReadPoint(Key, name("ShipCentre"), QPoint()));
        p.SetShipLength(uint32_t(std::max(i("ShipLength", 200), 0)));
        p.SetShipWidth(uint32_t(std::max(i("ShipWidth", 50), 0)));
        p.SetShipBow(uint32_t(std::max(i("ShipBow", 20), 0)));
        p.SetShipHeading(float(r.ReadFloat(Key, name("ShipAngle"), 0.0)));
        p.SetCentrePct(r.ReadPoint(Key, name("PlotCentre"), QPoint()));
        p.SetRadiusPct(i("PlotRadius", 50));
        p.SetRotation(float(r.ReadFloat(Key, name("Rotation"), 0.0)));
        const uint8_t mode = r.ReadByte(Key, name("DisplayMode"), TBasicSonPlot::dmCentre);
        // A stored mode past dmFree falls back to dmCentre.
        p.SetDisplayMode(mode <= TBasicSonPlot::dmFree ? TBasicSonPlot::TDisplayModes(mode) : TBasicSonPlot::dmCentre);
        magnifier->SetZoomSizePct(i("ZoomSizePct", 10));
        magnifier->SetZoomFactor(i("ZoomFactor", 2));
        AcoZoomParams.Pos = readPair(r, Key, name("AcoZoomPos"));
        // The current rectangle is the default, so a missing value keeps the constructor's 10 by
        // 10.
        AcoZoomFormPosn = r.ReadRect(Key, name("AcoZoomFormPosn"), AcoZoomFormPosn);
        for (TPopupSlot& p : popupSlots)
            p.Load(r, Key);
        ZoomEnable = b("ZoomEnable", true);
        overlayFile = r.ReadString(Key, name("OverlayFile"), QString());
        overlayFileOn = b("OverlayFileOn", false);
        snailPoints = i("SnailPoints", 24);
        ShipSnailOn = b("ShipSnailOn", false);
        SubSnailOn = b("SubSnailOn", false);
        // Order matters: overlay file markers are added after the plot's own, and the overlay
        // marker after them, so lastOverlayMarker ends on it.
        loadMarkerSettings(r, Key);
        LoadOverlayFile();
        loadOverlayMarker(r, Key);
    }
    // Fired even with no registry, so listeners always hear once that loading is done.
    if (plot.OnDirection)
        plot.OnDirection(&plot);
}

void TSonPlotSettings::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    // An open popup the settings say was closed goes.
    for (int k = 0; k < PopupCount; ++k)
        ShowPopup(TPlotPopup(k), popupSlots[size_t(k)].SavedVisible(*Reg, Key));
}

void TSonPlotSettings::SaveSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg || plot.Replaying)
        return;
    // Range marks are stored first while the acoustic zoom popup is shown.
    if (PopupVisible(ppAcoZoom) && OnStoreRangeMarks)
        OnStoreRangeMarks();
    TRegistryCtrl& r = *Reg;
    const auto b = [&](const char* n, bool v) { r.WriteBool(Key, name(n), v); };
    const auto i = [&](const char* n, int v) { r.WriteInteger(Key, name(n), v); };
    const TSonPlot& p = plot;
    b("DispMax", p.DisplayMax());
    i("NRings", int(p.NRangeRings()));
    b("RingsOn", p.RangeRingsOn());
    b("GridOn", p.RangeGridOn());
    b("LabelsOn", p.RangeLabelsOn());
    b("SectorOn", p.SectorOn());
    i("SectorLL", p.SectorLL());
    i("SectorRL", p.SectorRL());
    b("RangeCrossOn", p.RangeCrossOn());
    r.WriteFloat(Key, name("AcoRingInterval"), double(p.AcoRangeRingInterval()));
    b("AcoRingsOn", p.AcoRangeRingsOn());
    b("AcoGridOn", p.AcoRangeGridOn());
    b("AcoLabelsOn", p.AcoRangeLabelsOn());
    b("AcoRangeCrossOn", p.AcoRangeCrossOn());
    b("AcoUseMainPlotSet", p.AcoUseMainPlotSet());
    b("ShipOn", p.ShipOn());
    r.WritePoint(Key, name("ShipCentre"), p.ShipCentre());
    i("ShipLength", int(p.ShipLength()));
    i("ShipWidth", int(p.ShipWidth()));
    i("ShipBow", int(p.ShipBow()));
    r.WriteFloat(Key, name("ShipAngle"), double(p.ShipHeading()));
    r.WritePoint(Key, name("PlotCentre"), p.CentrePct());
    i("PlotRadius", p.RadiusPct());
    r.WriteFloat(Key, name("Rotation"), double(p.Rotation()));
    r.WriteByte(Key, name("DisplayMode"), p.DisplayMode());
    i("ZoomSizePct", magnifier->ZoomSizePct());
    i("ZoomFactor", magnifier->ZoomFactor());
    writePair(r, Key, name("AcoZoomPos"), AcoZoomParams.Pos);
    r.WriteRect(Key, name("AcoZoomFormPosn"), AcoZoomFormPosn);
    for (const TPopupSlot& p : popupSlots)
        p.Save(r, Key);
    b("ZoomEnable", ZoomEnable);
    r.WriteString(Key, name("OverlayFile"), overlayFile);
    b("OverlayFileOn", overlayFileOn);
    i("SnailPoints", snailPoints);
    b("ShipSnailOn", ShipSnailOn);
    b("SubSnailOn", SubSnailOn);
    writePair(r, Key, name("OverlayPosn"), overlayPosn);
    writePair(r, Key, name("OverlaySize"), overlaySize);
    i("OverlayStyle", overlayStyle);
    r.WriteFloat(Key, name("OverlayWidth"), overlayWidth);
    b("OverlayFiducial", overlayFiducial);
    b("OverlayVisible", overlayVisible);
    // Only A..H are written; the joining lines are derived from them on load.
    saveMarkerSettings(r, Key);
}

void TSonPlotSettings::loadMarkerSettings(TRegistryCtrl& Reg, const QString& Key)
{
    TMarkerManager& m = plot.Markers();
    for (int k = 0; k < TSonPlot::MarkerCount; ++k) {
        m.SetMarkerPos(k, readPair(Reg, Key, QStringLiteral("MarkerPos%1").arg(k)));
        m.SetMarkerOn(k, Reg.ReadBool(Key, QStringLiteral("MarkerOn%1").arg(k), false));
    }
    // Line 8 joins A and B, 9 C and D, and so on: shown when both ends are.
    for (int line = TSonPlot::FirstLine; line < TSonPlot::BandMarker; ++line) {
        const int a = 2 * (line - TSonPlot::FirstLine);
        m.SetMarkerPos(line, m.GetMarkerPos(a));
        m.SetMarkerSize(line, m.GetMarkerPos(a + 1));
        m.SetMarkerOn(line, m.GetMarkerOn(a) && m.GetMarkerOn(a + 1));
    }
}

void TSonPlotSettings::saveMarkerSettings(TRegistryCtrl& Reg, const QString& Key)
{
    const TMarkerManager& m = plot.Markers();
    for (int k = 0; k < TSonPlot::MarkerCount; ++k) {
        writePair(Reg, Key, QStringLiteral("MarkerPos%1").arg(k), m.GetMarkerPos(k));
        Reg.WriteBool(Key, QStringLiteral("MarkerOn%1").arg(k), m.GetMarkerOn(k));
    }
}

// --- overlay -------------------------------------------------------------------------------------

void TSonPlotSettings::LoadOverlayFile()
{
    // An empty name or a file that will not open adds nothing.
    if (overlayFile.isEmpty())
        return;
    QFile f(overlayFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Read in bounded pieces: a huge or binary file costs time, never the memory of one line.
    constexpr qint64 MaxLine = 4096;
    fileFull = false;
    while (!f.atEnd() && !fileFull) {
        QByteArray raw = f.readLine(MaxLine);
        // readLine stops short of MaxLine bytes; a piece without a newline that is not the end of
        // the file is a longer line, and the inner loop drops the rest of it. A last line without
        // a newline is kept.
        if (!raw.endsWith('\n') && !f.atEnd()) {
            qCDebug(lcConSonar) << "Overlay line too long, skipped";
            while (!f.atEnd() && !f.readLine(MaxLine).endsWith('\n')) {
            }
            continue;
        }
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        const QStringList fields = SplitCommaText(line);
        // Blank lines and lines whose first field starts with ';' are comments.
        if (fields.isEmpty() || fields.at(0).startsWith(QLatin1Char(';')))
            continue;
        addOverlayLine(fields);
    }
}

void TSonPlotSettings::addOverlayLine(const QStringList& Fields)
{
    // An unknown shape name skips the line before the field count is checked, so it is not logged.
    int shape = -1;
    for (size_t k = 0; k < ShapeNames.size(); ++k)
        if (Fields.at(0).compare(name(ShapeNames[k]), Qt::CaseInsensitive) == 0)
            shape = int(k);
    if (shape < 0)
        return;
    if (Fields.size() < OverlayFields) {
        qCDebug(lcConSonar) << "Overlay line of" << Fields.size() << "fields skipped:" << Fields.join(QLatin1Char(' '));
        return;
    }
    // Fields: 0 shape, 1-2 position, 3-4 size, 5 width (default 1), 6 size in pixels, 7 the flag
    // the overlay marker passes as its fiducial; e.g. "Circle,10,20,5,5,1,F,T" adds shape 2 at
    // (10, 20).
    const bool pixels = flag(Fields.at(6));
    TMarkerManager& m = plot.Markers();
    const int k = m.AddMarker(uint8_t(shape), flag(Fields.at(7)), number(Fields.at(3), 0), number(Fields.at(4), 0),
                              pixels);
    if (k < 0) {
        fileFull = true;   // the marker table is full: nothing more is added
        return;
    }
    m.SetMarkerPos(k, {number(Fields.at(1), 0), number(Fields.at(2), 0)});
    m.SetMarkerWidth(k, number(Fields.at(5), 1.0));
    // New file markers follow the overlay-file switch, not their own field.
    m.SetMarkerOn(k, overlayFileOn);
    lastOverlayMarker = k;
}

void TSonPlotSettings::loadOverlayMarker(TRegistryCtrl& Reg, const QString& Key)
{
    overlayPosn = readPair(Reg, Key, name("OverlayPosn"));
    overlaySize = readPair(Reg, Key, name("OverlaySize"));
    // Clamped to the ten shape numbers of ShapeNames.
    overlayStyle = LimitInt(0, 9, Reg.ReadInteger(Key, name("OverlayStyle"), 2));
    overlayWidth = Reg.ReadFloat(Key, name("OverlayWidth"), 0.0);
    overlayFiducial = Reg.ReadBool(Key, name("OverlayFiducial"), false);
    overlayVisible = Reg.ReadBool(Key, name("OverlayVisible"), false);
    TMarkerManager& m = plot.Markers();
    const int k = m.AddMarker(uint8_t(overlayStyle), overlayFiducial, overlaySize[0], overlaySize[1], false);
    // When the marker table is full, overlayMarker keeps whatever it held before.
    if (k < 0)
        return;
    m.SetMarkerPos(k, overlayPosn);
    m.SetMarkerWidth(k, overlayWidth);
    m.SetMarkerOn(k, overlayVisible);
    overlayMarker = lastOverlayMarker = k;
}

void TSonPlotSettings::SetOverlayFileOn(bool Value)
{
    overlayFileOn = Value;
    // Switches every marker from FirstOverlayMarker up to lastOverlayMarker; nothing happens until
    // one has been added.
    if (lastOverlayMarker >= FirstOverlayMarker)
        for (int k = FirstOverlayMarker; k <= lastOverlayMarker; ++k)
            plot.Markers().SetMarkerOn(k, Value);
}

void TSonPlotSettings::SetOverlayStyle(int Value)
{
    overlayStyle = LimitInt(0, 9, Value);
    // Each overlay setter keeps the stored field, which SaveSettings writes, and the marker in
    // step.
    plot.Markers().SetMarkerShape(overlayMarker, uint8_t(overlayStyle));
}

void TSonPlotSettings::SetOverlayPosn(const TDblPair& Value)
{
    overlayPosn = Value;
    plot.Markers().SetMarkerPos(overlayMarker, Value);
}

void TSonPlotSettings::SetOverlaySize(const TDblPair& Value)
{
    overlaySize = Value;
    plot.Markers().SetMarkerSize(overlayMarker, Value);
}

void TSonPlotSettings::SetOverlayWidth(double Value)
{
    overlayWidth = Value;
    plot.Markers().SetMarkerWidth(overlayMarker, Value);
}

void TSonPlotSettings::SetOverlayFiducial(bool Value)
{
    overlayFiducial = Value;
    plot.Markers().SetMarkerCentreCross(overlayMarker, Value);
}

void TSonPlotSettings::SetOverlayVisible(bool Value)
{
    overlayVisible = Value;
    plot.Markers().SetMarkerOn(overlayMarker, Value);
}

void TSonPlotSettings::SetSnailPoints(int Value)
{
    snailPoints = Value;
    if (OnSnailChange)
        OnSnailChange(&plot);
}

void TSonPlotSettings::SetBins(int Value)
{
    // With the zoom picture present the value goes to it; otherwise it is only kept here.
    if (AcoZoom)
        AcoZoom->SetBins(Value);
    else
        Bins = Value;
}
