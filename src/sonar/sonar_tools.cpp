/*
 * Adapts the concrete sonar classes (ping filter, interpolator, hand controller on a connection,
 * plot settings) to the Sonar pane's abstract tool interfaces, and registers a factory for each.
 * Each adapter forwards calls to the object it holds and passes that object's events on through
 * the interface's own callbacks, checking each callback for null first. A pane asks about, enables
 * or toggles a tool's form by flag name; each adapter answers only for the flags it owns and gives
 * false or does nothing for the rest. PopupParent is copied into the wrapped object just before a
 * popup is restored or toggled, so the pane can set it late.
 */
#include "sonar/sonar_tools.h"

#include "core/con_vusk.h"
#include "sonar/popup_sonar_filter.h"
#include "sonar/popup_sonar_interpolate.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_settings.h"
#include "sonar/son_zoom.h"
#include "sonar/sonar_filter.h"
#include "sonar/sonar_interpolator.h"
#include "sonar/sonar_pane.h"
#include "sonar/sonar_pane_tools.h"

namespace {

// These are the flag names a pane passes to FormEnabled, FormVisible and ToggleForm; an adapter
// compares a flag with them to decide whether it owns it.
const QString FilterFlag = QStringLiteral("FilterFormEnable");
const QString InterpolateFlag = QStringLiteral("InterpolateFormEnable");
const QString AcoZoomFlag = QStringLiteral("AcoZoomFormEnable");

class TFilterTool : public TSonarFilterTool
{
public:
    TFilterTool()
    {
        // Filtered pings go on with the second argument always true. Detections are repacked from
        // the filter's corner fields into the pane's box type.
        filter.OnFilter = [this](TSonarFilter*, const TSonarPing& p) {
            if (OnFilter)
                OnFilter(p, true);
        };
        filter.OnDetect = [this](TSonarFilter*, const TDetectInfo& i) {
            if (OnDetect)
                OnDetect(TSonarDetectBox{i.X1, i.Y1, i.X2, i.Y2});
        };
    }
    bool FilterOn() const override { return filter.FilterOn(); }
    bool DetectOn() const override { return filter.DetectOn(); }
    bool RectOnDetect() const override { return filter.RectOnDetect; }
    void FilterPing(const TSonarPing& Ping) override { filter.FilterPing(Ping); }
    void SetLockout(int Value) override { filter.Lockout = Value; }
    void SetTotalRotation(float Value) override { filter.TotalRotation = Value; }
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key) override { filter.LoadSettings(Reg, Key); }
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key) override { filter.SaveSettings(Reg, Key); }
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key) override
    {
        // The filter is given the pane's current PopupParent as its Plot before its popup is
        // restored.
        filter.Plot = PopupParent;
        filter.RestorePopup(Reg, Key);
    }
    // Any other flag reads as disabled, so a pane can ask every tool about every flag.
    bool FormEnabled(const QString& Flag) const override { return Flag == FilterFlag && filter.FilterFormSlot.Enable; }
    void SetFormEnabled(const QString& Flag, bool Value) override
    {
        if (Flag == FilterFlag)
            filter.FilterFormSlot.Enable = Value;
    }
    bool FormVisible(const QString& Flag) const override { return Flag == FilterFlag && filter.FilterFormSlot.Visible(); }
    void ToggleForm(const QString& Flag) override
    {
        if (Flag != FilterFlag)
            return;
        filter.Plot = PopupParent;
        filter.FilterFormSlot.Toggle();
    }

private:
    TSonarFilter filter;
};

