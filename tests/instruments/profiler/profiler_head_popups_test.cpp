/*
 * Tests the head popups of the profiler controller (Setup, Config, Agc and Roll Correction),
 * opened through the controller into a shown parent window. PopupRig builds the Rig of
 * profiler_fixture.h, registers the popup factories, shows a window and makes a TConProfiler whose
 * PopupParent is that window, active unless a test needs to write settings first. Each test drives
 * a popup's widgets and checks the controller's values, then changes the controller and checks the
 * widgets follow. Closed popups are deleted through deferred deletes, so a test flushes them
 * before reopening a popup.
 */
#include "profiler_fixture.h"

#include "instruments/profiler/popup_profiler_agc.h"
#include "instruments/profiler/popup_profiler_config.h"
#include "instruments/profiler/popup_profiler_roll_correct.h"
#include "instruments/profiler/popup_profiler_setup.h"
#include "instruments/profiler/profiler_head_popups.h"
#include "sensors/con_globals.h"
#include "widgets/aled.h"
#include "widgets/float_spin_edit.h"
#include "widgets/head_controls.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>

using namespace ProfilerFixture;

namespace {

// A pair on the rig with its popups registered, opening in a shown window.
struct PopupRig
{
    // Declared first, the rig outlives both the window and the controller.
    Rig r;
    QWidget window;
    std::unique_ptr<TConProfiler> p;

    explicit PopupRig(bool activate = true)
    {
        // Registered before the controller is made, so each ShowPopup below has a form to create.
        RegisterProfilerHeadPopups();
        window.resize(500, 400);
        window.show();
        // make() reads the application settings but leaves the controller inactive.
        p = r.make();
        p->PopupParent = &window;
        // With activate false a test can write head-key values first, so that activation reads
        // them.
        if (activate)
            p->SetActive(true);
    }
    ~PopupRig() { p.reset(); }   // the popups go with their controller, before the window

    // Shows the popup and returns its slot's form, cast without a check; a null form stays null,
    // which the tests assert on.
    template <class T>
    T* open(TConProfiler::TProfilerPopup Which)
    {
        p->ShowPopup(Which, true);
        return static_cast<T*>(p->PopupSlot(Which).Form());
    }
};

} // namespace

TEST(ProfilerPopups, EachHeadPopupOpensFromItsControllerAndPersists)
{
    // Left inactive so the stored popup settings below are in place before the load and the
    // activation.
    PopupRig t(false);
    TConProfiler& p = *t.p;
    // The application-setting names below begin with this object name, "Prim".
    p.setObjectName(QStringLiteral("Prim"));
    p.Tag = 1;
    t.r.reg.WritePoint(AppKey, QStringLiteral("PrimProfilerConfigFormPosn"), QPoint(40, 50));
    t.r.reg.WriteBool(AppKey, QStringLiteral("PrimProfilerAgcFormEnable"), false);
    t.r.reg.WriteBool(AppKey, QStringLiteral("PrimProfilerConfigFormVisible"), true);
    p.LoadAppSettings(&t.r.reg, AppKey);
    p.SetActive(true);

    // Without a window nothing opens.
    p.PopupParent = nullptr;
    p.ShowSetupForm(true);
    EXPECT_FALSE(p.SetupFormVisible());
    p.PopupParent = &t.window;

    // RestorePopups reopens only what was stored visible, here Config at its stored position, and
    // leaves Setup closed.
    p.RestorePopups(&t.r.reg, AppKey);
    ASSERT_TRUE(p.ConfigFormVisible());
    EXPECT_EQ(p.PopupSlot(TConProfiler::ppConfig).Form()->pos(), QPoint(40, 50));
    EXPECT_FALSE(p.SetupFormVisible());

    const struct
    {
        TConProfiler::TProfilerPopup which;
        const char* cls;
        const char* caption;
    } kinds[] = {{TConProfiler::ppSetup, "TfrmPopupProfilerSetup", "Setup"},
                 {TConProfiler::ppConfig, "TfrmPopupProfilerConfig", "Profiler Config"},
                 {TConProfiler::ppAgc, "TfrmPopupProfilerAgc", "Agc"},
                 {TConProfiler::ppRollCor, "TfrmPopupProfilerRollCorrect", "Roll Correction"}};
    // Each popup opens with its own class and caption, parented to the rig's window.
    for (const auto& k : kinds) {
        p.ShowPopup(k.which, true);
        ASSERT_TRUE(p.PopupVisible(k.which)) << k.cls;
        TfrmPopup* f = p.PopupSlot(k.which).Form();
        EXPECT_STREQ(f->metaObject()->className(), k.cls);
        EXPECT_EQ(f->windowTitle(), QString::fromLatin1(k.caption));
        EXPECT_EQ(f->parentWidget(), &t.window);
    }
    p.SetAgcFormPosn(QPoint(70, 80));
    EXPECT_EQ(p.PopupSlot(TConProfiler::ppAgc).Form()->pos(), QPoint(70, 80)) << "an open popup moves";
    // The toggle closes the Roll Correction popup opened by the loop.
    p.ToggleRollCorForm();
    EXPECT_FALSE(p.RollCorFormVisible());

    p.SaveAppSettings(&t.r.reg, AppKey);
    // Each default given to ReadBool is the opposite of the expected value, so every check proves
    // a value written by the save: the Agc enable is the false loaded at the start, and the Setup
    // enable keeps its default true.
    EXPECT_TRUE(t.r.reg.ReadBool(AppKey, QStringLiteral("PrimProfilerSetupFormVisible"), false));
    EXPECT_TRUE(t.r.reg.ReadBool(AppKey, QStringLiteral("PrimProfilerAgcFormVisible"), false));
    EXPECT_FALSE(t.r.reg.ReadBool(AppKey, QStringLiteral("PrimProfilerRollCorFormVisible"), true));
    EXPECT_FALSE(t.r.reg.ReadBool(AppKey, QStringLiteral("PrimProfilerAgcFormEnable"), true));
    EXPECT_TRUE(t.r.reg.ReadBool(AppKey, QStringLiteral("PrimProfilerSetupFormEnable"), false));
    EXPECT_EQ(t.r.reg.ReadPoint(AppKey, QStringLiteral("PrimProfilerAgcFormPosn"), QPoint()), QPoint(70, 80));

    // A caption the application stores names the popup.
    p.ShowSetupForm(false);
    // The closed Setup form must really be gone, or the next ShowSetupForm would not build a form
    // carrying the new caption.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    p.SetPopupCaption(TConProfiler::ppSetup, QStringLiteral("Setup Secondary"));
    p.ShowSetupForm(true);
    ASSERT_TRUE(p.SetupFormVisible());
    EXPECT_EQ(p.PopupSlot(TConProfiler::ppSetup).Form()->windowTitle(), QStringLiteral("Setup Secondary"));
}

