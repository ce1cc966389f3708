// The head and display popups: each opens through its owner, shows what its owner holds, edits
// it (values outside a box's range never reach the owner) and leaves it alone when only opened.

#include "core/timer_list.h"
#include "sensors/con_globals.h"
#include "sonar/aco_zoom_dock_form.h"
#include "sonar/con_sidescan.h"
#include "sonar/popup_ppi_display.h"
#include "sonar/popup_sidescan.h"
#include "sonar/popup_sonar_aco_zoom.h"
#include "sonar/popup_sonar_aco_zoom_display.h"
#include "sonar/popup_sonar_compass.h"
#include "sonar/popup_sonar_config.h"
#include "sonar/popup_sonar_cursor.h"
#include "sonar/popup_sonar_display.h"
#include "sonar/popup_sonar_frequency.h"
#include "sonar/popup_sonar_markers.h"
#include "sonar/popup_sonar_overlay.h"
#include "sonar/popup_sonar_position.h"
#include "sonar/popup_sonar_sbp_setup.h"
#include "sonar/popup_sonar_setup.h"
#include "sonar/popup_sonar_ship.h"
#include "sonar/popup_sonar_zoom.h"
#include "sonar/son_plot_widget.h"
#include "sonar/son_zoom.h"
#include "sonar/sonar_head_popups.h"
#include "sonar/sonar_plot_popups.h"
#include "sonar_head_fixture.h"
#include "support/pump.h"
#include "widgets/aled.h"
#include "widgets/float_spin_edit.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMetaProperty>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace SonarHeadFixture;

// Typed into a spin box as a person would, then entered. A key that would take the box out of
// its range is refused: "45" in a box of 0..30 leaves "4".
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    // Selecting all first makes the typed keys replace the box's current text instead of adding to
    // it, so the value that is entered comes only from the given characters.
    box->selectAll();
    for (QChar c : text) {
        // Each character goes in as a key press with no key code and the character as its text, so
        // the box's own validation judges it one key at a time, as it would for a person typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box, &press);
    }
    // Enter commits the text typed so far, and the box hands on its value only then.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
}

// Released popups go once the events queued for them are handled.
void flushReleases()
{
    // Handles only the deferred deletions queued for any receiver; other posted events stay
    // queued. The tests call this after closing or releasing a popup before checking that its
    // QPointer is null or that the owner has let go of it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets a 400 by 400 plot widget with range 300, which the marker readouts rely on for
// their two decimal places. Tests of the head popups also bring up a head on the rig.
class SonarPopups : public ::testing::Test
{
protected:
    SonarPopups()
    {
        view.resize(400, 400);
        view.show();
        // The range is set before Loaded is called on the plot, so the popups opened later see a
        // plot already at range 300.
        plot().SetRange(300);
        plot().Loaded();
    }
    // The head popups' classes go with the test that registered them, so a later test finds
    // none registered, as the program does before its start-up registers them.
    ~SonarPopups() override
    {
        // Walks every index from 0 up to the count, cast to the popup enum, so no class stays
        // registered for the next test.
        for (int i = 0; i < TConSonar::PopupCount; ++i)
            TConSonar::ClearPopupClass(TConSonar::TSonarPopup(i));
        for (int i = 0; i < TConSidescan::PopupCount; ++i)
            TConSidescan::ClearSidescanPopupClass(TConSidescan::TSidescanPopup(i));
    }

    // A head on the simulated card whose popups open in a window of their own.
    void bringUpHead()
    {
        // The popup classes are registered before the head comes up; the destructor clears them
        // again.
        RegisterSonarHeadPopups();
        host.resize(600, 400);
        host.show();
        // The rig owns the head; s only points at it.
        s = &rig.bringUp();
        // Popups of this head then open over the host widget, which is shown first so they can be
        // placed on screen.
        s->PopupParent = &host;
    }

    TSonPlot& plot() { return view.Plot(); }

    // Opens popup T over the plot, parented to the view and placed at posn. The QPointer is local
    // and dropped on return, so the caller holds only the raw pointer the popup gave back.
    template <class T>
    T* open()
    {
        QPointer<T> f;
        return TfrmPopup::OpenPopup<T>(&plot(), &view, &posn, f, true);
    }

    // The settings a popup may change, to see that opening one changes none.
    QVariantList settings()
    {
        // Gathers every value the display popups can change so two snapshots can be compared as
        // lists.
        QVariantList v;
        const QMetaObject* mo = plot().metaObject();
        // Starts at TBasicSonPlot's property offset, so only the properties declared by the plot's
        // own classes are read and those of QObject and QWidget are left out.
        for (int i = TBasicSonPlot::staticMetaObject.propertyOffset(); i < mo->propertyCount(); ++i)
            v << mo->property(i).read(&plot());
        // Values that are not properties are appended by hand; marker 0's on flag goes in as an
        // int so the list compares as plain values.
        v << plot().CentrePct() << plot().RadiusPct() << plot().ShipHeading() << plot().ShipCentre()
          << plot().ShipLength() << int(plot().Markers().GetMarkerOn(0));
        return v;
    }

    Rig rig;
    QWidget host;
    TConSonar* s = nullptr;
    TSonPlotWidget view;
    // Where open places each popup; the display test checks that a popup lands at (20, 30).
    QPoint posn{20, 30};
};

} // namespace

// Opens five head popups, moves them 40 pixels apart, closes Config, saves, then checks that a
// second head restores the open ones where they stood and leaves Config closed and disabled.
TEST_F(SonarPopups, OpenThroughTheHeadAndComeBackWhereTheyWere)
{
    bringUpHead();
    using SP = TConSonar::TSonarPopup;
    const std::pair<SP, const char*> popups[] = {
        {TConSonar::spSetup, "Setup"}, {TConSonar::spSBPSetup, "SBP Setup"},
        {TConSonar::spConfig, "Config"}, {TConSonar::spFrequency, "Frequency"},
        {TConSonar::spCompass, "Aux Compass"}};
    // Setup lands at x 60, SBP Setup at 100, Config at 140, Frequency at 180 and Aux Compass at
    // 220, all at y 30.
    int x = 60;
    for (const auto& [which, caption] : popups) {
        s->PopupSlot(which).Toggle();
        ASSERT_TRUE(s->PopupSlot(which).Visible()) << caption;
        EXPECT_EQ(s->PopupSlot(which).Form()->windowTitle(), QString::fromLatin1(caption));
        s->PopupSlot(which).Form()->move(x, 30);
        x += 40;
    }
    // Config is disabled as well as closed, so both its open flag and its Enable flag are checked
    // after the reload.
    s->PopupSlot(TConSonar::spConfig).Enable = false;
    s->PopupSlot(TConSonar::spConfig).Show(false);   // closed before the save: not restored
    // The replaying save is checked on two keys: the popup positions and ScreenLock stay
    // unwritten.
    rig.logger.replaying = true;   // nothing is written while a log is replayed
    s->SaveAppSettings(&rig.reg, AppKey);
    EXPECT_FALSE(rig.reg.ValueExists(AppKey, QStringLiteral("SonarSetupFormPosn")));
    EXPECT_FALSE(rig.reg.ValueExists(AppKey, QStringLiteral("ScreenLock")));
    rig.logger.replaying = false;
    s->SaveAppSettings(&rig.reg, AppKey);
    // The closed Config popup is deleted before the second head is made.
    flushReleases();

    // The second head takes the first head's object name and reads the settings the first one
    // saved under AppKey.
    auto other = rig.make(s->objectName());
    other->PopupParent = &host;
    other->LoadAppSettings(&rig.reg, AppKey);
    other->RestorePopups(&rig.reg, AppKey);
    x = 60;
    for (const auto& [which, caption] : popups) {
        // Only Config was closed before the save, so it alone should stay closed; every other
        // popup is checked at its saved position.
        const bool open = which != TConSonar::spConfig;
        EXPECT_EQ(other->PopupSlot(which).Visible(), open) << caption;
        if (open) {
            EXPECT_EQ(other->PopupSlot(which).Form()->pos(), QPoint(x, 30)) << caption;
        }
        x += 40;
    }
    EXPECT_FALSE(other->PopupSlot(TConSonar::spConfig).Enable);
}

