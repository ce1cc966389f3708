// TConHead: what follows from the head's user configuration (device kind, receiver clocks) and
// the configuration dialog that edits it.

#include "core/con_head.h"

#include "core/con_exchange.h"
#include "core/core_prompts.h"
#include "core/service_mode.h"
#include "core/user_cfg_form.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace {

// The largest divider a 16-bit field holds; ClockDivider also returns it for a frequency of 0 or
// for a quotient at or above it.
constexpr uint16_t MaxDivider = 65535;
constexpr uint32_t MaxTapsPerBlock = 512;

// One receiver clock set: the sample and filter clocks in hertz and the smallest divider allowed
// with them. deriveDeviceKind copies one set into SampleClock, FilterClock and MinDivider.
struct Clocks {
    uint32_t sample, filter;
    uint16_t minDivider;
};
constexpr Clocks Clocks40{40000000, 100000000, 18};
constexpr Clocks Clocks50{50000000, 100000000, 18};
constexpr Clocks Clocks64{64000000, 100000000, 16};
constexpr Clocks Clocks50_5{50500000, 101000000, 18};

bool in(int v, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), v) != set.end();
}

// A frequency argument in whole hertz, rounded half to even; out of range values saturate.
uint32_t wholeHertz(double v)
{
    v = std::nearbyint(v);
    // Zero, negatives and NaN all end here, since NaN compares false, so the cast below only sees
    // positive values.
    if (!(v > 0))
        return 0;
    return v >= 4294967295.0 ? 4294967295u : uint32_t(v);
}

} // namespace

// Recomputes every kind flag and the clock set from the stored version and configuration. All
// flags are reset first, so nothing from an earlier configuration survives a change of kind.
void TConHead::deriveDeviceKind()
{
    const TUserCfg cfg = UserCfg();
    const int type = GetHeadType();
    const int sub = cfg.GenericSubtype();

    IsSonar = IsTransponder = IsDigitalSonar = IsEchosounder = IsDoppler = false;
    IsDigitalPositioning = IsHub = IsGenericTransponder = false;
    HasTilt = CanInterleave = false;
    SingleFrequency = true;
    HasDaughterFpga = DaughterFpgaOk = false;

    // Head type 15 is told apart by the configuration's generic subtype, other types by the type
    // alone. Types other than 1, 10, 11 and 15 set no kind flag.
    if (type == 15) {
        IsDigitalSonar = in(sub, {1, 2, 3, 5, 6, 15, 25, 30});
        IsEchosounder = in(sub, {10, 16, 26});
        IsDoppler = in(sub, {7, 8});
        IsDigitalPositioning = sub == 12;
        IsHub = in(sub, {13, 19, 27});
        IsGenericTransponder = in(sub, {17, 18});
    } else {
        IsSonar = type == 1;
        IsTransponder = type == 10 || type == 11;
    }

    if (IsHub) {
        // A hub's configuration carries its daughter FPGA version at byte 55, which is then
        // checked against the daughter FPGA file.
        daughterFpga = TFpgaVersionInfo::decode(cfg.Bytes.data() + 55, HeadRec::FpgaVersionSize);
        HasDaughterFpga = true;
        DaughterFpgaOk = CheckDaughterFpgaFile();
    }

    if (IsSonar) {
        HasTilt = cfg.Bytes[82] != 0;
        SingleFrequency = LE::get16(cfg.Bytes.data() + 90) == 0;
        CanInterleave = cfg.Bytes[72] != 0;
    } else if (IsDigitalSonar) {
        HasTilt = LE::get16(cfg.Bytes.data() + 145) != 0;
        SingleFrequency = LE::get32(cfg.Bytes.data() + 98) == 0;
    }

    // First match wins: a subtype-16 echosounder runs on the 40 MHz clocks.
    Clocks c = Clocks50_5;
    // Subtype 15 is a digital sonar but also lands here, on 40 MHz. Anything that matches no
    // branch, the sonar and transponder types included, keeps the 50.5 MHz default.
    if ((type == 15 && in(sub, {14, 15, 16, 17})) || IsDigitalPositioning || IsHub)
        c = Clocks40;
    else if (IsDigitalSonar && sub == 1)
        c = Clocks64;
    else if (IsDigitalSonar && sub == 2)
        c = Clocks50;
    else if (IsDigitalSonar && (sub == 5 || sub == 6))
        c = Clocks40;
    else if (IsEchosounder)
        c = Clocks50_5;
    else if (IsDoppler || IsGenericTransponder)
        c = Clocks40;
    SampleClock = c.sample;
    FilterClock = c.filter;
    MinDivider = c.minDivider;
}

// Example on the 50.5 MHz clock: Freq 1000000 gives 50.5, rounded up to 51; 50500 gives exactly
// 1000; 5000000 gives 10.1, rounded to 11 and then raised to MinDivider 18.
uint16_t TConHead::ClockDivider(uint32_t Freq) const
{
    if (Freq == 0)
        return MaxDivider;
    const double q = double(SampleClock) / Freq;
    if (q >= MaxDivider)
        return MaxDivider;
    double whole = 0;
    const double frac = std::modf(q, &whole);
    // A fraction up to 0.0001 counts as exact, so floating error just above a whole quotient does
    // not add one.
    const uint32_t divider = uint32_t(whole) + (frac > 0.0001 ? 1 : 0);
    return uint16_t(std::clamp<uint32_t>(divider, MinDivider, MaxDivider));
}

