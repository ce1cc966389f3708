/*
 * Tests the GPS setup dialog against a TConGlobals node: the controls show g.GPS, edits go into
 * g.GPS as they are made, and the node saves them whichever button closed the dialog. Unticking
 * the lat/lon-to-EN box disables the related choices but keeps the stored values, and the static
 * UpdateControls rule is checked case by case. The fixture attaches the node to the globals rig,
 * and teardown installs an empty UI set so later tests do not reach ShowGPSSetup. runSetup
 * installs the dialog and schedules a timer that polls for it every 5 ms while g.GPSSetup() runs,
 * then hands it to Act, which must close it.
 */
#include "sensors/con_globals.h"
#include "sensors/merc_defs.h"
#include "shell/setup/gps_setup.h"
#include "support/globals_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace {

class GpsSetupDialog : public ::testing::Test, public GlobalsFixture::GlobalsRig
{
protected:
    GpsSetupDialog() { attach(g); }
    // Clears the UI hooks installed by runSetup.
    ~GpsSetupDialog() override { TConGlobals::InstallUi({}); }

    // Runs the node's GPSSetup with the shell's dialog; Act works on the open dialog and closes it.
    void runSetup(const std::function<void(TfrmGPSSetup&)>& Act)
    {
        TConGlobals::InstallUi({&ShowGPSSetup, {}, {}});
        bool acted = false;
        // Checks the top-level widgets for a visible setup dialog, acts once and stops. If none is
        // found, it schedules itself again. acted records whether Act ran, so a dialog that never
        // opened fails the test.
        std::function<void()> poll = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<TfrmGPSSetup*>(w); d && d->isVisible()) {
                    acted = true;
                    Act(*d);
                    return;
                }
            QTimer::singleShot(5, poll);
        };
        QTimer::singleShot(0, poll);
        g.GPSSetup();
        EXPECT_TRUE(acted);
    }
    // A missing value reads as -1, so it cannot pass for a stored 0.
    int saved(const char* Name) { return reg.ReadInteger(QStringLiteral("GPS"), QLatin1String(Name), -1); }

    TConGlobals g;
};

TEST_F(GpsSetupDialog, ControlsShowTheNodesSettings)
{
    // The fields are, in order: LLtoEN, IsUTM, VertDatum, Ellipsoid, then the LatLon, CogSog,
    // Heading and SetTime sentence codes.
    g.GPS = {true, false, 7, 3, 2, 1, 1, 4};   // LLtoEN, national grid, datum 7, ellipsoid 3, sentences
    TfrmGPSSetup d(g);
    // Each sentence combo's index is the stored code itself, so LatLon 2 selects index 2 and
    // SetTime 4 selects "$GPZDA".
    EXPECT_EQ(d.cbLatLon->currentIndex(), 2);
    EXPECT_EQ(d.cbCogSog->currentIndex(), 1);
    EXPECT_EQ(d.cbHeading->currentIndex(), 1);
    EXPECT_EQ(d.cbSetTime->currentIndex(), 4);
    EXPECT_EQ(d.cbSetTime->currentText(), QStringLiteral("$GPZDA"));
    EXPECT_EQ(d.cbEllipsoid->currentIndex(), 3);
    EXPECT_EQ(d.cbVertDatum->currentText(), QStringLiteral("Fair Isle"));
    EXPECT_TRUE(d.ckbLLtoEN->isChecked());
    EXPECT_FALSE(d.radUTM->isChecked());
    EXPECT_TRUE(d.radOSGB->isChecked());
    // With the national grid chosen, the stacked widget shows the OSGB group. Vertical datum is
    // enabled, the ellipsoid is disabled and its areas text is blank, as UpdateControls gives for
    // LLtoEN on and UTM off.
    EXPECT_EQ(d.conversions->currentWidget(), d.gbOSGB);
    EXPECT_TRUE(d.cbVertDatum->isEnabled());
    EXPECT_FALSE(d.cbEllipsoid->isEnabled());
    EXPECT_TRUE(d.stEllipsoidAreas->text().isEmpty());
    // Both groups live in the one place.
    EXPECT_EQ(d.conversions->indexOf(d.gbUTM) >= 0 && d.conversions->indexOf(d.gbOSGB) >= 0, true);
    // The national grid group names our own transform.
    const QString transform = d.gbOSGB->findChild<QLabel*>(QStringLiteral("lbTransform"))->text();
    EXPECT_TRUE(transform.contains(QStringLiteral("PROJ")));
}

