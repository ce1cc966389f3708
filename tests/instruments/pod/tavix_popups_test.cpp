// The pod's popups: the diagnostics texts, and both popups opened, refreshed and restored
// through their controller.

#include "tavix_fixture.h"

#include "instruments/pod/popup_tavix_diag.h"
#include "instruments/pod/popup_tavix_setup.h"
#include "instruments/pod/tavix_diag_logic.h"
#include "instruments/pod/tavix_pod_popups.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace TavixPopupsTest {

using namespace TavixFixture;

// Builds one diagnostics input with raw counts at the unsigned 16-bit edges (0, 32768, 65535) and
// one volts value of -0.0004, which prints as "-0.000" at three decimals, so each case below only
// has to vary the pressure.
TavixDiag::TInput diagInput()
{
    TavixDiag::TInput in;
    in.Data.Adc0 = 0xFFFF;
    in.Data.Adc1 = 1500;
    in.Data.Adc2 = 0;
    in.Data.Adc3 = 32768;
    in.Data.V55Adc = {255, 0, 128, 7};
    in.AdcVolts = {65.535, 1.5, 0.27149, -0.0004};
    in.V55 = {255, 0.5, 54.0, 15.0};
    in.Psi = 14.7;
    return in;
}

// In counts mode the expected texts are plain unsigned integers, and V55 shows the raw V55Adc
// bytes; in volts mode both the ADC volts and the V55 doubles get three decimals. Psi is rounded
// to a whole number in both modes: 14.7 gives "15" and -1234.56 gives "-1235".
TEST(TavixPopups, DiagShowsCountsOrVoltsAndPsi)
{
    struct Case {
        const char* name;
        bool inVolts;
        double psi;
        std::array<const char*, 4> adc, v55;
        const char* psiText;
    };
    const Case cases[] = {
        {"counts, unsigned", false, 14.7, {"65535", "1500", "0", "32768"}, {"255", "0", "128", "7"}, "15"},
        {"volts", true, 14.7, {"65.535", "1.500", "0.271", "-0.000"}, {"255.000", "0.500", "54.000", "15.000"}, "15"},
        {"negative psi", true, -1234.56, {"65.535", "1.500", "0.271", "-0.000"}, {"255.000", "0.500", "54.000", "15.000"},
         "-1235"},
    };
    for (const Case& c : cases) {
        // One loop checks every case, so the trace names the case that failed.
        SCOPED_TRACE(c.name);
        TavixDiag::TInput in = diagInput();
        in.Psi = c.psi;
        const TavixDiag::TTexts t = TavixDiag::ShowValues(in, c.inVolts);
        for (size_t i = 0; i < 4; ++i) {
            // The index streamed after the check tells which of the four channels differs.
            EXPECT_EQ(t.Adc[i], QLatin1String(c.adc[i])) << i;
            EXPECT_EQ(t.V55[i], QLatin1String(c.v55[i])) << i;
        }
        EXPECT_EQ(t.Psi, QLatin1String(c.psiText));
    }
}

// Only pod1 is given the shown host as PopupParent, and pod2 keeps none; the restart test depends
// on that difference.
struct Shown : Rig
{
    QWidget host;
    Shown()
    {
        RegisterTavixPodPopups();
        host.resize(400, 300);
        host.show();
        bringUp();
        pod1->PopupParent = &host;
        EXPECT_TRUE(startPods());
    }
    // The pods are reset here so that they go before host. Without this, host, a member of this
    // derived struct, would be destroyed before the base Rig's pods, while their popups could
    // still hang under it.
    ~Shown()
    {
        pod1.reset();
        pod2.reset();
    }
};