TEST(ProfilerPopups, SetupEditsModesThresholdLockoutAndShowsBalance)
{
    PopupRig t(false);
    // Balance and minimum lockout are written before activation reads the head key.
    t.r.reg.WriteInteger(MasterKey, QStringLiteral("Balance"), -20);
    t.r.reg.WriteInteger(MasterKey, QStringLiteral("MinLockout_mm"), 50);
    t.p->SetActive(true);
    TConProfiler& p = *t.p;
    auto* f = t.open<TfrmPopupProfilerSetup>(TConProfiler::ppSetup);
    ASSERT_TRUE(f);
    // The stored -20 shows as "-20%" on a slider that cannot be moved.
    EXPECT_EQ(f->panBalance->text(), QStringLiteral("-20%"));
    EXPECT_EQ(f->scrlBalance->value(), -20);
    EXPECT_FALSE(f->scrlBalance->isEnabled());
    // The minimum lockout of 50 mm becomes the edit's minimum of 0.05 m, stepped in 0.01 m.
    EXPECT_DOUBLE_EQ(f->seLockout->minimum(), 0.05);
    EXPECT_DOUBLE_EQ(f->seLockout->singleStep(), 0.01);
    EXPECT_EQ(f->cbScanMode->currentIndex(), TConProfiler::psmRight) << "the default block scans right";
    EXPECT_EQ(f->cbDetectMode->currentIndex(), TConProfiler::dmFirst);

    // Each list index maps straight onto the controller's enum: index 2 is ping sync, alternate
    // scan and maximum detection.
    f->cbSyncMode->setCurrentIndex(2);
    EXPECT_EQ(p.GetSyncMode(), TConProfiler::smPingSync);
    f->cbScanMode->setCurrentIndex(2);
    EXPECT_EQ(p.GetScanMode(), TConProfiler::psmAlt);
    f->cbDetectMode->setCurrentIndex(2);
    EXPECT_EQ(p.GetDetectMode(), TConProfiler::dmMax);
    f->cbUnits->setCurrentIndex(1);
    EXPECT_EQ(p.Units(), 1);
    f->seThreshold->setValue(40);
    EXPECT_EQ(p.GetADCThreshold(0), 40);
    // The edit is in metres and the controller in millimetres: 1.25 m reads back as 1250.
    f->seLockout->setValue(1.25);
    EXPECT_EQ(p.GetLockout(0), 1250);
    f->chkMirror->click();
    EXPECT_TRUE(p.PrfHeadControlWord().test(p_Mirror));
    f->chkSlaveEn->click();
    EXPECT_FALSE(p.GetSlaveEnable());

    // The lists follow the heads' words, whoever changes them.
    p.SetScanMode(TConProfiler::psmLeft);
    p.SetDetectMode(TConProfiler::dmNormal);
    EXPECT_EQ(f->cbScanMode->currentIndex(), TConProfiler::psmLeft);
    EXPECT_EQ(f->cbDetectMode->currentIndex(), TConProfiler::dmNormal);
    p.Lockout()->SetValue(2000);
    EXPECT_DOUBLE_EQ(f->seLockout->value(), 2.0);
    // The hidden channel switch brings the other channel's lockout.
    p.SetFrequency(true);
    EXPECT_DOUBLE_EQ(f->seLockout->value(), 0.05) << "channel 1's lockout of 0 at the edit's minimum";
}