// The Setup popup shows the head's bits and lockout, writes edits straight back, and disables what
// the head may not change.
TEST_F(SonarPopups, SetupBindsItsBoxesByNameAndEditsTheHead)
{
    bringUpHead();
    s->PopupSlot(TConSonar::spSetup).Show(true);
    auto* p = static_cast<TfrmPopupSonarSetup*>(s->PopupSlot(TConSonar::spSetup).Form());
    ASSERT_TRUE(p);
    // The check box mirrors the adc8on bit of the control word both before and after the click.
    EXPECT_EQ(p->chk8Bit->isChecked(), s->ControlWord().test(adc8on));
    p->chk8Bit->click();
    EXPECT_EQ(p->chk8Bit->isChecked(), s->ControlWord().test(adc8on));
    // The detect bit is read before the click so the check holds whatever its starting state.
    const bool detects = s->Params().Ctrls2Bit(CTL2_SendDetects);
    p->chkSendDetects->click();
    EXPECT_NE(s->Params().Ctrls2Bit(CTL2_SendDetects), detects);

    // The box is in metres and the head's lockout in millimetres: 0.25 m becomes 250.
    p->seLockout->setValue(0.25);
    EXPECT_EQ(s->Lockout()->GetValue(), 250);
    // Typing 4 is accepted and 5 is refused, since 45 would be past 30, so Enter commits 4 m and
    // the head holds 4000.
    typeInto(p->seLockout, QStringLiteral("45"));   // 30 m at most
    EXPECT_EQ(s->Lockout()->GetValue(), 4000);
    // The reverse direction: 1500 mm set on the head shows as 1.5 in the box.
    s->Lockout()->SetValue(1500);                     // from elsewhere: the box follows
    EXPECT_DOUBLE_EQ(p->seLockout->value(), 1.5);

    // The combo's index goes to the head unchanged: index 1 gives units 1.
    p->cbUnits->setCurrentIndex(1);
    EXPECT_EQ(s->Units(), 1);
    p->chkScreenLock->setChecked(!s->ScreenLock());
    EXPECT_EQ(s->ScreenLock(), p->chkScreenLock->isChecked());

    // Master, no service mode: the service bits stay shut.
    EXPECT_TRUE(p->chk8Bit->isEnabled());
    EXPECT_TRUE(p->chkInvert->isEnabled());
    EXPECT_FALSE(p->chkIgnoreSensor->isEnabled());
    EXPECT_FALSE(p->chkXmitOff->isEnabled());
    // Refresh is called after the mode changes so the popup reads it again; the mode is set back
    // at the end of the block because TConGlobals::Current is shared.
    TConGlobals::Current().SetServiceMode(true);
    p->Refresh();
    EXPECT_TRUE(p->chkIgnoreSensor->isEnabled());
    EXPECT_TRUE(p->chkXmitOff->isEnabled());
    TConGlobals::Current().SetServiceMode(false);

    // Not the master: nothing to edit.
    s->Priority = 0;
    // With priority 0 the head is no master, and Refresh disables every box that edits it.
    p->Refresh();
    for (QWidget* w : std::initializer_list<QWidget*>{p->chk8Bit, p->chkInvert, p->chkSendDetects, p->chkScreenLock,
                                                      p->chkFlyback, p->seLockout, p->cbUnits})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
}

// Two heads share the rig; each has a Setup popup, and both follow a change of range and a change
// of master.
TEST_F(SonarPopups, SetupFollowsLockoutBinsAndMasteryWhereverTheyChange)
{
    bringUpHead();
    // The peer joins after s, so s stays master and the peer's lockout box starts disabled.
    auto peer = rig.make(QStringLiteral("peer"));
    peer->PopupParent = &host;
    peer->SetActive(true);
    s->PopupSlot(TConSonar::spSetup).Show(true);
    peer->PopupSlot(TConSonar::spSetup).Show(true);
    auto* p = static_cast<TfrmPopupSonarSetup*>(s->PopupSlot(TConSonar::spSetup).Form());
    auto* q = static_cast<TfrmPopupSonarSetup*>(peer->PopupSlot(TConSonar::spSetup).Form());
    ASSERT_TRUE(p && q);
    EXPECT_FALSE(q->seLockout->isEnabled()) << "the peer is no master";

    // The lockout set on the head, as the operator would, appears in the open popup as 1.2 m.
    s->Lockout()->SetValue(1200);   // the operator
    EXPECT_DOUBLE_EQ(p->seLockout->value(), 1.2);

    // A range change works out new bins; the head's 29 takes them to the peer too.
    const int before = s->Params().Bins();
    // Going up one range index makes the head work out a new bin count; the tick lets the message
    // reach the peer.
    s->RangeIdx()->SetValue(s->GetRangeIdx() + 1);
    rig.tick();
    const int bins = s->Params().Bins();
    // The test only holds if the bin count really changes between the two ranges.
    ASSERT_NE(bins, before);
    EXPECT_EQ(p->spBins->Caption(), QString::number(bins));
    EXPECT_EQ(int(peer->Params().Bins()), bins);
    EXPECT_EQ(q->spBins->Caption(), QString::number(bins));

    // The actual bins follow the pings, which come at the new size only after the change.
    ASSERT_TRUE(rig.tickUntil([&] { return int(s->SonarProcessor().Samples()) == bins; }));
    EXPECT_EQ(p->panDataBins->text(), QString::number(bins));

    // The master goes: the peer may edit now.
    s->SetActive(false);
    ASSERT_EQ(rig.ex.GetMaster(HeadNode), peer.get());
    EXPECT_TRUE(q->seLockout->isEnabled());
}

// Three combinations of the dual, channel 2 and force-detect bits, each with the captions the SBP
// popup should show for them.
TEST_F(SonarPopups, SbpSetupCaptionsFollowTheBits)
{
    bringUpHead();
    struct Case { bool dual, chan2, force; const char *dualText, *chanText, *detText; };
    // The detect caption reads HF Det either when channel 2 is chosen or when force-detect is on,
    // and LF Det only when both are off.
    const Case cases[] = {
        {false, false, false, "HF or LF", "Ch1 LF", "LF Det"},
        {true, false, true, "HF + LF", "Ch1 LF", "HF Det"},
        {false, true, false, "HF or LF", "Ch2 HF", "HF Det"},
    };
    s->PopupSlot(TConSonar::spSBPSetup).Show(true);
    auto* p = static_cast<TfrmPopupSonarSBPSetup*>(s->PopupSlot(TConSonar::spSBPSetup).Form());
    ASSERT_TRUE(p);
    for (const Case& c : cases) {
        // Every case sets both control-word bits and the force bit, so nothing carries over from
        // the case before.
        s->HeadControls()->SetValue(s->ControlWord().set(toggleadcmux, c.dual).set(chan2, c.chan2));
        s->HeadControls2()->SetValue(TCtrl2Set(s->Params().Ctrls2()).set(CTL2_ForceCh2Detects, c.force));
        EXPECT_EQ(p->cb_Dual->text(), QString::fromLatin1(c.dualText));
        EXPECT_EQ(p->cb_Chan2->text(), QString::fromLatin1(c.chanText));
        EXPECT_EQ(p->cb_Ctl2_ForceCh2Detects->text(), QString::fromLatin1(c.detText));
    }
}

