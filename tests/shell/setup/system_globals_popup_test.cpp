#include "core/byte_order.h"
#include "sensors/con_globals.h"
#include "shell/setup/gps_setup.h"
#include "shell/setup/system_globals_setup.h"
#include "support/globals_fixture.h"
#include "support/pump.h"
#include "widgets/float_spin_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace {

class SystemGlobalsPopup : public ::testing::Test, public GlobalsFixture::GlobalsRig
{
protected:
    SystemGlobalsPopup()
    {
        attach(g);
        listen(peer, NodeGlobals);
        mainForm.resize(600, 500);
        mainForm.show();
        ShowSystemGlobalsSetup(g, &mainForm, true);
    }
    ~SystemGlobalsPopup() override
    {
        TConGlobals::InstallUi({});
        closePopup();
    }

    TfrmSystemGlobalsSetup* popup() const { return mainForm.findChild<TfrmSystemGlobalsSetup*>(); }
    void closePopup()
    {
        ShowSystemGlobalsSetup(g, &mainForm, false);
        TestSupport::pumpUntil([this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return popup() == nullptr;
        });
    }
    // The operator types Value into Edit.
    static void type(TFloatSpinEdit* Edit, double Value) { Edit->setValue(Value); }
    int listeners() const
    {
        return g.GravityNotify.Count() + g.LatitudeNotify.Count() + g.VOSNotify.Count() + g.DensityNotify.Count()
               + g.ManualBarometerNotify.Count();
    }

    TConGlobals g;
    GlobalsFixture::TRecordingNode peer{"peer"};
    QWidget mainForm;
};

TEST_F(SystemGlobalsPopup, OpensFilledAndSendsNothing)
{
    TfrmSystemGlobalsSetup* p = popup();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(SystemGlobalsSetupVisible(g));
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Environment"));
    EXPECT_DOUBLE_EQ(p->seManualVOS->value(), g.VOS());
    EXPECT_DOUBLE_EQ(p->seLatitude->value(), 43.2);
    EXPECT_EQ(p->panLocGravity->text(), QStringLiteral("9.8046"));
    EXPECT_TRUE(peer.Messages().empty());
    struct Range {
        TFloatSpinEdit* edit;
        double min, max, step;
    } ranges[] = {{p->seManualVOS, 1450, 1550, 0.1},   {p->seDensity, 0, 2, 0.0001},
                  {p->seManualBarometer, 800, 1200, 0.1}, {p->seLatitude, -90, 90, 0.1},
                  {p->seBarometerOffset, -100, 100, 0.1}, {p->seBarometerHeight, 0, 1000, 0.1}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.edit->objectName().toStdString());
        EXPECT_DOUBLE_EQ(r.edit->minimum(), r.min);
        EXPECT_DOUBLE_EQ(r.edit->maximum(), r.max);
        EXPECT_DOUBLE_EQ(r.edit->singleStep(), r.step);
    }
}

TEST_F(SystemGlobalsPopup, EditsGoThroughTheClampedSetters)
{
    TfrmSystemGlobalsSetup* p = popup();
    ASSERT_NE(p, nullptr);
    type(p->seManualVOS, 1460);
    EXPECT_DOUBLE_EQ(g.VOS(), 1460);
    ASSERT_EQ(peer.Messages().size(), 1u);
    EXPECT_EQ(peer.Messages()[0].u8(GlobalMsg::SubTypeAt), GlobalMsg::gsVOS);
    EXPECT_DOUBLE_EQ(LE::getF64(peer.Messages()[0].data() + GlobalMsg::ValueAt), 1460);
    type(p->seManualVOS, 1400);   // the edit stops at its own minimum, though the node takes 1400
    EXPECT_DOUBLE_EQ(g.VOS(), 1450);

    type(p->seDensity, 1.5);   // the node clamps what the edit allows
    EXPECT_DOUBLE_EQ(g.Density(), 1.15);
    EXPECT_DOUBLE_EQ(p->seDensity->value(), 1.15);   // and the edit follows

    type(p->seLatitude, 60);
    EXPECT_DOUBLE_EQ(g.Latitude(), 60);
    EXPECT_EQ(p->panLocGravity->text(), QString::number(TConGlobals::GravityAt(60), 'f', 4));

    // Offset and height correct the barometer and change no control.
    const double before = g.CorrectedBarometer();
    const QString vos = p->seManualVOS->text(), baro = p->seManualBarometer->text();
    type(p->seBarometerOffset, 5);
    type(p->seBarometerHeight, 100);
    EXPECT_DOUBLE_EQ(g.BarometerOffset(), 5);
    EXPECT_DOUBLE_EQ(g.BarometerHeight(), 100);
    EXPECT_NE(g.CorrectedBarometer(), before);
    EXPECT_EQ(p->seManualVOS->text(), vos);
    EXPECT_EQ(p->seManualBarometer->text(), baro);
}

