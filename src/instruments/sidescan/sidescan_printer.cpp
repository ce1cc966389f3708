/*
 * Sends sidescan waterfall lines to a recorder through a TTgrService. SetEnabled opens or closes
 * the service. SendLine pushes the line buffer as one raster, or in Alden mode reshapes it with
 * AldenLine and repeats it. On enabling in Alden mode, the setup block is sent when SendSetup is
 * set. Any result other than 0 or 2 keeps the service's status text and disables the output. Alden
 * on and popup state are stored under the pane's key, and the recorder's mode, polarity and repeat
 * under "Printers".
 */
#include "instruments/sidescan/sidescan_printer.h"

#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "instruments/sidescan/tgr_service.h"

#include <algorithm>

namespace {

const QString SidescanPrinterKey = QStringLiteral("Printers");
constexpr int SidescanPrinterMaxRepeat = 3;   // the popup's range
constexpr int32_t SidescanPrinterGrayLevels = 64;
constexpr int32_t SidescanPrinterLinesPerInch = 200;

} // namespace

namespace SidescanRecorder {

TSetupBlock BuildAldenSetupBlock(const TAldenSettings& Settings, const QByteArray& Text)
{
    TSetupBlock b;
    // Every byte not set below stays 0x20, an ASCII space.
    b.fill(0x20);
    // Bytes 128 to 383 hold a 256-step ramp, reversed when Negative; i = 0 then writes 255.
    for (int i = 0; i < 256; ++i)
        b[size_t(128 + i)] = uint8_t(Settings.Negative ? 255 - i : i);
    // At most 96 text bytes go in from offset 384; longer text is cut.
    std::copy_n(Text.constData(), std::min<qsizetype>(Text.size(), 96), b.begin() + 384);
    b[489] = Settings.SetupByte;
    b[490] = 0xFF;
    b[491] = 0xFF;
    b[492] = 0x0F;
    b[493] = 0x06;
    // 494..497 stay blank.
    b[498] = 0x00;
    b[499] = 0xFF;
    b[500] = b[501] = b[502] = 0x00;
    b[503] = 0xFF;
    b[504] = b[505] = 0x00;
    // The line width is stored little-endian in bytes 506 and 507.
    LE::put16(b.data() + 506, uint16_t(LineBytes));   // the line width
    b[508] = b[509] = 0x00;
    b[510] = 0xFF;
    b[511] = 0x01;
    return b;
}

int AldenLine(const TAldenSettings& Settings, const TLine& Line, TLine& Work)
{
    constexpr int half = LineBytes / 2;
    // Mode 1 stretches the first half of the line and mode 2 the second, writing each source byte
    // twice; for example, j = 5 reads from + 2. Without Negative, every byte is inverted as 255 -
    // b.
    const bool stretch = Settings.OpMode == 1 || Settings.OpMode == 2;
    const int from = Settings.OpMode == 2 ? half : 0;
    for (int j = 0; j < LineBytes; ++j) {
        const uint8_t b = Line[size_t(stretch ? from + j / 2 : j)];
        Work[size_t(j)] = Settings.Negative ? b : uint8_t(255 - b);
    }
    // Stretched with LineRepeat 2, the line is sent 4 + 1 = 5 times. Stretched with LineRepeat 0,
    // it is sent 2 times. Unstretched with LineRepeat 2, it is sent 3 times.
    const int repeat = stretch ? (Settings.LineRepeat ? 2 * Settings.LineRepeat : 1) : Settings.LineRepeat;
    return repeat + 1;
}

} // namespace SidescanRecorder