// Saving the Config popup keeps only valid numbers, writes the ranges to the registry and leaves
// the head active.
TEST_F(SonarPopups, ConfigSaveKeepsGoodNumbersAndRestartsTheHead)
{
    bringUpHead();
    s->PopupSlot(TConSonar::spConfig).Show(true);
    auto* p = static_cast<TfrmPopupSonarConfig*>(s->PopupSlot(TConSonar::spConfig).Form());
    ASSERT_TRUE(p);
    // Defaults: five ranges, and a resolution of 16 in row 0, column 1.
    EXPECT_EQ(p->tsRanges->rowCount(), 5);
    EXPECT_EQ(p->grRes->item(0, 1)->text(), QStringLiteral("16"));

    // Editing row 1 (100) to 0 sorts to 0, 50, 200, 300; then editing row 3 (now 300) to x sorts
    // to 0, 50, 200, x.
    p->tsRanges->setRowCount(4);   // 50, 100, 200, 300
    // Every edit sorts the rows; what is no number goes last.
    p->tsRanges->item(1, 0)->setText(QStringLiteral("0"));
    p->tsRanges->item(3, 0)->setText(QStringLiteral("x"));
    QStringList sorted;
    for (int r = 0; r < 4; ++r)
        sorted << p->tsRanges->item(r, 0)->text();
    EXPECT_EQ(sorted, QStringList({"0", "50", "200", "x"}));

    // Rows of the resolution grid are Steps, BinsPerMetre and AdInterval, and column 1 is the
    // second range, as the checks after the save show.
    p->grRes->item(0, 1)->setText(QStringLiteral("twelve"));   // keeps 16
    p->grRes->item(1, 1)->setText(QStringLiteral("25"));
    // The interval is read before the edit so the check after the save can see it unchanged.
    const uint16_t adi = s->AdInterval[1];
    p->grRes->item(2, 1)->setText(QStringLiteral("70000"));      // no word: keeps its value
    p->grTxPulse->item(0, 0)->setText(QStringLiteral("-5"));     // keeps 40
    p->seMaxBins->setValue(600);
    p->edFreqStr0->setText(QStringLiteral("Low"));
    p->btnSave->click();

    // Neither 0 nor x is kept: only 50 and 200 are saved, and the head has two ranges.
    EXPECT_EQ(rig.reg.ReadString(HeadKey, QStringLiteral("RangesDM"), QString()), QStringLiteral("50,200"));
    // After the save the head is active again.
    EXPECT_TRUE(s->Active());
    EXPECT_EQ(s->RangeCount(), 2);
    EXPECT_EQ(s->Steps[1], 16);
    EXPECT_EQ(s->BinsPerMetre[1], 25);
    EXPECT_EQ(s->AdInterval[1], adi);
    EXPECT_EQ(s->TxPulse[0], 40);
    EXPECT_EQ(s->MaxBins, 600);
    EXPECT_EQ(s->GetFrequencyStr(0), QStringLiteral("Low"));

    // Without a key there is nowhere to save to.
    rig.reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QStringLiteral("70"));
    // With the key cleared, the save writes nothing: the 70 put there just before stays.
    s->Key.clear();
    p->btnSave->click();
    EXPECT_EQ(rig.reg.ReadString(HeadKey, QStringLiteral("RangesDM"), QString()), QStringLiteral("70"));
}

// The slider, the spinner and the reset button all set the head's frequency deviation and keep one
// another in step.
TEST_F(SonarPopups, FrequencyDeviationFollowsSliderAndPanel)
{
    bringUpHead();
    s->PopupSlot(TConSonar::spFrequency).Show(true);
    auto* p = static_cast<TfrmPopupSonarFrequency*>(s->PopupSlot(TConSonar::spFrequency).Form());
    ASSERT_TRUE(p);
    // The swept-head panel stays hidden on this head.
    EXPECT_FALSE(p->panOdrinSonar->isVisibleTo(p));
    p->tbFreqDev->setValue(300);
    EXPECT_EQ(s->FreqDev()->GetValue(), 300);
    // One step of the spinner adds 10: 300 becomes 310, and the slider follows.
    p->spFreqDev->Spin(1);
    EXPECT_EQ(s->FreqDev()->GetValue(), 310);
    EXPECT_EQ(p->tbFreqDev->value(), 310);
    p->btnReset->click();
    EXPECT_EQ(s->FreqDev()->GetValue(), 0);
    EXPECT_EQ(p->tbFreqDev->value(), 0);
}

// The compass popup reads the head's aux texts while it is open and ages them on timer ticks.
TEST_F(SonarPopups, AuxCompassReadsTheHeadsAuxTextsWhileOpen)
{
    bringUpHead();
    // Builds an aux message from head to console: the text's length as a 16-bit word at offset 15,
    // the text from offset 17, so the message is 17 bytes longer than the text.
    auto aux = [](const QByteArray& text) {
        TConMsg m(uint16_t(17 + text.size()));
        m.setTx(HeadNode);
        m.setRx(NodeConsole);
        SetMsgType(m, mtAuxData, HeadNode);
        m.setU16(15, uint16_t(text.size()));
        m.setBytes(17, text.constData(), size_t(text.size()));
        return m;
    };
    // A timer list of the test's own, so the test drives each tick.
    TTimerList timers;
    s->TimerList = &timers;
    s->PopupSlot(TConSonar::spCompass).Show(true);
    auto* p = static_cast<TfrmPopupSonarCompass*>(s->PopupSlot(TConSonar::spCompass).Form());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->panHeading->text(), QStringLiteral("N/A"));

    // H, R and P carry heading 12.5, roll 1.5 and pitch -2.0, each shown with a degree sign.
    rig.fromHead(aux("H12.5R1.5P-2.0*"));
    EXPECT_EQ(p->panHeading->text(), QStringLiteral("12.5\u00B0"));
    EXPECT_EQ(p->panPitch->text(), QStringLiteral("-2.0\u00B0"));
    EXPECT_EQ(p->panRoll->text(), QStringLiteral("1.5\u00B0"));
    EXPECT_TRUE(p->Led->Value());
    EXPECT_EQ(p->Led->TrueColor(), QColor(0, 255, 0));

    // Three ticks fresh, then grey; the LED is out after the first.
    for (int i = 0; i < TfrmPopupSonarCompass::Freshness; ++i)
        timers.Tick();
    EXPECT_FALSE(p->Led->Value());
    EXPECT_TRUE(p->panHeading->styleSheet().isEmpty());
    timers.Tick();
    EXPECT_FALSE(p->panHeading->styleSheet().isEmpty());

    // A text without the heading, roll and pitch marks turns the LED red.
    rig.fromHead(aux("no compass here"));
    EXPECT_EQ(p->Led->TrueColor(), QColor(Qt::red));

    // Gone: the head no longer hands it anything, the timer list no longer ticks it.
    s->PopupSlot(TConSonar::spCompass).Show(false);
    flushReleases();
    EXPECT_FALSE(s->CompassAux);
    rig.fromHead(aux("H1R2P3X"));
    timers.Tick();
}