TEST(ProfilerPopups, HeadPopupsFollowWhetherThisConsoleIsMaster)
{
    // A global setting; it is switched back at the end so later tests start outside service mode.
    TConGlobals::Current().SetServiceMode(true);
    PopupRig t;
    auto* setup = t.open<TfrmPopupProfilerSetup>(TConProfiler::ppSetup);
    auto* agc = t.open<TfrmPopupProfilerAgc>(TConProfiler::ppAgc);
    ASSERT_TRUE(setup && agc);
    EXPECT_TRUE(setup->cbSyncMode->isEnabled());
    // The ignore-sensor box is shown only to the master in service mode.
    EXPECT_TRUE(setup->chkIgnoreSensor->isVisibleTo(setup)) << "master in service mode";
    EXPECT_TRUE(agc->chkAGC->isEnabled());

    // Another console takes the heads over: only the enables, threshold and the hidden
    // channel switch stay editable.
    auto other = t.r.make(QStringLiteral("other"));
    t.r.reg.WriteInteger(MasterKey, QStringLiteral("Priority"), 200);
    other->SetActive(true);
    ASSERT_FALSE(t.p->CanSend());
    for (QWidget* w : std::initializer_list<QWidget*>{setup->cbSyncMode, setup->cbScanMode, setup->cbDetectMode,
                                                       setup->cbUnits, setup->seLockout, setup->chkInvert,
                                                       setup->chkMirror, agc->chkAGC})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    for (QWidget* w : std::initializer_list<QWidget*>{setup->chkMasterEn, setup->chkSlaveEn, setup->seThreshold,
                                                       setup->chkFrequency})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(setup->chkIgnoreSensor->isVisibleTo(setup));

    // With the other controller gone, p can send again and its controls are enabled once more.
    other.reset();
    ASSERT_TRUE(t.p->CanSend());
    EXPECT_TRUE(setup->cbSyncMode->isEnabled());
    TConGlobals::Current().SetServiceMode(false);
}

TEST(ProfilerPopups, AgcEditsTheActiveChannel)
{
    PopupRig t;
    TConProfiler& p = *t.p;
    auto* f = t.open<TfrmPopupProfilerAgc>(TConProfiler::ppAgc);
    ASSERT_TRUE(f);
    // A set-point of 50 % goes into the block as 50 x 210 / 100 = 105.
    f->seSetpoint->setValue(50);
    EXPECT_EQ(p.GetAgcSetpointPct(0), 50);
    EXPECT_EQ(p.Params().ChanByte57(0), 105);
    f->seFilterGain->setValue(9);
    EXPECT_EQ(p.GetAgcFilterGain(0), 9);
    f->chkAGC->click();
    EXPECT_TRUE(p.PrfHeadControlWord().test(p_AGC));

    // Channel 1 is given its own set-point before the switch, so the edit must show channel 1's
    // value and not channel 0's.
    p.SetChanAgcSetpoint(1, 80);
    p.SetFrequency(true);
    EXPECT_EQ(f->seSetpoint->value(), 80) << "channel 1's values once it is active";
    EXPECT_EQ(f->seFilterGain->value(), 1);
    // Once channel 1 is active, later changes to it reach the edit at once.
    p.SetChanAgcSetpoint(1, 20);
    EXPECT_EQ(f->seSetpoint->value(), 20);
}

