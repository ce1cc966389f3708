// The bathy head's popups: what their edits take, what the source combos show, the read-outs'
// texts, and the popups' settings through a save and a restore.

#include "instruments/bathy/bathy_chain.h"
#include "instruments/bathy/bathy_popup_logic.h"
#include "instruments/bathy/bathy_records.h"
#include "instruments/bathy/con_bathy.h"
#include "instruments/bathy/popup_bathy_coeffs.h"
#include "instruments/bathy/popup_bathy_diag.h"
#include "instruments/bathy/popup_bathy_offset.h"
#include "instruments/bathy/popup_bathy_setup.h"
#include "support/globals_fixture.h"
#include "widgets/float_spin_edit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <cstring>

namespace BathyPopupsTest {

using namespace BathyPopups;

// Pairs a host widget with a controller and points the controller's PopupParent at it; host is
// declared first, so it is built before con and destroyed after it.
struct Opened
{
    QWidget host;
    TConBathy con;
    Opened() { con.PopupParent = &host; }
};

// The cases put each offset's limits at ±10 m, with -10 m taken. A refused edit returns false and
// leaves the stored value at 0. Accepted metres are stored as whole millimetres, so -0.0015 m
// becomes -2 and 9.9995 m becomes 10000.
TEST(BathyPopups, OffsetsTakeMetresInsideTheirRangeAsMillimetres)
{
    struct Case {
        TOffset which;
        double metres;
        bool taken;
        int mm;
    };
    const Case cases[] = {
        {ofDQZero, 12, false, 0},        {ofDQZero, 0.125, true, 125},    {ofDQZero, -10, true, -10000},
        {ofDQOffset, 10.001, false, 0},  {ofDQOffset, -0.0015, true, -2}, {ofAltOffset, 9.9995, true, 10000},
        {ofAltOffset, -10.5, false, 0},
    };
    for (const Case& c : cases) {
        TConBathy con;
        EXPECT_EQ(SetOffset(con, c.which, c.metres), c.taken) << c.metres;
        // Reads back the stored millimetres through the accessor that matches the offset under
        // test.
        const int got = c.which == ofDQZero ? con.ParamDQZero() : c.which == ofDQOffset ? con.ParamDQOffset()
                                                                                        : con.ParamAltOffset();
        EXPECT_EQ(got, c.mm) << c.metres;
    }
    // Through the popup: a typed 12 m changes nothing, 0.125 m stores 125 mm.
    Opened o;
    TfrmPopupBathyOffset popup(&o.host, &o.con);
    popup.seDQZero->setValue(12);
    EXPECT_EQ(o.con.ParamDQZero(), 0);
    popup.seDQZero->setValue(0.125);
    EXPECT_EQ(o.con.ParamDQZero(), 125);
    // Keeps the cycle count from before the edit, so the refused 500 can be checked as leaving it
    // untouched.
    const quint32 cycles = o.con.ParamDQPressN();
    popup.seDQPressN->setValue(500);   // below 1000
    EXPECT_EQ(o.con.ParamDQPressN(), cycles);
    popup.seDQPressN->setValue(20000);
    EXPECT_EQ(o.con.ParamDQPressN(), 20000u);
}

// Setting the minimum is refused at or above the maximum (10) and also for 1.5. Once the minimum
// is 9.5, a maximum of 9.5 is refused because it is not above it, and 4000.5 is refused as out of
// range.
TEST(BathyPopups, AlarmBandIgnoresMinAtOrAboveMax)
{
    TConBathy con;   // 2 .. 10
    EXPECT_FALSE(SetAlarmMin(con, 10));
    EXPECT_FALSE(SetAlarmMin(con, 1.5));
    EXPECT_TRUE(SetAlarmMin(con, 9.5));
    EXPECT_FALSE(SetAlarmMax(con, 9.5));
    EXPECT_FALSE(SetAlarmMax(con, 4000.5));
    EXPECT_TRUE(SetAlarmMax(con, 4000));
    EXPECT_DOUBLE_EQ(con.DepthAlarmMin, 9.5);
    EXPECT_DOUBLE_EQ(con.DepthAlarmMax, 4000);

    Opened o;
    TfrmPopupBathySetup popup(&o.host, &o.con);
    // In the popup, 10 equals the current maximum, so DepthAlarmMin keeps its starting 2.
    popup.seAlarmMin->setValue(10);
    EXPECT_DOUBLE_EQ(o.con.DepthAlarmMin, 2);
    popup.seAlarmMin->setValue(4);
    EXPECT_DOUBLE_EQ(o.con.DepthAlarmMin, 4);
    popup.seAlarmMax->setValue(4);
    EXPECT_DOUBLE_EQ(o.con.DepthAlarmMax, 10);
}

// ModeIndex maps a mode to a combo row. bmNull shows row 1 in both combos, bmManual row 0, and
// bmMean has no VOS row (-1) but shows row 1 for density.
TEST(BathyPopups, SourceCombosShowAutoForNullAndKeepTheMode)
{
    struct Case {
        TBathyMode mode;
        int vos, density;
    };
    for (const Case c : {Case{bmNull, 1, 1}, Case{bmManual, 0, 0}, Case{bmMean, -1, 1}, Case{bmMeasured, 1, 1}}) {
        EXPECT_EQ(ModeIndex(c.mode, false), c.vos) << int(c.mode);
        EXPECT_EQ(ModeIndex(c.mode, true), c.density) << int(c.mode);
    }
    // The combos show "Auto" for bmNull, but opening the popup writes nothing back: both modes
    // stay bmNull.
    Opened o;   // never activated: every mode bmNull
    ASSERT_EQ(o.con.LocVOSMode(), bmNull);
    TfrmPopupBathySetup popup(&o.host, &o.con);
    EXPECT_EQ(popup.cmbManVOS->currentText(), "Auto");
    EXPECT_EQ(popup.cmbManDens->currentText(), "Auto");
    EXPECT_EQ(o.con.LocVOSMode(), bmNull);
    EXPECT_EQ(o.con.DensityMode(), bmNull);
    EXPECT_FALSE(popup.grpOnFailure->isVisibleTo(&popup));
    // Qt emits activated only for user choices, so the test emits it itself after setting the
    // index. That is what the popup reacts to when it stores bmManual.
    popup.cmbManBaro->setCurrentIndex(0);
    emit popup.cmbManBaro->activated(0);
    EXPECT_EQ(o.con.BarometerMode(), bmManual);
}

// While the chain's PressureValid and CTValid flags are false, the calculated texts stay empty.
// NoEcho shows "N/A". The internal temperature 2150 is in hundredths and shows as "21.50".
TEST(BathyPopups, DiagnosticsEmptyWhileInvalidEchoNA)
{
    TBathyData d;
    d.SetDQSN(1234);
    d.SetTempCounts(4080000);
    d.SetEcho(TBathyData::NoEcho);
    d.SetIntTemp(2150);
    d.SetDensity(1.025f);
    d.SetMbar(1013);
    d.SetDQOffset(-250);
    TBathyChain chain;
    auto t = DiagTexts(d, chain);
    EXPECT_EQ(t[dgDQSN], "1234");
    EXPECT_EQ(t[dgDQ_FT], "4080000");
    EXPECT_EQ(t[dgDQ_CalcT], "");
    EXPECT_EQ(t[dgDQ_CalcP], "");
    EXPECT_EQ(t[dgCT_CalcC], "");
    EXPECT_EQ(t[dgEcho], "N/A");
    EXPECT_EQ(t[dgIntTemp], "21.50");
    EXPECT_EQ(t[dgDensity], "1.025");
    EXPECT_EQ(t[dgAtmosPress], "1013");
    EXPECT_EQ(t[dgDQOffset], "-250");

    // Once both flags are set, the calculated values show: quartz temperature and pressure with
    // five decimals, conductivity and CT temperature with two.
    chain.PressureValid = chain.CTValid = true;
    chain.DQTemperature = 10;
    chain.AbsolutePsi = 1405.0603;
    chain.Conductivity = 42.914;
    chain.Temperature = 15;
    d.SetEcho(123456);
    t = DiagTexts(d, chain);
    EXPECT_EQ(t[dgDQ_CalcT], "10.00000");
    EXPECT_EQ(t[dgDQ_CalcP], "1405.06030");
    EXPECT_EQ(t[dgCT_CalcC], "42.91");
    EXPECT_EQ(t[dgCT_CalcT], "15.00");
    EXPECT_EQ(t[dgEcho], "123456");

    Opened o;
    TfrmPopupBathyDiag popup(&o.host, &o.con);
    popup.Refresh();
    // Before any data arrives, the popup formats a zeroed record, so the echo shows "0" rather
    // than "N/A", and the pressure stays empty because the chain is invalid.
    EXPECT_EQ(popup.Text(dgEcho), "0");   // no data yet: a zero record
    EXPECT_EQ(popup.Text(dgDQ_CalcP), "");
}

// The serial is the little-endian pair 0x39, 0x30 (0x3039 = 12345). Doubles are written at their
// offsets and shown in general format with 15 significant digits, so -0.000012 becomes "-1.2e-05".
TEST(BathyPopups, CoefficientTextsInGeneralFormat)
{
    TBathyCoeffsRec rec;
    const auto put = [&rec](int At, double v) { std::memcpy(rec.Bytes.data() + At, &v, 8); };
    rec.Bytes[0] = 0x39;   // serial 12345
    rec.Bytes[1] = 0x30;
    put(TBathyCoeffsRec::Y1At, 100);
    put(TBathyCoeffsRec::U0At, 5.0000001234567891);
    put(TBathyCoeffsRec::ClockAt, 14.192093);
    put(TBathyCoeffsRec::ThAt, -0.000012);
    const QStringList dq = DQTexts(rec);
    ASSERT_EQ(dq.size(), int(DQLabels.size()));
    EXPECT_EQ(dq[0], "12345");
    EXPECT_EQ(dq[1], "100");
    EXPECT_EQ(dq[9], "5.00000012345679");
    const QStringList ct = CTTexts(rec);
    EXPECT_EQ(ct[2], "-1.2e-05");

    Opened o;
    TfrmPopupBathyCoeffsDQ popup(&o.host, &o.con);
    // The DQ popup holds all 15 texts before its first Refresh.
    EXPECT_EQ(popup.Texts().size(), 15);
    popup.Refresh(rec);
    EXPECT_EQ(popup.Texts()[9], "5.00000012345679");
}

// The popup classes are registered so ShowOffset builds real popups, and they are cleared at the
// end so later tests start without them.
TEST(BathyPopups, SettingsSurviveSaveAndRestore)
{
    TConBathy::SetPopupClass<TfrmPopupBathySetup>(TConBathy::bpSetup);
    TConBathy::SetPopupClass<TfrmPopupBathyOffset>(TConBathy::bpOffset);
    GlobalsFixture::GlobalsRig rig;
    const QString key = QStringLiteral("Apps\\Bathy\\Pane1");
    QPoint saved;
    {
        Opened o;
        o.host.show();
        o.con.DepthAlarmMin = 3.5;
        o.con.DepthAlarmEnable = true;
        o.con.PopupSlot(TConBathy::bpOffset).Posn = QPoint(40, 30);
        o.con.PopupSlot(TConBathy::bpDiag).Enable = false;
        o.con.ShowOffset(true);
        ASSERT_TRUE(o.con.IsOffsetVisible());
        o.con.SetDisplayConductivity(true);
        // The position is read back after the popup opened, because opening may move it away from
        // (40, 30).
        saved = o.con.PopupSlot(TConBathy::bpOffset).Posn;   // where the open popup settled
        o.con.SaveAppSettings(&rig.reg, key);
        // The offset popup is hidden only after the save, so the saved state records it as open.
        o.con.ShowOffset(false);
    }
    Opened o;
    o.host.show();
    // LoadAppSettings restores the values and slots but reopens no popup; that is left to
    // RestorePopups.
    o.con.LoadAppSettings(&rig.reg, key);
    EXPECT_DOUBLE_EQ(o.con.DepthAlarmMin, 3.5);
    EXPECT_TRUE(o.con.DepthAlarmEnable);
    EXPECT_TRUE(o.con.DisplayConductivity());
    EXPECT_FALSE(o.con.PopupSlot(TConBathy::bpDiag).Enable);
    EXPECT_EQ(o.con.PopupSlot(TConBathy::bpOffset).Posn, saved);
    o.con.RestorePopups(&rig.reg, key);
    EXPECT_TRUE(o.con.IsOffsetVisible());
    EXPECT_FALSE(o.con.IsSetupVisible());
    o.con.ShowOffset(false);
    TConBathy::ClearPopupClass(TConBathy::bpSetup);
    TConBathy::ClearPopupClass(TConBathy::bpOffset);
}

} // namespace BathyPopupsTest