// A swept head's Frequency popup reads its sweep from the user configuration and writes it back on
// Send.
TEST_F(SonarPopups, SweptHeadSendsItsSweepInTheConfiguration)
{
    bringUpHead();
    TUserCfg cfg = s->UserCfg();
    // The generic subtype set to the swept kind, together with IsDigitalSonar, makes the popup
    // show the swept panel instead of the chirp one.
    cfg.Bytes[TUserCfg::GenericSubtypeAt] = TfrmPopupSonarFrequency::SweptSubtype;
    LE::put32(cfg.Bytes.data() + 76, 655400);
    LE::put32(cfg.Bytes.data() + 80, 0);
    s->SetUserCfg(cfg);
    s->IsDigitalSonar = true;
    s->PopupSlot(TConSonar::spFrequency).Show(true);
    auto* p = static_cast<TfrmPopupSonarFrequency*>(s->PopupSlot(TConSonar::spFrequency).Form());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->panOdrinSonar->isVisibleTo(p));
    EXPECT_FALSE(p->panChirp->isVisibleTo(p));
    // The box shows the stored word over 1000, dropping the remainder: 655400 shows as 655.
    EXPECT_EQ(p->seCh1Start->value(), 655);
    // The stored end is 0, so Send starts disabled.
    EXPECT_FALSE(p->btnSend->isEnabled());   // no end stored

    p->seCh1Start->setValue(600);
    p->seCh1End->setValue(720);
    p->Send();
    const TUserCfg sent = s->UserCfg();
    // Send writes each value at two offsets: the start of 600 as 600000 at 76 and 47, the end of
    // 720 as 720000 at 80 and 51.
    for (int at : {76, 47})
        EXPECT_EQ(LE::get32(sent.Bytes.data() + at), 600000u) << at;
    for (int at : {80, 51})
        EXPECT_EQ(LE::get32(sent.Bytes.data() + at), 720000u) << at;
    EXPECT_TRUE(s->UserCfgPending);

    // No longer the swept kind: nothing is sent.
    s->IsDigitalSonar = false;
    p->seCh1Start->setValue(500);
    p->Send();
    EXPECT_EQ(LE::get32(s->UserCfg().Bytes.data() + 76), 600000u);
}

// A sidescan head's Setup, Slope, Offset and Position popups edit that head and disable what does
// not apply to it.
TEST_F(SonarPopups, SidescanPopupsEditTheSidescanHead)
{
    RegisterSonarHeadPopups();
    host.resize(600, 400);
    host.show();
    // The simulated head takes the sidescan type before the console head is made on it.
    rig.sim.Head().SetHeadType(TConSidescan::SidescanHeadType);
    auto made = rig.make<TConSidescan>(QStringLiteral("sidescan"));
    TConSidescan& ss = *made;
    rig.sonar = std::move(made);
    ss.SetActive(true);
    rig.tick();
    ss.PopupParent = &host;

    // The Setup popup leaves a sidescan head's sensor, inversion, flyback, motor and stare alone.
    TConGlobals::Current().SetServiceMode(true);
    ss.PopupSlot(TConSonar::spSetup).Show(true);
    auto* setup = static_cast<TfrmPopupSonarSetup*>(ss.PopupSlot(TConSonar::spSetup).Form());
    ASSERT_TRUE(setup);
    for (QWidget* w : std::initializer_list<QWidget*>{setup->chkIgnoreSensor, setup->chkInvert, setup->chkFlyback,
                                                      setup->chkMotorOff, setup->chkStareLL})
        EXPECT_FALSE(w->isEnabled()) << w->toolTip().toStdString();
    EXPECT_TRUE(setup->chkXmitOff->isEnabled());
    TConGlobals::Current().SetServiceMode(false);

    // Slope limits from the head's default slopes: 50 either side, or 50..200 without one.
    TUserCfg cfg = ss.UserCfg();
    // Default slope 0 is 120, so its box is limited to 70..170; default slope 1 is 0, so its box
    // takes 50..200.
    LE::put16(cfg.Bytes.data() + 96, 120);
    LE::put16(cfg.Bytes.data() + 98, 0);
    ss.SetUserCfg(cfg);
    ss.IsDigitalSonar = false;
    ss.PopupSlot(TConSidescan::ssSetup).Show(true);
    auto* p = static_cast<TfrmPopupSidescanSetup*>(ss.PopupSlot(TConSidescan::ssSetup).Form());
    ASSERT_TRUE(p);
    EXPECT_EQ(std::make_pair(p->seSlope0->minimum(), p->seSlope0->maximum()), std::make_pair(70, 170));
    EXPECT_EQ(std::make_pair(p->seSlope1->minimum(), p->seSlope1->maximum()), std::make_pair(50, 200));
    p->seSlope1->setValue(150);
    EXPECT_EQ(ss.Slope1()->GetValue(), 150);
    p->seSlope0->setValue(100);
    // Default puts slope 0 back to 120 but leaves slope 1 at the 150 just set.
    p->btnDefault->click();
    EXPECT_EQ(ss.Slope0()->GetValue(), 120);
    EXPECT_EQ(ss.Slope1()->GetValue(), 150);   // no default to go back to
    EXPECT_EQ(p->chkInterleavedScan->isEnabled(), ss.CanInterleave);

    ss.PopupSlot(TConSidescan::ssOffset).Show(true);
    auto* offset = static_cast<TfrmPopupSidescanOffset*>(ss.PopupSlot(TConSidescan::ssOffset).Form());
    ASSERT_TRUE(offset);
    // The offset box is in metres and the head holds millimetres: 0.25 becomes 250.
    offset->seAltOffset->setValue(0.25);
    EXPECT_EQ(ss.ParamAltOffset(), 250);

    ss.PopupSlot(TConSidescan::ssPosition).Show(true);
    auto* position = static_cast<TfrmPopupSidescanPosition*>(ss.PopupSlot(TConSidescan::ssPosition).Form());
    ASSERT_TRUE(position);
    EXPECT_TRUE(position->seLayback->isEnabled());
    // The layback goes to the head in metres as given, 12.5.
    position->seLayback->setValue(12.5);
    EXPECT_FLOAT_EQ(ss.LaybackOffset, 12.5f);
}

// --- display popups ----------------------------------------------------------------------------

TEST_F(SonarPopups, OpeningChangesNothingOnTheDisplay)
{
    // Sector and heading are set away from their defaults so a popup that wrote its own values on
    // opening would show up in the comparison.
    plot().SetSectorLL(2400);
    plot().SetShipHeading(33.6f);
    const QVariantList before = settings();
    open<TfrmPopupSonarDisplay>();
    open<TfrmPopupSonarPosition>();
    open<TfrmPopupSonarShip>();
    open<TfrmPopupSonarShipSetup>();
    open<TfrmPopupSonarCursor>();
    open<TfrmPopupSonarMarkersAB>();
    EXPECT_EQ(settings(), before);
}

TEST_F(SonarPopups, DisplaySectorInDegreesAndRingsInRange)
{
    // The sector is held in units of 6400 to the circle: 2400 shows as 135 degrees, and 90 degrees
    // becomes 1600.
    plot().SetSectorLL(2400);
    auto* p = open<TfrmPopupSonarDisplay>();
    EXPECT_EQ(p->pos(), QPoint(20, 30));
    EXPECT_EQ(p->seSectorLL->value(), 135);
    p->seSectorRL->setValue(90);
    EXPECT_EQ(plot().SectorRL(), 1600);

    p->seRings->setValue(6);
    EXPECT_EQ(plot().NRangeRings(), 6u);
    // 1 is accepted and 5 refused, so one ring is committed.
    typeInto(p->seRings, QStringLiteral("15"));   // 10 at most
    EXPECT_EQ(plot().NRangeRings(), 1u);

    p->chkGridOn->setChecked(true);
    EXPECT_TRUE(plot().RangeGridOn());
    p->seRotation->setValue(12.5);
    EXPECT_FLOAT_EQ(plot().Rotation(), 12.5f);
    p->ShowTurnCount(7);
    EXPECT_EQ(p->cxtTurnCount->text(), QStringLiteral("7"));
}

