#pragma once

// TSidescanPrinter: sends a waterfall's lines to a thermal recorder, one 2048-byte raster line
// per plot line, through TTgrService. "EPC" recorders take the lines as they are (grey levels
// and line density set on enabling); "Alden" recorders get a 512-byte setup block on enabling
// and lines inverted or not, one channel optionally stretched to the whole width, repeated.
//
// The owning pane, on each scroll of its plot while Enabled():
//     Plot->GetPrinterLine(Printer->LineSpan(), 0, TSidescanPrinter::LineWidth, true);
//     Printer->SendLine();
// (the buffer with its real size, never one less; two plots fill a half each, Count
// LineWidth / 2 at Offset 0 and LineWidth / 2, before the one SendLine). A failure leaves the output disabled and says why in
// Status(); nothing is shown in a message box.

#include "widgets/popup_holder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QWidget;
class TRegistryCtrl;
class TSidePlot;
class TTgrService;

// The Alden recorder's settings (kept under "Printers"; in memory otherwise).
struct TAldenSettings
{
    uint8_t OpMode = 0;        // 0 "Dual Chan", 1 "Left Chan", 2 "Right Chan"
    bool Negative = false;
    bool SendSetup = false;
    uint8_t SetupByte = 0;
    uint16_t LineRepeat = 0;   // 0..3 from the popup
};

namespace SidescanRecorder {

inline constexpr int LineBytes = 2048;
inline constexpr int SetupBytes = 512;
using TLine = std::array<uint8_t, LineBytes>;
using TSetupBlock = std::array<uint8_t, SetupBytes>;

// The 512-byte setup block; Text goes at 384 (blank padded, at most 96 characters).
TSetupBlock BuildAldenSetupBlock(const TAldenSettings& Settings, const QByteArray& Text = QByteArrayLiteral(" "));
// The Alden form of Line into Work; answers how many times Work is sent.
int AldenLine(const TAldenSettings& Settings, const TLine& Line, TLine& Work);

} // namespace SidescanRecorder

class TSidescanPrinter : public QObject
{
    Q_OBJECT
public:
    enum TPrinterPopup { ppPrinter, ppAldenSetup, PopupCount };

    static constexpr int LineWidth = SidescanRecorder::LineBytes;   // the Count panes ask for

    explicit TSidescanPrinter(QObject* Owner = nullptr);
    // Disables the output; an open popup goes first.
    ~TSidescanPrinter() override;

    bool Enabled() const { return enabled; }
    bool AldenOn() const { return aldenOn; }
    void SetAldenOn(bool Value);   // takes effect at the next enabling
    uint8_t LastResult() const { return lastResult; }
    TAldenSettings& Settings() { return settings; }
    const TAldenSettings& Settings() const { return settings; }
    TTgrService& Service() { return *service; }

    // The plot whose lines are sent, and the window its popups open in: without both, no popup
    // opens.
    TSidePlot* Plot = nullptr;
    QPointer<QWidget> PopupParent;

    std::span<uint8_t> LineSpan() { return lineBuffer; }
    uint8_t* LineBuffer() { return lineBuffer.data(); }
    int LineBufferSize() const { return int(lineBuffer.size()); }
    const SidescanRecorder::TLine& Line() const { return lineBuffer; }

    // Sends the line buffer (EPC as it is, Alden transformed and repeated); a result other than
    // 0 or 2 disables the output. Nothing while disabled.
    void SendLine();
    void SetEnabled(bool Value);

    // Why the output stopped or did not start; empty while all is well.
    QString Status() const { return status; }
    // Enabled or Status changed (the printer popup and the pane follow it).
    std::function<void(TSidescanPrinter*)> OnChange;
    // Set by an open printer popup, which shows the new state.
    std::function<void()> PopupUpdate;

    // Under the application key: "AldenOn" and the two popups' values.
    void LoadSettings(TRegistryCtrl* Reg, const QString& Key);
    void SaveSettings(TRegistryCtrl* Reg, const QString& Key) const;
    void RestorePopups(TRegistryCtrl* Reg, const QString& Key);
    // Under "Printers": "TPOpMode", "TPNegative", "TPLineRepeat". Loading also names the store
    // the service reads its own settings through.
    void LoadRecorderSettings(TRegistryCtrl* Reg);
    void SaveRecorderSettings(TRegistryCtrl* Reg) const;

    // --- popups ----------------------------------------------------------------------------
    // Classes registered by RegisterSidescanPrinterPopups (sidescan_printer_popups.h).
    template <class T>
    static void SetPopupClass(TPrinterPopup Which)
    {
        popupClasses()[Which] = OpenPopupOf<T>;
    }
    static void ClearPopupClass(TPrinterPopup Which) { popupClasses()[Which] = {}; }
    TPopupSlot& PopupSlot(TPrinterPopup Which) { return popups[Which]; }

    bool PrinterFormVisible() const { return popups[ppPrinter].Visible(); }
    void TogglePrinterForm();
    bool& PrinterFormEnable() { return popups[ppPrinter].Enable; }   // the menu item "Plotter"
    bool AldenSetupFormVisible() const { return popups[ppAldenSetup].Visible(); }
    void ToggleAldenSetupForm();
    bool& AldenSetupFormEnable() { return popups[ppAldenSetup].Enable; }

private:
    static std::array<TPopupClassOpener, PopupCount>& popupClasses();
    void showPopup(TPrinterPopup Which, bool Show);
    void sendSetupBlock();
    void setStatus(const QString& Text);
    void changed();

    std::unique_ptr<TTgrService> service;
    TAldenSettings settings;
    SidescanRecorder::TLine lineBuffer{};
    SidescanRecorder::TLine work{};
    bool enabled = false;
    bool aldenOn = false;
    uint8_t lastResult = 0;
    QString status;
    std::array<TPopupSlot, PopupCount> popups;
};