TEST(TavixPopups, DiagFollowsEachDataMessageWhileOpen)
{
    Shown rig;
    rig.pod1->ShowDiagForm(true);
    ASSERT_TRUE(rig.pod1->DiagFormVisible());
    // The diagnostics form is reached through the controller's tpDiag slot. qobject_cast yields
    // null for any other form type, and the next assertion catches that.
    auto* diag = qobject_cast<TfrmPopupTavixDiag*>(rig.pod1->PopupSlot(TConTavix::tpDiag).Form());
    ASSERT_NE(diag, nullptr);
    EXPECT_EQ(diag->windowTitle(), QStringLiteral("Tavix Diagnostics"));
    EXPECT_FALSE(diag->chkInVolts->isChecked());

    // The default state: 14.7 psi (647 counts), 20 degC (700), channels 2 and 3 at 1000 and 2000.
    rig.fromPod(mtTavixData, RecordBytes().u16(4, 647).u16(6, 700).u16(8, 1000).u16(10, 2000).u8(12, 100).u8(13, 235).b);
    // The record carries the four 16-bit channels at offsets 4, 6, 8 and 10 and the V55 bytes at
    // 12 and 13. This check reads 647 from offset 4, the next reads 2000 from offset 10, and
    // pnlV55[1] reads 235 from byte 13.
    EXPECT_EQ(diag->pnlAdc[0]->text(), QStringLiteral("647"));
    EXPECT_EQ(diag->pnlAdc[3]->text(), QStringLiteral("2000"));
    EXPECT_EQ(diag->pnlV55[1]->text(), QStringLiteral("235"));
    EXPECT_EQ(diag->pnlPsi->text(), QStringLiteral("15"));

    // In volts from the next message on; channel 2 is the smoothed count.
    diag->chkInVolts->setChecked(true);
    // Ticking the box does not redraw the panels; the count stays on screen until the next data
    // message arrives.
    EXPECT_EQ(diag->pnlAdc[0]->text(), QStringLiteral("647"));
    rig.fromPod(mtTavixData, RecordBytes().u16(4, 1500).u16(8, 1000).u8(13, 235).b);
    EXPECT_EQ(diag->pnlAdc[0]->text(), QStringLiteral("1.500"));
    // Channel 2 is compared with the pod's own AdcVolts(2) printed with three decimals, not with a
    // fixed number.
    EXPECT_EQ(diag->pnlAdc[2]->text(), QString::asprintf("%.3f", rig.pod1->AdcVolts(2)));
    EXPECT_EQ(diag->pnlV55[1]->text(), QStringLiteral("24.000"));
    // A pressure count of 1500 shows "100" psi, where 647 counts showed "15".
    EXPECT_EQ(diag->pnlPsi->text(), QStringLiteral("100"));

    // Toggling a form that is open closes it.
    rig.pod1->ToggleDiagForm();
    EXPECT_FALSE(rig.pod1->DiagFormVisible());
    // Messages go on without it.
    rig.fromPod(mtTavixData, RecordBytes().b);
}

TEST(TavixPopups, PopupsOpenOnlyInTheirHostAndComeBackAfterARestart)
{
    Shown rig;
    // No host: nothing opens.
    rig.pod2->ShowSetupForm(true);
    EXPECT_FALSE(rig.pod2->SetupFormVisible());

    rig.pod1->ShowSetupForm(true);
    ASSERT_TRUE(rig.pod1->SetupFormVisible());
    auto* setup = qobject_cast<TfrmPopupTavixSetup*>(rig.pod1->PopupSlot(TConTavix::tpSetup).Form());
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Setup"));
    EXPECT_TRUE(setup->Ready);
    rig.pod1->ShowDiagForm(true);
    // The visibility flags are stored under names prefixed with the controller's name, here
    // "TavixClient1".
    rig.pod1->SavePopupSettings(&rig.reg, AppKey);
    EXPECT_TRUE(rig.reg.ReadBool(AppKey, QStringLiteral("TavixClient1SetupFormVisible"), false));
    EXPECT_TRUE(rig.reg.ReadBool(AppKey, QStringLiteral("TavixClient1DiagFormVisible"), false));
    // Closing the form after saving leaves both stored flags true, so the restore below works from
    // the hive and not from the live forms.
    rig.pod1->ShowSetupForm(false);
    EXPECT_FALSE(rig.pod1->SetupFormVisible());

    // A new controller with pod1's key and name, as after a restart, gets the same host before it
    // restores.
    auto again = rig.make(Pod1Key, QStringLiteral("TavixClient1"), 1);
    again->PopupParent = &rig.host;
    again->LoadPopupSettings(&rig.reg, AppKey);
    again->RestorePopups(&rig.reg, AppKey);
    EXPECT_TRUE(again->SetupFormVisible());
    EXPECT_TRUE(again->DiagFormVisible());
    // The other pod's names are its own.
    auto other = rig.make(Pod2Key, QStringLiteral("TavixClient2"), 2);
    other->PopupParent = &rig.host;
    // Nothing was ever saved under "TavixClient2", so this restore leaves both forms closed.
    other->RestorePopups(&rig.reg, AppKey);
    EXPECT_FALSE(other->SetupFormVisible());
    EXPECT_FALSE(other->DiagFormVisible());
}

} // namespace TavixPopupsTest