// The Position popup moves or sizes the display only while its centre or radius button is down,
// and gives back the plot's handler and cursor when released.
TEST_F(SonarPopups, PositionMovesTheDisplayOnlyWithAButtonDownAndGivesBackWhatItTook)
{
    int rebuilt = 0;
    // The test's own rebuild handler has to keep running while the popup listens to the same
    // event.
    plot().OnRebuild = [&](QObject*) { ++rebuilt; };
    QPointer<TfrmPopupSonarPosition> p = open<TfrmPopupSonarPosition>();

    p->seRadius->setValue(40);
    EXPECT_EQ(plot().RadiusPct(), 40);
    // Setting the radius by hand switches the display to free mode.
    EXPECT_EQ(plot().DisplayMode(), TBasicSonPlot::dmFree);
    EXPECT_GT(rebuilt, 0);   // our handler still runs while the popup listens
    EXPECT_EQ(p->seRadius->value(), 40);

    const QPoint centre = plot().Centre();
    const int radius = plot().RadiusPixels();
    // With neither button down, a pressed mouse moves nothing.
    plot().MouseDown(Qt::LeftButton, 100, 100);
    p->CursorMoved(100, 100);
    EXPECT_EQ(plot().Centre(), centre);
    EXPECT_EQ(plot().RadiusPixels(), radius);

    // With the centre button down the cursor becomes a size-all arrow and the centre follows the
    // pointer.
    p->sbCentre->click();
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor);
    p->CursorMoved(150, 120);
    EXPECT_EQ(plot().Centre(), QPoint(150, 120));
    p->sbRadius->click();   // one button at a time
    EXPECT_FALSE(p->sbCentre->isChecked());
    EXPECT_EQ(view.cursor().shape(), Qt::UpArrowCursor);
    // The radius is the distance from the centre (150, 120) to (180, 160): the root of 30 squared
    // plus 40 squared, 50.
    p->CursorMoved(150 + 30, 120 + 40);
    EXPECT_EQ(plot().RadiusPixels(), 50);
    plot().MouseUp(Qt::LeftButton, 180, 160);

    // Released, not closed: the display's handler and cursor come back all the same.
    p->Release();
    flushReleases();
    ASSERT_FALSE(p);
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    rebuilt = 0;
    plot().SetRadiusPct(30);
    EXPECT_GT(rebuilt, 0);
}

// The Ship Setup boxes are in metres and the plot in tenths: 200 shows as 20.0, 35.5 becomes 355,
// -2.5 becomes -25.
TEST_F(SonarPopups, ShipSetupInMetres)
{
    auto* p = open<TfrmPopupSonarShipSetup>();
    EXPECT_DOUBLE_EQ(p->seLength->value(), 20.0);   // 200 tenths
    p->seLength->setValue(35.5);
    EXPECT_EQ(plot().ShipLength(), 355u);
    p->seCentreX->setValue(-2.5);
    EXPECT_EQ(plot().ShipCentre(), QPoint(-25, 0));
    // 2 is accepted and 5 refused, so 2 m is committed, 20 tenths.
    typeInto(p->seWidth, QStringLiteral("25"));   // 20 m at most
    EXPECT_EQ(plot().ShipWidth(), 20u);

    auto* ship = open<TfrmPopupSonarShip>();
    ship->chkShipOn->setChecked(true);
    EXPECT_TRUE(plot().ShipOn());
    ship->seShipHeading->setValue(270);
    EXPECT_FLOAT_EQ(plot().ShipHeading(), 270.f);
}

// The C-D popup reads markers 2 and 3 and shows the line of marker 9 only while both are on.
TEST_F(SonarPopups, MarkerReadoutsAndTheirLine)
{
    auto* p = open<TfrmPopupSonarMarkersCD>();
    EXPECT_EQ(p->MarkerA, 2);
    EXPECT_EQ(p->LineMarker, 9);
    EXPECT_EQ(p->panMarker1Range->toolTip(), QStringLiteral("Range To C"));
    EXPECT_EQ(p->panDeltaBearing->toolTip(), QStringLiteral("Bearing Form C To D"));
    EXPECT_EQ(p->panMarker1Range->text(), QStringLiteral("n/a"));

    // The click turns on only C, so the readouts that need both markers stay n/a and the line
    // stays off.
    p->sbMarker1->click();   // C only
    TMarkerManager& m = plot().Markers();
    EXPECT_TRUE(m.GetMarkerOn(2));
    EXPECT_NE(p->panMarker1Range->text(), QStringLiteral("n/a"));
    EXPECT_EQ(p->panDeltaRange->text(), QStringLiteral("n/a"));
    EXPECT_EQ(p->panDeltaBearing->text(), QStringLiteral("n/a"));
    EXPECT_FALSE(m.GetMarkerOn(9));

    // Marker positions are in tenths: (30, 40) lies 50 from the origin, 5.00 m, and D lies 100
    // from C, 10.00.
    m.SetMarkerPos(2, {30, 40});      // dragged on the picture: 5 m
    m.SetMarkerPos(3, {30, 40 + 100});
    m.SetMarkerOn(3, true);
    // Any pointer move makes the popup read the markers again; the point itself is not used here.
    p->CursorMoved(0, 0);
    EXPECT_EQ(p->panMarker1Range->text(), QStringLiteral("5.00"));   // range 300: two places
    EXPECT_EQ(p->panDeltaRange->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(m.GetMarkerOn(9));

    p->sbMarker1->click();   // C cleared: back to the origin, line hidden
    EXPECT_FALSE(m.GetMarkerOn(2));
    EXPECT_EQ(m.GetMarkerPos(2), (TDblPair{0, 0}));
    EXPECT_FALSE(m.GetMarkerOn(9));

    // Three places below 100, two from 100 through 999, one from 1000 on.
    const std::pair<int, const char*> formats[] = {{99, "%.3f"}, {100, "%.2f"}, {999, "%.2f"}, {1000, "%.1f"}};
    for (const auto& [range, fmt] : formats)
        EXPECT_EQ(TfrmPopupSonarMarkers::RangeFormat(range), QString::fromLatin1(fmt)) << range;
}

// The Cursor popup shows range and bearing, or X and Y once the polar box is clicked, and keeps a
// fixed client height.
TEST_F(SonarPopups, CursorReadoutPolarOrPlane)
{
    auto* p = open<TfrmPopupSonarCursor>();
    // The plot's own cursor texts are the reference; the popup must show exactly those.
    plot().MouseMove(250, 200);
    p->CursorMoved(250, 200);
    QString r, b, x, y;
    plot().GetCursorRangeBearingText(r, b);
    plot().GetCursorXYText(x, y);
    EXPECT_EQ(p->panRange->text(), r);
    EXPECT_EQ(p->panBearing->text(), b);
    p->chkPolar->click();
    EXPECT_EQ(p->panRange->text(), x);
    EXPECT_EQ(p->panBearing->text(), y);
    EXPECT_EQ(p->ClientSize().height(), TfrmPopupSonarCursor::ClientHeight);
}

// --- popups held by the display's settings ---------------------------------------------------------

namespace {

// A display with its settings side, its popups registered.
struct SettingsRig
{
    // The view is declared before the settings, so it exists when the settings take its plot.
    explicit SettingsRig(QWidget* parent = nullptr) : view(parent), settings(view.Plot())
    {
        RegisterSonarPlotPopups();
        view.resize(400, 400);
        view.show();
        view.Plot().SetRange(300);
        view.Plot().Loaded();
        // The settings' popups open over this view.
        settings.PopupParent = &view;
    }
    TSonPlotWidget view;
    TSonPlotSettings settings;
};

// A new display loading Key restores its acoustic zoom popup at Geometry.
void expectAcoZoomRestored(TRegistryCtrl& Reg, const QString& Key, const QRect& Geometry)
{
    // A fresh rig that only loads and restores; the popup is closed and deleted before the rig
    // goes.
    SettingsRig b;
    b.settings.LoadSettings(&Reg, Key);
    b.settings.RestorePopups(&Reg, Key);
    ASSERT_TRUE(b.settings.PopupVisible(TSonPlotSettings::ppAcoZoom));
    EXPECT_EQ(b.settings.PopupForm(TSonPlotSettings::ppAcoZoom)->geometry(), Geometry);
    b.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, false);
    flushReleases();
}

} // namespace

