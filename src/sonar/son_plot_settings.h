#pragma once

// The settings side of a sonar display (TSonPlot): what it keeps under its pane's settings
// key, the holders of the popups that edit it, the overlay picture (one shape edited by the
// operator) and the shapes of an overlay file, the snail-trail values the positioning panes
// draw from, and the magnifier and acoustic zoom state. The pane calls LoadSettings when it
// makes its display, RestorePopups after the first paint and SaveSettings when it closes.

#include "core/sys_utils.h"
#include "sonar/aco_zoom.h"
#include "widgets/popup_holder.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;
class TfrmPopup;
class TRegistryCtrl;
class TSonPlot;
class TSonZoom;

class TSonPlotSettings
{
    static constexpr int popupCount = 13;
    std::array<TPopupSlot, popupCount> popupSlots;   // before PopupEnable, which refers to it

public:
    // The popups, in the order RestorePopups shows them.
    enum TPlotPopup : uint8_t {
        ppAcoZoom, ppZoomSetup, ppCursor, ppMarkersAB, ppMarkersCD, ppMarkersEF, ppMarkersGH, ppShip, ppShipSetup,
        ppPosition, ppDisplay, ppOverlay, ppAcoZoomDisplay
    };
    static constexpr int PopupCount = popupCount;
    struct TPopupNames
    {
        const char* Posn;
        const char* Visible;
        const char* Enable;
    };
    static const std::array<TPopupNames, PopupCount> PopupNames;

    // Overlay file shapes start at this marker (0..7 markers A..H, 8..11 their lines, 12 the band).
    static constexpr int FirstOverlayMarker = 13;
    static constexpr int OverlayFields = 8;
    static const std::array<const char*, 10> ShapeNames;

    explicit TSonPlotSettings(TSonPlot& Plot);
    ~TSonPlotSettings();
    TSonPlotSettings(const TSonPlotSettings&) = delete;
    TSonPlotSettings& operator=(const TSonPlotSettings&) = delete;

    TSonPlot& Plot() const { return plot; }
    TSonZoom& Magnifier() const { return *magnifier; }

    void LoadSettings(TRegistryCtrl* Reg, const QString& Key);
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key);
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key);

    // --- popups -----------------------------------------------------------------------------
    // Each popup class registers how it opens (Data: this object); until then showing it does
    // nothing. The acoustic zoom popup opens on ZoomOwner with its rectangle (Left, Top, Width,
    // Height in the x1, y1, x2, y2 slots).
    using TOpener = std::function<void(TSonPlotSettings* Data, QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form)>;
    using TRectOpener =
        std::function<void(TSonPlotSettings* Data, QWidget* Owner, QRect* Posn, QPointer<TfrmPopup>& Form)>;
    static void SetPopupOpener(TPlotPopup Which, TOpener Open);
    static void SetAcoZoomOpener(TRectOpener Open);

    QPointer<QWidget> PopupParent;   // the display's window
    QPointer<QWidget> ZoomOwner;     // where the acoustic zoom popup goes; PopupParent when unset
    bool PopupVisible(TPlotPopup Which) const { return popupSlots[Which].Visible(); }
    void ShowPopup(TPlotPopup Which, bool Show) { popupSlots[Which].Show(Show, parentOf(Which)); }
    void TogglePopup(TPlotPopup Which) { ShowPopup(Which, !PopupVisible(Which)); }
    TfrmPopup* PopupForm(TPlotPopup Which) const { return popupSlots[Which].Form(); }
    QPoint& PopupPosn(TPlotPopup Which) { return popupSlots[Which].Posn; }
    // The menu-enable flags by popup, as the slots hold them.
    struct TEnableFlags
    {
        std::array<TPopupSlot, PopupCount>& Slots;
        bool& operator[](size_t Which) const { return Slots[Which].Enable; }
    };
    const TEnableFlags PopupEnable{popupSlots};
    bool ZoomEnable = true;
    QRect AcoZoomFormPosn;
    // The zoom asks the head for a new window, or the popup closed.
    std::function<void()> OnAcoZoom;
    // An open acoustic zoom popup hands its range-mark settings back before they are saved.
    std::function<void()> OnStoreRangeMarks;

    // --- overlay ----------------------------------------------------------------------------
    void SetOverlayFile(const QString& Name) { overlayFile = Name; }   // read at the next load
    QString OverlayFile() const { return overlayFile; }
    void SetOverlayFileOn(bool Value);
    bool OverlayFileOn() const { return overlayFileOn; }
    void SetOverlayStyle(int Value);
    void SetOverlayPosn(const TDblPair& Value);
    void SetOverlaySize(const TDblPair& Value);
    void SetOverlayWidth(double Value);
    void SetOverlayFiducial(bool Value);
    void SetOverlayVisible(bool Value);
    int OverlayStyle() const { return overlayStyle; }
    TDblPair OverlayPosn() const { return overlayPosn; }
    TDblPair OverlaySize() const { return overlaySize; }
    double OverlayWidth() const { return overlayWidth; }
    bool OverlayFiducial() const { return overlayFiducial; }
    bool OverlayVisible() const { return overlayVisible; }
    int OverlayMarker() const { return overlayMarker; }
    int LastOverlayMarker() const { return lastOverlayMarker; }
    // Adds the shapes of a file; missing, unreadable or odd lines add nothing.
    void LoadOverlayFile();

    // --- snail trails -----------------------------------------------------------------------
    int SnailPoints() const { return snailPoints; }
    void SetSnailPoints(int Value);
    bool ShipSnailOn = false;
    bool SubSnailOn = false;
    TNotifyEvent OnSnailChange;

    // --- acoustic zoom ----------------------------------------------------------------------
    TAcoZoomParamsRec AcoZoomParams;
    int Bins = 0;   // the head's bin count
    // While the popup is open, its zoom logic; SetBins goes to it.
    TAcoZoom* AcoZoom = nullptr;
    void SetBins(int Value);

private:
    void loadMarkerSettings(TRegistryCtrl& Reg, const QString& Key);
    void saveMarkerSettings(TRegistryCtrl& Reg, const QString& Key);
    void loadOverlayMarker(TRegistryCtrl& Reg, const QString& Key);
    void addOverlayLine(const QStringList& Fields);

    QPointer<QWidget> parentOf(TPlotPopup Which) const;

    TSonPlot& plot;
    TSonZoom* magnifier;   // a child of the display

    QString overlayFile;
    bool overlayFileOn = false;
    TDblPair overlayPosn{}, overlaySize{};
    int overlayStyle = 2;
    double overlayWidth = 0;
    bool overlayFiducial = false;
    bool overlayVisible = false;
    int overlayMarker = -1;
    int lastOverlayMarker = -1;
    bool fileFull = false;

    int snailPoints = 24;
};