TEST_F(SystemGlobalsPopup, FollowsChangesFromElsewhereExceptInTheFocusedEdit)
{
    TfrmSystemGlobalsSetup* p = popup();
    ASSERT_NE(p, nullptr);
    g.SetVOS(1500);
    g.SetDensity(1.03);
    g.SetManualBarometer(1005);
    EXPECT_DOUBLE_EQ(p->seManualVOS->value(), 1500);
    EXPECT_DOUBLE_EQ(p->seDensity->value(), 1.03);
    EXPECT_DOUBLE_EQ(p->seManualBarometer->value(), 1005);
    peer.Clear();

    mainForm.activateWindow();
    p->seLatitude->setFocus();
    ASSERT_TRUE(TestSupport::pumpUntil([p] { return p->seLatitude->hasFocus(); }));
    g.SetLatitude(10);
    EXPECT_DOUBLE_EQ(p->seLatitude->value(), 43.2);   // the operator is typing there
    EXPECT_EQ(p->panLocGravity->text(), QString::number(TConGlobals::GravityAt(10), 'f', 4));
    // Showing the values sends nothing back.
    for (const TConMsg& m : peer.Messages())
        EXPECT_EQ(m.u8(GlobalMsg::SubTypeAt), GlobalMsg::gsLatitude);
    EXPECT_EQ(peer.Messages().size(), 1u);
}

TEST_F(SystemGlobalsPopup, ListensOnlyWhileItExists)
{
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(listeners(), 5);
    g.ToggleEnvironment(&mainForm);   // without the shell's hooks the node does nothing
    EXPECT_NE(popup(), nullptr);
    closePopup();
    EXPECT_FALSE(SystemGlobalsSetupVisible(g));
    EXPECT_EQ(listeners(), 0);
    g.SetLatitude(20);   // reaches no freed popup

    InstallGlobalsUi();
    g.ToggleEnvironment(&mainForm);
    EXPECT_NE(popup(), nullptr);
    EXPECT_TRUE(g.IsEnvironmentVisible());
    EXPECT_EQ(listeners(), 5);
    g.ToggleEnvironment(&mainForm);
    EXPECT_TRUE(TestSupport::pumpUntil([this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return popup() == nullptr;
    }));
    EXPECT_EQ(listeners(), 0);
    TConGlobals::InstallUi({});
}

// The program's hooks: the node's GPSSetup runs the shell's dialog, and saves what it changed.
TEST_F(SystemGlobalsPopup, InstalledHooksOpenTheGpsSetupDialog)
{
    InstallGlobalsUi();
    bool opened = false;
    std::function<void()> poll = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmGPSSetup*>(w); d && d->isVisible()) {
                opened = true;
                d->cbHeading->setCurrentIndex(1);
                d->reject();
                return;
            }
        QTimer::singleShot(5, poll);
    };
    QTimer::singleShot(0, poll);
    g.GPSSetup();
    TConGlobals::InstallUi({});
    EXPECT_TRUE(opened);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("GPS"), QStringLiteral("HeadingMsg"), 0), 1);
}

} // namespace