// Opens eleven display popups 10 pixels apart, disables Ship, closes Overlay, saves and checks
// that a fresh display restores them.
TEST_F(SonarPopups, DisplayPopupsOpenThroughTheirSettingsAndComeBackWhereTheyWere)
{
    using S = TSonPlotSettings;
    const std::pair<S::TPlotPopup, const char*> popups[] = {
        {S::ppZoomSetup, "Zoom Setup"}, {S::ppCursor, "Cursor"},       {S::ppMarkersAB, "Markers A-B"},
        {S::ppMarkersCD, "Markers C-D"}, {S::ppMarkersEF, "Markers E-F"}, {S::ppMarkersGH, "Markers G-H"},
        {S::ppShip, "Ship"},             {S::ppShipSetup, "Ship Setup"}, {S::ppPosition, "Position"},
        {S::ppDisplay, "Display"},       {S::ppOverlay, "Overlay"}};
    const QString key = QStringLiteral("Apps\\Sonar\\Sonar");
    {
        SettingsRig a;
        int x = 30;
        for (const auto& [which, caption] : popups) {
            a.settings.TogglePopup(which);
            ASSERT_TRUE(a.settings.PopupVisible(which)) << caption;
            EXPECT_EQ(a.settings.PopupForm(which)->windowTitle(), QString::fromLatin1(caption));
            a.settings.PopupForm(which)->move(x, 40);
            x += 10;
        }
        // Ship is disabled but left open, so it must come back open and still disabled.
        a.settings.PopupEnable[S::ppShip] = false;
        a.settings.TogglePopup(S::ppOverlay);   // closed before the save
        flushReleases();
        EXPECT_FALSE(a.settings.PopupVisible(S::ppOverlay));

        // Nothing is written while a log is replayed.
        a.view.Plot().Replaying = true;
        a.settings.SaveSettings(&rig.reg, key);
        EXPECT_FALSE(rig.reg.ValueExists(key, QStringLiteral("DisplayFormPosn")));
        a.view.Plot().Replaying = false;
        a.settings.SaveSettings(&rig.reg, key);
    }
    SettingsRig b;
    b.settings.LoadSettings(&rig.reg, key);
    b.settings.RestorePopups(&rig.reg, key);
    int x = 30;
    for (const auto& [which, caption] : popups) {
        const bool open = which != S::ppOverlay;
        EXPECT_EQ(b.settings.PopupVisible(which), open) << caption;
        if (open) {
            EXPECT_EQ(b.settings.PopupForm(which)->pos(), QPoint(x, 40)) << caption;
        }
        x += 10;
    }
    EXPECT_FALSE(b.settings.PopupEnable[S::ppShip]);
    EXPECT_TRUE(b.settings.PopupEnable[S::ppDisplay]);
}

// The Zoom Setup popup edits the magnifier's size and factor.
TEST_F(SonarPopups, ZoomSetupEditsTheMagnifier)
{
    SettingsRig r;
    r.settings.ShowPopup(TSonPlotSettings::ppZoomSetup, true);
    auto* p = static_cast<TfrmPopupSonarZoom*>(r.settings.PopupForm(TSonPlotSettings::ppZoomSetup));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->seZoomSize->value(), r.settings.Magnifier().ZoomSizePct());
    p->seZoomSize->setValue(25);
    p->seZoomFactor->setValue(4);
    EXPECT_EQ(r.settings.Magnifier().ZoomSizePct(), 25);
    EXPECT_EQ(r.settings.Magnifier().ZoomFactor(), 4);
    // 1 is accepted and 2 refused, since 12 is past 9, so the factor becomes 1.
    typeInto(p->seZoomFactor, QStringLiteral("12"));   // 9 at most
    EXPECT_EQ(r.settings.Magnifier().ZoomFactor(), 1);
}