// Example with 50.5 MHz sample and 101 MHz filter clocks, 1 block of 0.001 s: sqrt(1.01e11) gives
// 317805 Hz, divider 159, rate 317610 and 317 taps. With 0.01 s the first pass wants 1003 taps, so
// taps stop at 512 and the divider is redone for 51200 Hz: 987, rate 51165.
uint32_t TConHead::CalcRxFilter(uint8_t Blocks, double FiltLen, uint32_t& Taps, uint16_t& Divider) const
{
    if (Blocks == 0 || !(FiltLen > 0)) {
        Taps = 0;
        Divider = MinDivider;
        return 0;
    }
    Divider = ClockDivider(wholeHertz(std::sqrt(Blocks * double(FilterClock) / FiltLen)));
    // The rate is what the rounded-up divider really gives, never above the frequency asked;
    // integer division drops any remainder.
    uint32_t rate = SampleClock / Divider;
    const double perBlock = std::floor(std::trunc(FiltLen * rate) / Blocks);
    uint32_t taps = 0;
    if (perBlock > MaxTapsPerBlock) {
        taps = MaxTapsPerBlock;
        // With taps capped, the divider is chosen so that Blocks*512 taps span FiltLen at the new
        // rate.
        Divider = ClockDivider(wholeHertz(Blocks * double(MaxTapsPerBlock) / FiltLen));
        rate = SampleClock / Divider;
    } else {
        taps = uint32_t(perBlock);
    }
    Taps = taps * Blocks;
    return rate;
}

// --- the configuration dialog ----------------------------------------------------------------

bool TConHead::EditConfig()
{
    if (!HasUserCfg)
        return false;
    // The dialog and ProgramCfg both run nested event loops; inside a message delivery that would
    // let the exchange's walk run again.
    if (TBasicConExchange* ex = Connection(); ex && ex->Delivering()) {
        DebugOut("Configuration of %d refused inside a message delivery", int(Node()));
        return false;
    }
    // The prompt is modal, and the head can be destroyed or lose its configuration while it is
    // open, so both are checked again afterwards.
    const QPointer<TConHead> self(this);
    if (!ServiceModeOn()
        && !CorePrompts().Ask(
            QStringLiteral("This may change the behaviour of Node %1. Do you wish to continue?").arg(Node()),
            TCorePrompts::pkWarning, TCorePrompts::pbOkCancel))
        return false;
    if (!self || !HasUserCfg)
        return false;
    const QString form =
        CfgFormClassName(GetHeadType(), UserCfg().GenericSubtype(), VersionInfo().FirmwareVersion());
    // No dialog class for this type, subtype and firmware ends it here. A dialog closed with OK
    // leads to programming the edited configuration, which also reboots the head.
    if (form.isEmpty() || !EditUserCfg(form))
        return false;
    return ProgramCfg();
}

bool TConHead::EditUserCfg(const QString& FormClass)
{
    // One dialog per head: a second call while one is open is refused.
    if (cfgForm)
        return false;
    TCfgFormProvider* provider = CfgFormProvider();
    // The dialog is owned here and deleted on every return, including when the head went away
    // during ShowModal.
    const std::unique_ptr<TUserCfgForm> form(provider ? provider->CreateCfgForm(FormClass, this) : nullptr);
    if (!form) {
        DebugOut("No configuration dialog %s for %d", qPrintable(FormClass), int(Node()));
        return false;
    }
    form->Head = this;
    form->Node = Node();
    form->Cfg = UserCfg();
    form->Version = VersionInfo();
    form->FpgaVersion = FpgaVersion();
    form->HasFpgaVersion = HasFpgaVersion;
    form->FpgaFileOk = FpgaFileOk;
    form->FpgaCalibration = fpgaCalibration;
    form->DaughterFpgaVersion = daughterFpga;
    form->HasDaughterFpga = HasDaughterFpga;
    form->DaughterFpgaOk = DaughterFpgaOk;

    // cfgForm is set only while the dialog is shown, so AbortConfigForm and
    // RefreshConfigFormCalibration reach it. Once the head has been destroyed, no member is
    // touched.
    cfgForm = form.get();
    const QPointer<TConHead> self(this);
    const int result = form->ShowModal();
    if (!self)
        return false;
    cfgForm = nullptr;
    if (result != mrOk)
        return false;
    SetUserCfg(form->Cfg);
    return true;
}

void TConHead::AbortConfigForm()
{
    // Only a dialog still open (result mrNone) is aborted, so an OK or Cancel already chosen
    // stands.
    if (cfgForm && cfgForm->ModalResult() == mrNone)
        cfgForm->SetModalResult(mrAbort);
}

void TConHead::RefreshConfigFormCalibration()
{
    if (!cfgForm)
        return;
    // Only the calibration is replaced; the dialog's other fields keep the operator's edits.
    cfgForm->FpgaCalibration = fpgaCalibration;
    cfgForm->CfgToControls();
}