std::array<TPopupClassOpener, TSidescanPrinter::PopupCount>& TSidescanPrinter::popupClasses()
{
    // The table is one function-local static, shared by every printer instance.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

TSidescanPrinter::TSidescanPrinter(QObject* Owner) : QObject(Owner), service(std::make_unique<TTgrService>())
{
    settings.OpMode = 0;
    popups[ppPrinter].SetName(QStringLiteral("Printer"));
    popups[ppAldenSetup].SetName(QStringLiteral("AldenSetup"));
    for (int k = 0; k < PopupCount; ++k) {
        popups[size_t(k)].Bind(popupClasses()[size_t(k)], this);
        popups[size_t(k)].SetParent(&PopupParent);
    }
}

TSidescanPrinter::~TSidescanPrinter()
{
    for (TPopupSlot& p : popups)
        p.Free();
    OnChange = nullptr;
    PopupUpdate = nullptr;
    // The callbacks are cleared first, so the changed() inside SetEnabled calls nothing.
    SetEnabled(false);
}

void TSidescanPrinter::SetAldenOn(bool Value)
{
    aldenOn = Value;
}

void TSidescanPrinter::setStatus(const QString& Text)
{
    status = Text;
}

void TSidescanPrinter::changed()
{
    if (PopupUpdate)
        PopupUpdate();
    if (OnChange)
        OnChange(this);
}

void TSidescanPrinter::SetEnabled(bool Value)
{
    if (Value == enabled)
        return;
    if (!Value) {
        enabled = false;
        service->Close();
        changed();
        return;
    }
    // Only a result of 0 from Initialize counts as enabled.
    enabled = service->Initialize(0, 0) == 0;
    setStatus(service->Status());
    if (aldenOn) {
        if (enabled)
            settings.SendSetup = true;
        sendSetupBlock();
    } else if (enabled) {
        int32_t scratch = 0;
        // The values written back through scratch are ignored.
        service->SetGrayLevels(SidescanPrinterGrayLevels, &scratch);
        service->SetLinesPerInch(SidescanPrinterLinesPerInch, &scratch);
    }
    changed();
}

void TSidescanPrinter::sendSetupBlock()
{
    if (!settings.SendSetup)
        return;
    const auto block = SidescanRecorder::BuildAldenSetupBlock(settings);
    lastResult = service->SendRaster(block.data(), SidescanRecorder::SetupBytes, 1);
    // A refusal closes the service only while enabled, and keeps the service's status, or a result
    // text if it is empty.
    if (lastResult != 0 && enabled) {
        setStatus(service->Status().isEmpty() ? QStringLiteral("Recorder setup refused (result %1)").arg(lastResult)
                                              : service->Status());
        enabled = false;
        service->Close();
    }
}

void TSidescanPrinter::SendLine()
{
    if (!enabled)
        return;
    if (!aldenOn) {
        lastResult = service->SendRaster(lineBuffer.data(), SidescanRecorder::LineBytes, 1);
    } else {
        const int times = SidescanRecorder::AldenLine(settings, lineBuffer, work);
        for (int k = 0; k < times; ++k) {
            lastResult = service->SendRaster(work.data(), SidescanRecorder::LineBytes, 1);
            // Results 0 and 2 let the repeats go on; any other result stops them and disables the
            // output below.
            if (lastResult != 0 && lastResult != 2)
                break;   // no more lines to a recorder that refused one
        }
    }
    if (lastResult != 0 && lastResult != 2) {
        setStatus(service->Status());
        SetEnabled(false);
    }
}

void TSidescanPrinter::LoadSettings(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg)
        return;
    aldenOn = Reg->ReadBool(Key, QStringLiteral("AldenOn"), false);
    for (TPopupSlot& p : popups)
        p.Load(*Reg, Key);
}

void TSidescanPrinter::SaveSettings(TRegistryCtrl* Reg, const QString& Key) const
{
    if (!Reg)
        return;
    Reg->WriteBool(Key, QStringLiteral("AldenOn"), aldenOn);
    for (const TPopupSlot& p : popups)
        p.Save(*Reg, Key);
}

void TSidescanPrinter::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    if (!Reg || !Plot)
        return;
    for (TPopupSlot& p : popups)
        p.Restore(*Reg, Key, PopupParent);
}

void TSidescanPrinter::LoadRecorderSettings(TRegistryCtrl* Reg)
{
    service->SetSettings(Reg);
    if (!Reg)
        return;
    const int mode = Reg->ReadInteger(SidescanPrinterKey, QStringLiteral("TPOpMode"), 0);
    // A stored mode outside 0 to 2 keeps the current OpMode.
    if (mode >= 0 && mode <= 2)
        settings.OpMode = uint8_t(mode);
    settings.Negative = Reg->ReadBool(SidescanPrinterKey, QStringLiteral("TPNegative"), false);
    // Each repeat is another whole line per scroll: a damaged value keeps to what the popup offers.
    const int repeat = Reg->ReadInteger(SidescanPrinterKey, QStringLiteral("TPLineRepeat"), 0);
    settings.LineRepeat = uint16_t(std::clamp(repeat, 0, SidescanPrinterMaxRepeat));
    // Loading always re-arms the setup block for the next enable.
    settings.SendSetup = true;
    settings.SetupByte = 0;
}

void TSidescanPrinter::SaveRecorderSettings(TRegistryCtrl* Reg) const
{
    if (!Reg)
        return;
    Reg->WriteInteger(SidescanPrinterKey, QStringLiteral("TPOpMode"), settings.OpMode);
    Reg->WriteBool(SidescanPrinterKey, QStringLiteral("TPNegative"), settings.Negative);
    Reg->WriteInteger(SidescanPrinterKey, QStringLiteral("TPLineRepeat"), settings.LineRepeat);
}

void TSidescanPrinter::showPopup(TPrinterPopup Which, bool Show)
{
    // Without a plot a popup can still be hidden but not shown.
    if (Show && !Plot)
        return;
    popups[Which].Show(Show);
}

void TSidescanPrinter::TogglePrinterForm()
{
    showPopup(ppPrinter, !PrinterFormVisible());
}

void TSidescanPrinter::ToggleAldenSetupForm()
{
    showPopup(ppAldenSetup, !AldenSetupFormVisible());
}