// Changes apply as they are made, and the node saves them whichever button closed the dialog.
TEST_F(GpsSetupDialog, ChangesAreStoredAndSavedOnOkAndOnCancel)
{
    // The same edits run once closed with OK and once with Cancel. g.GPS is reset and saved first,
    // so each pass starts from the same stored values.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        g.GPS = {false, true, 0, 9, 1, 1, 0, 0};
        g.SaveGPSSettings();
        runSetup([ok](TfrmGPSSetup& d) {
            d.cbLatLon->setCurrentIndex(0);   // "None": the first position sentence that comes
            d.cbCogSog->setCurrentIndex(2);
            d.cbHeading->setCurrentIndex(1);
            d.cbSetTime->setCurrentIndex(3);
            // Clicking flips LLtoEN from false to true, and clicking the OSGB radio clears IsUTM.
            d.ckbLLtoEN->click();
            d.cbEllipsoid->setCurrentIndex(6);
            d.radOSGB->click();
            d.cbVertDatum->setCurrentIndex(11);
            if (ok)
                d.accept();
            else
                d.reject();
        });
        EXPECT_EQ(g.GPS.LatLonMsg, 0);
        EXPECT_EQ(saved("LatLonMsg"), 0);
        EXPECT_EQ(saved("CogSogMsg"), 2);
        EXPECT_EQ(saved("HeadingMsg"), 1);
        EXPECT_EQ(saved("SetTimeMsg"), 3);
        EXPECT_EQ(saved("Ellipsoid"), 6);
        EXPECT_EQ(saved("VertDatum"), 11);
        EXPECT_TRUE(reg.ReadBool(QStringLiteral("GPS"), QStringLiteral("LLtoEN"), false));
        EXPECT_FALSE(reg.ReadBool(QStringLiteral("GPS"), QStringLiteral("IsUTM"), true));
    }
}

TEST_F(GpsSetupDialog, UntickingLatLonToENDisablesTheChoicesAndKeepsTheStoredValues)
{
    g.GPS = {true, true, 5, 7, 0, 0, 0, 0};
    TfrmGPSSetup d(g);
    EXPECT_TRUE(d.cbEllipsoid->isEnabled());
    // The areas label shows the text of list entry 7, the stored ellipsoid.
    EXPECT_EQ(d.stEllipsoidAreas->text(), QString::fromLatin1(MercDefs::Ellipsoids[7].Areas));
    d.ckbLLtoEN->click();
    EXPECT_FALSE(g.GPS.LLtoEN);
    EXPECT_FALSE(d.cbEllipsoid->isEnabled());
    EXPECT_FALSE(d.cbVertDatum->isEnabled());
    EXPECT_FALSE(d.radUTM->isEnabled());
    EXPECT_FALSE(d.radOSGB->isEnabled());
    EXPECT_TRUE(d.stEllipsoidAreas->text().isEmpty());
    EXPECT_EQ(g.GPS.Ellipsoid, 7);
    EXPECT_EQ(g.GPS.VertDatum, 5);
    // The disabled controls leave Ellipsoid, VertDatum and IsUTM as they were.
    EXPECT_TRUE(g.GPS.IsUTM);
}

TEST_F(GpsSetupDialog, UpdateControlsRule)
{
    // The area text of list entry 9. It is expected only when LLtoEN and UTM are both on and the
    // ellipsoid code is in the list; a code of -1 gives empty text.
    const QString wgs84 = QString::fromLatin1(MercDefs::Ellipsoids[9].Areas);
    struct Case {
        bool llToEN, isUTM;
        int ellipsoid;
        TfrmGPSSetup::TControlState want;
    } cases[] = {
        {true, true, 9, {true, false, true, true, wgs84}},
        {true, false, 9, {false, true, false, true, {}}},
        {false, true, 9, {false, false, true, false, {}}},
        {false, false, 9, {false, false, false, false, {}}},
        {true, true, -1, {true, false, true, true, {}}},   // a stored code outside the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.llToEN << c.isUTM << c.ellipsoid);
        EXPECT_EQ(TfrmGPSSetup::UpdateControls(c.llToEN, c.isUTM, c.ellipsoid), c.want);
    }
}

} // namespace