// The Overlay popup edits the overlay's style, size, place and file, in metres on the popup and
// tenths in the settings.
TEST_F(SonarPopups, OverlayEditsThePictureInMetresAndTakesOnlyAnExistingFile)
{
    SettingsRig r;
    r.settings.ShowPopup(TSonPlotSettings::ppOverlay, true);
    auto* p = static_cast<TfrmPopupSonarOverlay*>(r.settings.PopupForm(TSonPlotSettings::ppOverlay));
    ASSERT_TRUE(p);
    // Style 2 is the Circle entry, and the file box starts disabled because no file is set.
    EXPECT_EQ(p->cbStyle->currentText(), QStringLiteral("Circle"));   // style 2
    EXPECT_FALSE(p->chkOverlayFileOn->isEnabled());

    // Combo index 2 stands for style 6, so the index is not the style number.
    p->cbStyle->setCurrentIndex(2);
    EXPECT_EQ(r.settings.OverlayStyle(), 6);
    // 5 m and 2.5 m become 50 and 25 tenths; a centre of -10 m becomes -100.
    p->seSizeX->setValue(5);
    p->seSizeY->setValue(2.5);
    EXPECT_EQ(r.settings.OverlaySize(), (TDblPair{50, 25}));
    p->seCentreX->setValue(-10);
    EXPECT_EQ(r.settings.OverlayPosn(), (TDblPair{-100, 0}));
    p->seWidth->setValue(2);
    EXPECT_DOUBLE_EQ(r.settings.OverlayWidth(), 2.0);
    p->chkOverlayOn->setChecked(true);
    p->chkDoFiducial->setChecked(true);
    EXPECT_TRUE(r.settings.OverlayVisible());
    EXPECT_TRUE(r.settings.OverlayFiducial());

    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.v4ovl"));
    // A path to a file that does not exist leaves the overlay file empty.
    p->SetFile(missing);
    EXPECT_TRUE(r.settings.OverlayFile().isEmpty());
    const QString file = dir.filePath(QStringLiteral("harbour.v4ovl"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    p->SetFile(file);
    EXPECT_EQ(r.settings.OverlayFile(), file);
    EXPECT_TRUE(p->chkOverlayFileOn->isEnabled());
    p->chkOverlayFileOn->setChecked(true);
    EXPECT_TRUE(r.settings.OverlayFileOn());
}

// The PPI popup leaves marks and trails as they were on opening, then edits rings, snail points,
// ship snail and grid.
TEST_F(SonarPopups, PpiPopupChangesNothingWhenOpenedAndEditsMarksAndTrails)
{
    SettingsRig r;
    TSonPlot& plot = r.view.Plot();
    int snailChanges = 0;
    r.settings.OnSnailChange = [&](QObject*) { ++snailChanges; };
    r.settings.SetSnailPoints(60);
    // The counter is reset after the setup call so only changes made through the popup are
    // counted.
    snailChanges = 0;
    plot.SetNRangeRings(3);
    const auto marks = [&] {
        return std::vector<int>{plot.RangeRingsOn(), plot.RangeCrossOn(), plot.RangeLabelsOn(), plot.RangeGridOn(),
                                int(plot.NRangeRings()), r.settings.SnailPoints(), r.settings.ShipSnailOn,
                                r.settings.SubSnailOn};
    };
    const std::vector<int> before = marks();
    QPointer<TfrmPopup> form;
    OpenPlotPopup<TfrmPopupPPIDisplay>(&r.settings, &r.view, &posn, form);
    auto* p = static_cast<TfrmPopupPPIDisplay*>(form.data());
    ASSERT_TRUE(p);
    EXPECT_EQ(marks(), before);
    EXPECT_EQ(snailChanges, 0);
    EXPECT_EQ(p->seSnailPoints->value(), 60);
    EXPECT_EQ(p->seRings->value(), 3);

    typeInto(p->seRings, QStringLiteral("12"));   // 10 at most
    EXPECT_EQ(plot.NRangeRings(), 1u);
    // Only the point count counts as a snail change: turning on the ship snail leaves the count at
    // 1.
    p->seSnailPoints->setValue(90);
    EXPECT_EQ(snailChanges, 1);
    EXPECT_EQ(r.settings.SnailPoints(), 90);
    p->ckPPIShipSnail->setChecked(true);
    EXPECT_TRUE(r.settings.ShipSnailOn);
    EXPECT_EQ(snailChanges, 1);
    p->chkGridOn->setChecked(true);
    EXPECT_TRUE(plot.RangeGridOn());
}

// The acoustic zoom popup opens at its stored rectangle, adds a frame marker to the display only
// while it is open, and saves its new place.
TEST_F(SonarPopups, AcoZoomPopupKeepsItsRectangleAndItsFrameOnlyWhileOpen)
{
    const QString key = QStringLiteral("Apps\\Sonar\\Sonar");
    {
        SettingsRig a;
        int zoomEvents = 0;
        // setCoords puts position in the top-left corner and width and height in the bottom-right,
        // so the popup opens as QRect(30, 40, 260, 150).
        a.settings.AcoZoomFormPosn.setCoords(30, 40, 260, 150);   // left, top, width, height
        a.settings.Bins = 500;
        const int markersBefore = a.view.Plot().Markers().FirstFree();
        a.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, true);
        auto* p = static_cast<TfrmPopupSonarAcoZoom*>(a.settings.PopupForm(TSonPlotSettings::ppAcoZoom));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->windowTitle(), QStringLiteral("Acoustic Zoom"));
        EXPECT_EQ(p->geometry(), QRect(30, 40, 260, 150));
        EXPECT_EQ(a.settings.AcoZoom, p->Zoom.get());
        // Opening takes a free marker for the zoom frame, so the first free marker moves on;
        // closing gives it back.
        EXPECT_NE(a.view.Plot().Markers().FirstFree(), markersBefore);   // the frame
        EXPECT_EQ(a.settings.AcoZoomParams.Width, 260u);
        p->Zoom->OnAcoZoom = [&] { ++zoomEvents; };

        p->resize(300, 200);
        p->move(50, 60);
        // After resizing to 300 by 200 and moving to (50, 60), the settings hold top-left (50, 60)
        // and bottom-right (300, 200).
        EXPECT_EQ(a.settings.AcoZoomFormPosn, QRect(QPoint(50, 60), QPoint(300, 200)));
        EXPECT_EQ(a.settings.AcoZoomParams.Height, 200u);
        a.settings.SaveSettings(&rig.reg, key);

        a.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, false);
        flushReleases();
        EXPECT_EQ(a.settings.AcoZoom, nullptr);
        EXPECT_EQ(a.view.Plot().Markers().FirstFree(), markersBefore);
        // The zoom handler counts any event, so the one that ends the zoom is enough to pass.
        EXPECT_GT(zoomEvents, 0);   // the head is told the zoom ended
    }
    expectAcoZoomRestored(rig.reg, key, QRect(50, 60, 300, 200));
}

// Its sizing border sizes it from any edge; the size it is given is what the settings keep.
// A replayed display's popup has none: it takes the size the log recorded.
TEST_F(SonarPopups, AcoZoomPopupIsSizedByItsBorderAndComesBackAtThatSize)
{
    const QString key = QStringLiteral("Apps\\Sonar\\Sonar");
    // Move events carry no button of their own, only the held buttons; press and release carry the
    // left button.
    auto send = [](QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), b, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // Drags from a point of the popup by Delta; each event where the pointer is on the popup as
    // it stands then.
    auto drag = [&](QWidget* w, QPoint from, QPoint delta) {
        // The start is taken in parent coordinates, and each later event is mapped back through
        // the popup's position at that moment, since a drag on the left edge moves the popup while
        // it goes on.
        const QPoint start = w->mapToParent(from);
        send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(w, QEvent::MouseMove, start + delta / 2 - w->pos(), Qt::LeftButton);
        send(w, QEvent::MouseMove, start + delta - w->pos(), Qt::LeftButton);
        send(w, QEvent::MouseButtonRelease, start + delta - w->pos(), Qt::NoButton);
    };
    {
        SettingsRig a;
        a.settings.AcoZoomFormPosn.setCoords(30, 40, 260, 150);
        a.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, true);
        auto* p = static_cast<TfrmPopupSonarAcoZoom*>(a.settings.PopupForm(TSonPlotSettings::ppAcoZoom));
        ASSERT_TRUE(p && p->Sizable());
        const struct
        {
            QPoint at;
            Qt::Edges edges;
        } border[] = {{{259, 149}, Qt::RightEdge | Qt::BottomEdge}, {{0, 80}, Qt::LeftEdge}, {{130, 0}, Qt::TopEdge},
                      {{130, 80}, {}}, {{259, 0}, Qt::RightEdge | Qt::TopEdge}};
        for (const auto& b : border)
            EXPECT_EQ(p->EdgesAt(b.at), b.edges) << b.at.x() << "," << b.at.y();

        // 40 by 30 on the corner: 260 by 150 becomes 300 by 180, with the top-left unchanged.
        drag(p, {258, 148}, {40, 30});   // the bottom-right corner
        EXPECT_EQ(p->geometry(), QRect(30, 40, 300, 180));
        // 10 to the left on the left edge: x 30 becomes 20 and the width 300 becomes 310, keeping
        // the right edge at 330.
        drag(p, {1, 90}, {-10, 0});      // the left edge: it moves and widens
        EXPECT_EQ(p->geometry(), QRect(20, 40, 310, 180));
        // 400 to the right would make the width negative; the width stops at its least size and
        // the right edge stays at 330.
        drag(p, {2, 90}, {400, 0});      // never narrower than its least size
        const int least = TfrmPopupResize::MinimumSizing.width();
        EXPECT_EQ(p->geometry(), QRect(20 + 310 - least, 40, least, 180));
        // Dragging back by least minus 310 restores the width of 310 at x 20.
        drag(p, {2, 90}, {least - 310, 0});
        EXPECT_EQ(p->geometry(), QRect(20, 40, 310, 180));
        EXPECT_EQ(a.settings.AcoZoomParams.Width, 310u) << "the head's window takes the new size";
        EXPECT_EQ(a.settings.AcoZoomFormPosn, QRect(QPoint(20, 40), QPoint(310, 180)));

        const QPoint inside = p->contentsRect().center();
        drag(p, inside, {30, 30});       // on the picture: no sizing
        EXPECT_EQ(p->geometry(), QRect(20, 40, 310, 180));
        a.settings.SaveSettings(&rig.reg, key);
        a.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, false);
        flushReleases();
    }
    expectAcoZoomRestored(rig.reg, key, QRect(20, 40, 310, 180));
    {
        // The stored default is smaller than the least size, so the popup opens at the least size.
        SettingsRig fresh;   // the stored default, 10 x 10, opens at the least size
        fresh.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, true);
        ASSERT_TRUE(fresh.settings.PopupVisible(TSonPlotSettings::ppAcoZoom));
        EXPECT_EQ(fresh.settings.PopupForm(TSonPlotSettings::ppAcoZoom)->size(), TfrmPopupResize::MinimumSizing);
        fresh.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, false);
        flushReleases();
    }
    // A replayed display's popup is not sizable, so a drag on its corner leaves the geometry as it
    // was.
    SettingsRig replay;
    replay.view.Plot().Replaying = true;
    replay.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, true);
    auto* p = static_cast<TfrmPopupSonarAcoZoom*>(replay.settings.PopupForm(TSonPlotSettings::ppAcoZoom));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Sizable());
    const QRect g = p->geometry();
    drag(p, {g.width() - 1, g.height() - 1}, {40, 30});
    EXPECT_EQ(p->geometry(), g);
    replay.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, false);
    flushReleases();
}