class TInterpolatorTool : public TSonarInterpolatorTool
{
public:
    TInterpolatorTool()
    {
        interp.OnInterpolate = [this](TSonarInterpolator*, const TSonarPing& p, bool DoPaint) {
            if (OnInterpolate)
                OnInterpolate(p, DoPaint);
        };
    }
    bool InterpolateOn() const override { return interp.InterpolateOn; }
    void Interpolate(const TSonarPing& Ping) override { interp.Interpolate(Ping); }
    // Both limits go through the interpolator's setters, not its fields.
    void SetSteps(int FillStep, int MaxGap) override
    {
        interp.SetFillStep(FillStep);
        interp.SetMaxGap(MaxGap);
    }
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key) override { interp.LoadSettings(Reg, Key); }
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key) override { interp.SaveSettings(Reg, Key); }
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key) override
    {
        interp.Plot = PopupParent;
        interp.RestorePopup(Reg, Key);
    }
    bool FormEnabled(const QString& Flag) const override
    {
        return Flag == InterpolateFlag && interp.InterpolateFormSlot.Enable;
    }
    void SetFormEnabled(const QString& Flag, bool Value) override
    {
        if (Flag == InterpolateFlag)
            interp.InterpolateFormSlot.Enable = Value;
    }
    bool FormVisible(const QString& Flag) const override
    {
        return Flag == InterpolateFlag && interp.InterpolateFormSlot.Visible();
    }
    void ToggleForm(const QString& Flag) override
    {
        if (Flag != InterpolateFlag)
            return;
        interp.Plot = PopupParent;
        interp.InterpolateFormSlot.Toggle();
    }

private:
    TSonarInterpolator interp;
};

class THandTool : public TSonarHandTool
{
public:
    // Connection can be null; the Hand factory passes null when the owner is not a TSonarPane.
    explicit THandTool(TBasicConExchange* Connection)
    {
        vusk.SetConnection(Connection);
        // Knob and key codes are narrowed to uint8_t for the interface's callbacks.
        vusk.OnVuskKnob = [this](TConVusk*, TPotCodes Knob, int Change) {
            if (OnKnob)
                OnKnob(uint8_t(Knob), Change);
        };
        vusk.OnVuskKey = [this](TConVusk*, TButCodes Key) {
            if (OnKey)
                OnKey(uint8_t(Key));
        };
    }
    // The controller is deactivated before its connection is dropped.
    ~THandTool() override
    {
        vusk.SetActive(false);
        vusk.SetConnection(nullptr);
    }
    void SetActive(bool Value) override { vusk.SetActive(Value); }
    void TakeControl() override { vusk.TakeControl(); }

private:
    TConVusk vusk;
};

// The picture's popups by their enable flags.
class TPictureTool : public TSonarPictureTool
{
public:
    explicit TPictureTool(TSonPlot& Plot) : settings(Plot) {}
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key) override { settings.LoadSettings(Reg, Key); }
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key) override { settings.SaveSettings(Reg, Key); }
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key) override
    {
        settings.PopupParent = PopupParent;
        settings.RestorePopups(Reg, Key);
    }
    bool FormEnabled(const QString& Flag) const override
    {
        // ZoomEnable is a plain settings flag, not a popup slot, so it is checked before the
        // PopupNames lookup. popupOf gives -1 for it, so it never shows as visible and cannot be
        // toggled.
        if (Flag == QLatin1String("ZoomEnable"))
            return settings.ZoomEnable;
        const int k = popupOf(Flag);
        return k >= 0 && settings.PopupEnable[size_t(k)];
    }
    void SetFormEnabled(const QString& Flag, bool Value) override
    {
        if (Flag == QLatin1String("ZoomEnable"))
            settings.ZoomEnable = Value;
        else if (const int k = popupOf(Flag); k >= 0)
            settings.PopupEnable[size_t(k)] = Value;
    }
    bool FormVisible(const QString& Flag) const override
    {
        const int k = popupOf(Flag);
        return k >= 0 && settings.PopupVisible(TSonPlotSettings::TPlotPopup(k));
    }
    void ToggleForm(const QString& Flag) override
    {
        const int k = popupOf(Flag);
        if (k < 0)
            return;
        settings.PopupParent = PopupParent;
        settings.TogglePopup(TSonPlotSettings::TPlotPopup(k));
    }
    bool MagnifierVisible() const override { return settings.Magnifier().ZoomVisible(); }
    void SetMagnifierVisible(bool Value) override { settings.Magnifier().SetZoomVisible(Value); }
    double MagnifierZoom() const override { return settings.Magnifier().ZoomScale(); }