TEST(ProfilerPopups, ConfigSavesCaptionsStepsPulseAndTheNumberedRanges)
{
    PopupRig t;
    TConProfiler& p = *t.p;
    auto* f = t.open<TfrmPopupProfilerConfig>(TConProfiler::ppConfig);
    ASSERT_TRUE(f);
    // Row 1 of the resolution grid and the max-bins edit are hidden, and the range table starts
    // with the three entries of the stored "RangesDM".
    EXPECT_TRUE(f->grRes->isRowHidden(1));
    EXPECT_FALSE(f->seMaxBins->isVisibleTo(f));
    EXPECT_EQ(f->tsRanges->rowCount(), 3);

    f->edFreqStr0->setText(QStringLiteral("300k"));
    f->grRes->item(0, 1)->setText(QStringLiteral("12"));
    // A cell that is no number leaves its step as it was, so step 2 stays 8.
    f->grRes->item(0, 2)->setText(QStringLiteral("x"));   // keeps its word
    f->grTxPulse->item(0, 0)->setText(QStringLiteral("25"));
    // Of the four rows, the zero and the empty entry are dropped on save, leaving "50,100".
    f->tsRanges->setRowCount(4);
    const char* cells[] = {"50", "0", "", "100"};
    for (int r = 0; r < 4; ++r)
        f->tsRanges->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(cells[r])));
    // Saving writes the head key and restarts the controller and its slave on the new range list.
    f->btnSave->click();

    EXPECT_EQ(t.r.reg.ReadString(MasterKey, QStringLiteral("RangesDM"), QString()), QStringLiteral("50,100"));
    EXPECT_TRUE(p.Active()) << "active again, on the new list";
    EXPECT_TRUE(p.Slave()->Active()) << "and so is the slave";
    EXPECT_EQ(p.RangeCount(), 2);
    EXPECT_EQ(p.Steps[1], 12);
    EXPECT_EQ(p.Steps[2], 8);
    EXPECT_EQ(p.TxPulse[0], 25);
    // Only the step edited above changes in the stored list: "32,16,8,4" becomes "32,12,8,4".
    EXPECT_EQ(t.r.reg.ReadString(MasterKey, QStringLiteral("Steps"), QString()), QStringLiteral("32,12,8,4"));
    EXPECT_EQ(p.GetFrequencyStr(0), QStringLiteral("300k"));
}

TEST(ProfilerPopups, RollCorrectionReadsFreshAttitudeAndGreysWhenItStops)
{
    TConGlobals globals;   // our own global values, with the roll offset we choose
    globals.SetRollOffset(1.5);
    PopupRig t;
    TConProfiler& p = *t.p;
    auto* f = t.open<TfrmPopupProfilerRollCorrect>(TConProfiler::ppRollCor);
    ASSERT_TRUE(f);
    // Until correction is on and attitude arrives, the read-outs show "N/A".
    EXPECT_EQ(f->panRoll->text(), QStringLiteral("N/A"));
    f->chkRollCorrect->click();
    EXPECT_TRUE(p.RollCorrect());

    TAttData att;
    // Roll 2500 thousandths is 2.5 degrees; with the 1.5 offset it reads 4.0, while pitch -1240
    // reads -1.2, each with a degree sign.
    att.Roll1000 = 2500;
    att.Pitch1000 = -1240;
    globals.SetAttitude(att);
    EXPECT_TRUE(f->ledAttitudeStatus->Value());
    EXPECT_EQ(f->panRoll->text(), QStringLiteral("4.0") + QChar(0xB0));
    EXPECT_EQ(f->panPitch->text(), QStringLiteral("-1.2") + QChar(0xB0));
    const QColor normal = f->panRoll->palette().color(QPalette::WindowText);

    // Three ticks hold the read-outs; the fourth without fresh attitude greys them.
    for (int i = 0; i < 3; ++i)
        t.r.timers.Tick();
    EXPECT_TRUE(f->ledAttitudeStatus->Value());
    EXPECT_EQ(f->panRoll->palette().color(QPalette::WindowText), normal);
    // The fourth tick with no fresh attitude turns the LED off and greys the read-outs, keeping
    // the last text.
    t.r.timers.Tick();
    EXPECT_FALSE(f->ledAttitudeStatus->Value());
    EXPECT_EQ(f->panRoll->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(f->panRoll->text(), QStringLiteral("4.0") + QChar(0xB0)) << "the last value stays";

    // Switched off: no values, LED off.
    globals.SetAttitude(att);
    f->chkRollCorrect->click();
    EXPECT_FALSE(p.RollCorrect());
    EXPECT_EQ(f->panRoll->text(), QStringLiteral("N/A"));
    EXPECT_EQ(f->panPitch->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(f->ledAttitudeStatus->Value());
    t.r.timers.Tick();
    EXPECT_EQ(f->panPitch->palette().color(QPalette::WindowText), QColor(128, 128, 128)) << "grey while off";
    // The popup is closed before the rig and the local globals go.
    p.ShowRollCorForm(false);
}