// The popup owns the zoom: when its display goes first, the zoom still ends (the head is told)
// and the popup goes too, touching nothing of the display.
TEST_F(SonarPopups, AcoZoomEndsWhenItsDisplayGoesFirst)
{
    // The zoom popup is built on a plot of its own, which is deleted while the popup still stands.
    SettingsRig r;
    int requests = 0;
    r.settings.OnAcoZoom = [&] { ++requests; };
    auto* display = new TSonPlot;
    display->SetClientSize(400, 400);
    display->Loaded();
    auto* f = new TfrmPopupSonarAcoZoom(&r.view, display, &r.settings);
    TfrmPopupResize::OpenResizePopup(f, &r.settings.AcoZoomFormPosn);
    QPointer<TfrmPopupSonarAcoZoom> popup(f);
    ASSERT_TRUE(f->Zoom);
    ASSERT_EQ(r.settings.AcoZoom, f->Zoom.get());
    // The pending events are handled so the showing of the popup, and its one zoom request, take
    // place.
    TestSupport::pumpPending();
    EXPECT_EQ(requests, 1) << "asked once on showing";

    // Deleting the display ends the zoom: the popup drops its zoom, the settings let go of it and
    // a second request goes out.
    delete display;
    EXPECT_FALSE(f->Zoom);
    EXPECT_EQ(r.settings.AcoZoom, nullptr);
    EXPECT_EQ(requests, 2) << "the zoom ended";
    flushReleases();
    EXPECT_FALSE(popup);
}

// The zoom display popup follows the main plot's settings until unticked, and snaps the ring
// interval to half metres.
TEST_F(SonarPopups, AcoZoomDisplayRingIntervalInHalfMetres)
{
    SettingsRig r;
    r.view.Plot().SetAcoUseMainPlotSet(true);   // as the settings load it by default
    r.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, true);
    auto* zoom = static_cast<TfrmPopupSonarAcoZoom*>(r.settings.PopupForm(TSonPlotSettings::ppAcoZoom));
    ASSERT_TRUE(zoom);
    TSonPlot& z = zoom->SonZoomPlot->Plot();
    zoom->pmDisplay->trigger();
    auto* p = static_cast<TfrmPopupSonarAcoZoomDisplay*>(
        zoom->ZoomSettings->PopupForm(TSonPlotSettings::ppAcoZoomDisplay));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->AcoZoom, zoom);
    EXPECT_TRUE(p->chkUseMainPlot->isChecked());
    // While the main plot's settings are used, the popup's own group is disabled.
    EXPECT_FALSE(p->grpAcoZoomDisplay->isEnabled());

    p->chkUseMainPlot->setChecked(false);
    EXPECT_FALSE(z.AcoUseMainPlotSet());
    EXPECT_FALSE(r.view.Plot().AcoUseMainPlotSet());
    EXPECT_TRUE(p->grpAcoZoomDisplay->isEnabled());
    z.SetRange(300);
    // The typed 1.3 snaps to 1.5; with range 300 the zoom plot then holds 20 rings.
    typeInto(p->seRings, QStringLiteral("1.3"));
    EXPECT_DOUBLE_EQ(p->seRings->value(), 1.5);
    EXPECT_EQ(z.NRangeRings(), 20u);
    EXPECT_FLOAT_EQ(z.AcoRangeRingInterval(), 1.5f);

    // The snap is to the nearest half: 1.3 goes up to 1.5, 1.2 down to 1.0, 0.6 to 0.5 and 9.8 to
    // 10.0.
    const std::pair<double, double> snaps[] = {{1.3, 1.5}, {1.2, 1.0}, {0.6, 0.5}, {9.8, 10.0}};
    for (const auto& [in, out] : snaps)
        EXPECT_DOUBLE_EQ(TfrmPopupSonarAcoZoomDisplay::SnapInterval(in), out) << in;
    r.settings.ShowPopup(TSonPlotSettings::ppAcoZoom, false);
    flushReleases();
}

// One call each hands a pointer move or a turn count to every open display popup at once.
TEST_F(SonarPopups, OpenPopupsFollowTheDisplaysPointerAndTurns)
{
    using S = TSonPlotSettings;
    SettingsRig r;
    for (S::TPlotPopup which : {S::ppCursor, S::ppMarkersAB, S::ppDisplay, S::ppPosition})
        r.settings.ShowPopup(which, true);
    auto* cursor = static_cast<TfrmPopupSonarCursor*>(r.settings.PopupForm(S::ppCursor));
    auto* markers = static_cast<TfrmPopupSonarMarkers*>(r.settings.PopupForm(S::ppMarkersAB));
    auto* position = static_cast<TfrmPopupSonarPosition*>(r.settings.PopupForm(S::ppPosition));
    TSonPlot& plot = r.view.Plot();

    plot.MouseMove(300, 100);
    PlotPopupsCursorMoved(r.settings, 300, 100);
    QString range, bearing;
    plot.GetCursorRangeBearingText(range, bearing);
    EXPECT_EQ(cursor->panRange->text(), range);

    // Marker A at (0, 100) lies 100 tenths from the origin, so the A-B popup shows 10.00 after the
    // relayed move.
    plot.Markers().SetMarkerPos(0, {0, 100});   // A dragged to 10 m
    plot.Markers().SetMarkerOn(0, true);
    // With the centre button down, the same relayed move also moves the display's centre to the
    // pointer.
    position->sbCentre->click();
    plot.MouseDown(Qt::LeftButton, 150, 160);
    PlotPopupsCursorMoved(r.settings, 150, 160);
    EXPECT_EQ(markers->panMarker1Range->text(), QStringLiteral("10.00"));
    EXPECT_EQ(plot.Centre(), QPoint(150, 160));
    plot.MouseUp(Qt::LeftButton, 150, 160);

    PlotPopupsTurnCounted(r.settings, 12);
    EXPECT_EQ(static_cast<TfrmPopupSonarDisplay*>(r.settings.PopupForm(S::ppDisplay))->cxtTurnCount->text(),
              QStringLiteral("12"));
}

// Registering the dock form fills its entry in the form class table, and that entry builds a
// TbaAcoZoomDockForm.
TEST_F(SonarPopups, AcoZoomDockPaneIsInTheFormClassTable)
{
    RegisterAcoZoomDockForm();
    ASSERT_TRUE(AppFormClasses()[atAcoZoomDock]);
    TAppFormArgs args;
    args.Owner = &host;
    std::unique_ptr<TBasicAppForm> pane(AppFormClasses()[atAcoZoomDock](args));
    ASSERT_TRUE(qobject_cast<TbaAcoZoomDockForm*>(pane.get()));
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("AcoZoom Dock Form"));
}