private:
    // Searches PopupNames for the entry whose Enable string matches, and the index found is also
    // the TPlotPopup value. Example: a flag equal to entry 2's Enable gives 2, so TPlotPopup(2) is
    // toggled. With no match it gives -1, and every caller treats that as unknown.
    static int popupOf(const QString& Flag)
    {
        for (int k = 0; k < TSonPlotSettings::PopupCount; ++k)
            if (Flag == QLatin1String(TSonPlotSettings::PopupNames[size_t(k)].Enable))
                return k;
        return -1;
    }
    // The tool owns these settings, built around the plot; mutable lets the const queries use
    // them.
    mutable TSonPlotSettings settings;
};

// The acoustic zoom popup and its frame, kept by the picture's settings.
class TAcoZoomTool : public TSonarAcoZoomTool
{
public:
    // Keeps a reference to settings owned elsewhere (the factory passes *Plot.Settings()), so the
    // destructor must clear the OnAcoZoom it installs here.
    explicit TAcoZoomTool(TSonPlotSettings& Settings) : settings(Settings)
    {
        settings.OnAcoZoom = [this] {
            if (OnAcoZoom)
                OnAcoZoom();
        };
    }
    // The settings (and a popup still open) outlive the tool in a closing pane.
    ~TAcoZoomTool() override { settings.OnAcoZoom = nullptr; }
    void ShowForm(bool Value) override
    {
        takeParent();
        settings.ShowPopup(TSonPlotSettings::ppAcoZoom, Value);
    }
    // The request is encoded again from AcoZoomParams on each call.
    TAcoZoomRequest ZoomRequest() const override { return settings.AcoZoomParams.encode(); }
    int Bins() const override { return settings.Bins; }
    void SetBins(int Value) override { settings.SetBins(Value); }
    void SetZoomOwner(QWidget* Owner) override { settings.ZoomOwner = Owner; }
    bool FormEnabled(const QString& Flag) const override
    {
        return Flag == AcoZoomFlag && settings.PopupEnable[TSonPlotSettings::ppAcoZoom];
    }
    void SetFormEnabled(const QString& Flag, bool Value) override
    {
        if (Flag == AcoZoomFlag)
            settings.PopupEnable[TSonPlotSettings::ppAcoZoom] = Value;
    }
    // A closing popup has let go of its zoom logic: it no longer counts as open.
    bool FormVisible(const QString& Flag) const override
    {
        return Flag == AcoZoomFlag && settings.AcoZoom && settings.PopupVisible(TSonPlotSettings::ppAcoZoom);
    }
    void ToggleForm(const QString& Flag) override
    {
        if (Flag != AcoZoomFlag)
            return;
        takeParent();
        settings.TogglePopup(TSonPlotSettings::ppAcoZoom);
    }

private:
    // Unlike the other tools, a null PopupParent leaves the settings' previous parent in place
    // instead of clearing it.
    void takeParent()
    {
        if (PopupParent)
            settings.PopupParent = PopupParent;
    }
    TSonPlotSettings& settings;
};

} // namespace

void RegisterSonarTools()
{
    // The popup classes for the filter and the interpolator are set on those classes themselves,
    // before the factories that build them.
    TSonarFilter::SetPopupClass<TfrmPopupSonarFilter>();
    TSonarInterpolator::SetPopupClass<TfrmPopupSonarInterpolate>();
    TSonarToolFactories& f = SonarToolFactories();
    f.Filter = [](QObject*) { return std::make_unique<TFilterTool>(); };
    f.Interpolator = [](QObject*) { return std::make_unique<TInterpolatorTool>(); };
    f.Hand = [](QObject* Owner, TNodes) {
        // Only a TSonarPane owner gives a connection; any other owner gets a hand tool with none,
        // and the TNodes argument is not used.
        auto* pane = qobject_cast<TSonarPane*>(Owner);
        return std::make_unique<THandTool>(pane ? pane->SonClient().Connection() : nullptr);
    };
    f.Picture = [](TSonPlot& Plot) { return std::make_unique<TPictureTool>(Plot); };
    // On the picture tool's settings: without them there is no frame to ask from.
    f.AcoZoom = [](TSonPlot& Plot) -> std::unique_ptr<TSonarAcoZoomTool> {
        // Gives null when the plot has no settings. The return type is written out so both
        // branches convert to the base pointer.
        if (!Plot.Settings())
            return nullptr;
        return std::make_unique<TAcoZoomTool>(*Plot.Settings());
    };
}
