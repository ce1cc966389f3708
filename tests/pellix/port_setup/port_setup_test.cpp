// The Port Setup dialog: its logic through a recording view, its form offscreen.

#include "pellix/port_setup/port_setup.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/port_setup/port_setup_view.h"
#include "pellix/port_setup/system_setup_form.h"

#include "core/registry_ctrl.h"
#include "links/dc_com_port.h"
#include "pellix/channels/channel_manager.h"
#include "platform/reg_tree.h"
#include "support/link_hook_capture.h"
#include "support/port_table_scope.h"
#include "support/pty_pair.h"
#include "support/pump.h"
#include "support/scripted_shell_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace Pellix;

namespace {

// Records what TPortSetup sends to its view. ShowPorts copies the values into both shown and
// edited, so a test edits edited after Show to play a user changing the controls.
struct RecordingPortSetupView : TPortSetupView
{
    // Empty until the logic calls SetOkEnabled, so "never called" can be told apart from false.
    std::optional<bool> okEnabled;
    TPortSetupValues shown;
    // Holds the values the "controls" give back when the logic reads them.
    TPortSetupValues edited;   // what the "controls" hold when read
    bool auxEnabled = false, auxOpen = false;
    QString auxPort;
    int auxType = -1;
    // How many times FocusAux was called.
    int focused = 0;
    QStringList errors;

    void SetOkEnabled(bool Enabled) override { okEnabled = Enabled; }
    void ShowPorts(const TPortSetupValues& V) override { shown = edited = V; }
    // Copies only the eight fields the dialog shows, so the other fields of V keep the values the
    // logic had.
    void ReadPorts(TPortSetupValues& V) const override
    {
        // Only what the dialog shows; the hidden values stay the logic's.
        V.SonarPort = edited.SonarPort;
        V.SonarBaud = edited.SonarBaud;
        V.GpsEnabled = edited.GpsEnabled;
        V.GpsBaud = edited.GpsBaud;
        V.GpsPort = edited.GpsPort;
        V.NavEnabled = edited.NavEnabled;
        V.NavBaud = edited.NavBaud;
        V.NavPort = edited.NavPort;
    }
    void ShowAux(bool Enabled, bool Open, const QString& PortText, int AuxType) override
    {
        auxEnabled = Enabled;
        auxOpen = Open;
        auxPort = PortText;
        auxType = AuxType;
    }
    void ShowAuxPort(const QString& PortText) override { auxPort = PortText; }
    void FocusAux() override { ++focused; }
    void ShowError(const QString& Text) override { errors << Text; }
};

struct PortSetupRig
{
    TestSupport::PortTableScope ports;
    TestSupport::LinkHookCapture hooks;
    Registry::RegHive hive;
    TRegistryCtrl store{nullptr, &hive};
    // Relative keys such as "Comms\\Qelm_1" resolve under the Pellix root.
    PortSetupRig() { store.SetRegPath(Pellix::PellixRootPath); }
};

} // namespace

TEST(AuxChannels, PortSetupShowsDefaultsAndCheckedStoredValues)
{
    PortSetupRig rig;
    {
        RecordingPortSetupView view;
        // No channel manager, a store present.
        TPortSetup logic(view, nullptr, &rig.store);
        logic.Show();
        // An empty hive shows all defaults: sonar baud index 12 and GPS port 2.
        EXPECT_EQ(view.okEnabled, true);
        EXPECT_EQ(view.shown, TPortSetupValues{});
        EXPECT_EQ(view.shown.SonarBaud, 12);
        EXPECT_EQ(view.shown.GpsPort, 2);
        // Without channels, the aux group is shown disabled.
        EXPECT_FALSE(view.auxEnabled);   // no channels: the aux group greyed
    }
    {
        RecordingPortSetupView view;   // no store: nothing to write, OK disabled
        TPortSetup logic(view, nullptr, nullptr);
        logic.Show();
        EXPECT_EQ(view.okEnabled, false);
        EXPECT_EQ(view.shown, TPortSetupValues{});
    }
    // Values the fields cannot show read as their defaults.
    const struct {
        const char* key;
        const char* name;
        int value;
    } bad[] = {{"Comms\\Qelm_1", "Port", 0},   {"Comms\\Qelm_1", "Baud", 13}, {"Comms\\GPS_1", "Port", 100},
               {"Comms\\GPS_1", "Baud", 255}, {"Comms\\Nav_1", "Port", -4},  {"Comms\\Nav_1", "Baud", 200}};
    for (const auto& b : bad) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(b.key, b.name).toStdString());
        Registry::RegHive hive;
        TRegistryCtrl store{nullptr, &hive};
        // Baud is stored as a byte and Port as an integer, the same forms the logic writes.
        if (QLatin1String(b.name) == QLatin1String("Baud"))
            store.WriteByte(b.key, b.name, uint8_t(b.value));
        else
            store.WriteInteger(b.key, b.name, b.value);
        EXPECT_EQ(LoadPortSetup(store), TPortSetupValues{});
    }
}

TEST(AuxChannels, PortSetupWritesTheKeysOnOkOnly)
{
    PortSetupRig rig;
    // These values are not in the dialog. ComRxSleepTime and ComV3Mode must survive Accept
    // unchanged.
    rig.store.WriteInteger("Comms\\Qelm_1", "ComRxSleepTime", 7);   // not shown: kept
    rig.store.WriteBool("Comms\\Qelm_1", "ComV3Mode", true);
    RecordingPortSetupView view;
    TPortSetup logic(view, nullptr, &rig.store);
    logic.Show();
    view.edited.SonarPort = 12;
    view.edited.GpsEnabled = true;
    view.edited.GpsPort = 3;
    view.edited.GpsBaud = 5;
    view.edited.NavEnabled = true;
    view.edited.NavPort = 4;
    // GPS on port 3 and navigation on port 4 do not conflict, so CloseQuery allows closing. Accept
    // does the writing.
    ASSERT_TRUE(logic.CloseQuery());
    logic.Accept();

    const struct {
        const char* key;
        const char* name;
        int value;
        bool isByte;
    } written[] = {
        {"Comms\\Qelm_1", "ComDevice", 1, true}, {"Comms\\Qelm_1", "Baud", 12, true}, {"Comms\\Qelm_1", "Port", 12, false},
        {"Comms\\Qelm_1", "ComRxSleepTime", 7, false}, {"Comms\\GPS_1", "ComDevice", 2, true}, {"Comms\\GPS_1", "Baud", 5, true},
        {"Comms\\GPS_1", "Port", 3, false}, {"Comms\\Nav_1", "ComDevice", 5, true}, {"Comms\\Nav_1", "Baud", 6, true},
        {"Comms\\Nav_1", "Port", 4, false},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(w.key, w.name).toStdString());
        // Defaults of 99 and -99 differ from every expected value, so a missing key fails the
        // check.
        EXPECT_EQ(w.isByte ? rig.store.ReadByte(w.key, w.name, 99) : rig.store.ReadInteger(w.key, w.name, -99), w.value);
    }
    const struct {
        const char* key;
        const char* name;
        bool value;
    } flags[] = {{"Comms\\Qelm_1", "Enabled", true}, {"Comms\\Qelm_1", "ComV3Mode", true},
                 {"Comms\\Qelm_1", "ComUseEventChar", false}, {"Comms\\GPS_1", "Enabled", true},
                 {"Comms\\Nav_1", "Enabled", true}};
    for (const auto& f : flags) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(f.key, f.name).toStdString());
        // ValueExists first, so a missing flag fails apart from a wrong one.
        ASSERT_TRUE(rig.store.ValueExists(f.key, f.name));
        EXPECT_EQ(rig.store.ReadBool(f.key, f.name, !f.value), f.value);
    }
}

TEST(AuxChannels, GpsAndNavigationOnOnePortBlockOkAndCancel)
{
    const struct {
        const char* name;
        bool gps, nav;
        int gpsPort, navPort;
        bool blocked;
    } cases[] = {
        {"both enabled on one port", true, true, 3, 3, true},
        {"GPS disabled", false, true, 3, 3, false},
        {"navigation disabled", true, false, 3, 3, false},
        {"two ports", true, true, 3, 4, false},
    };
    // A conflict needs both GPS and navigation enabled on the same port number. Either one
    // disabled, or two different ports, passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortSetupRig rig;
        RecordingPortSetupView view;
        TPortSetup logic(view, nullptr, &rig.store);
        logic.Show();
        view.edited.GpsEnabled = c.gps;
        view.edited.NavEnabled = c.nav;
        view.edited.GpsPort = c.gpsPort;
        view.edited.NavPort = c.navPort;
        EXPECT_EQ(logic.CloseQuery(), !c.blocked);
        // A blocked close shows exactly this one message; a passing close shows none.
        EXPECT_EQ(view.errors, c.blocked ? QStringList{"Conflicting COM Ports!"} : QStringList{});
    }
}

// The form: a conflict keeps the dialog open on OK and on Cancel alike; fixing it lets Cancel
// close without writing anything.
TEST(AuxChannels, PortSetupFormBlocksOkAndCancelOnAConflict)
{
    PortSetupRig rig;
    // prompts.told collects the text of every message the form shows.
    TestSupport::TScriptedShellPrompts prompts;
    TfrmSystemSetup form(nullptr, &rig.store);
    form.show();
    EXPECT_TRUE(form.btnOK->isEnabled());
    // 13 baud entries; the default indexes show 115200 for the sonar and 9600 for GPS.
    EXPECT_EQ(form.cmbComBaud->count(), 13);
    EXPECT_EQ(form.cmbComBaud->currentText(), "115200");
    EXPECT_EQ(form.cmbGpsBaud->currentText(), "9600");
    EXPECT_FALSE(form.gbAux->isEnabled());
    form.cbGpsPortEnabled->setChecked(true);
    form.cbNavPortEnabled->setChecked(true);
    form.seGpsPort->setValue(5);
    form.seNavPort->setValue(5);

    // While the conflict stands, OK and Cancel both leave the form open and repeat the message.
    for (QPushButton* b : {form.btnOK, form.btnCancel}) {
        SCOPED_TRACE(b->text().toStdString());
        prompts.told.clear();
        b->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(prompts.told, QStringList{"Conflicting COM Ports!"});
    }
    // Disabling navigation ends the conflict. Cancel then closes as Rejected and writes no GPS
    // key.
    form.cbNavPortEnabled->setChecked(false);
    form.btnCancel->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(rig.store.KeyExists("Comms", "GPS_1"));

    // Shown again it loads the store afresh; OK writes.
    form.show();
    // Shown again, the form reads the store anew, and Cancel wrote nothing.
    EXPECT_FALSE(form.cbGpsPortEnabled->isChecked());
    form.cbGpsPortEnabled->setChecked(true);
    form.seGpsPort->setValue(11);
    form.btnOK->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(rig.store.ReadInteger("Comms\\GPS_1", "Port", 0), 11);
    EXPECT_TRUE(rig.store.ReadBool("Comms\\GPS_1", "Enabled", false));
    // GPS is written with ComDevice 2, the same value the logic test expects.
    EXPECT_EQ(rig.store.ReadByte("Comms\\GPS_1", "ComDevice", 0), 2);
}

// The aux output port acts at once: enabling opens channel 1, the type goes to the manager,
// Setup opens the port's own dialog and the field shows the whole port number after it.
TEST(AuxChannels, PortSetupAuxGroupActsAtOnceAndShowsTheWholePortNumber)
{
    PortSetupRig rig;
    // A pseudo-terminal pair for port 12, the number the setup hook picks below, so opening
    // channel 1 can connect.
    TestSupport::PtyPair pty(12);
    ASSERT_TRUE(pty.ok());
    TChannelManager channels(&rig.store);
    channels.LoadAllChannels();
    TfrmSystemSetup form(&channels, &rig.store);
    form.show();
    EXPECT_TRUE(form.gbAux->isEnabled());
    EXPECT_FALSE(form.cbAuxPortEnabled->isChecked());
    EXPECT_EQ(form.edAuxPort->text(), "1");
    EXPECT_EQ(form.cmbAuxType->currentText(), "Sonar Aux");

    // Replaces the port's own setup dialog: it picks port 12 and reports acceptance.
    rig.hooks.setupDialog = [](TDcComPort* port) {
        port->SetPort(12);
        return true;
    };
    form.btnSetupChan1->click();
    EXPECT_EQ(form.edAuxPort->text(), "12");   // the whole number, not its first digit
    // Enabling the aux port opens channel 1 at once, without waiting for OK.
    form.cbAuxPortEnabled->click();
    EXPECT_TRUE(channels.IsOpen(1));
    EXPECT_TRUE(channels.Port(1)->Connected());
    // In Qt, setCurrentIndex does not emit activated, so the test emits it to play the user's
    // choice.
    form.cmbAuxType->setCurrentIndex(2);
    emit form.cmbAuxType->activated(2);
    EXPECT_EQ(channels.AuxType(), atAuxCursor);

    // Cancel leaves the aux port as set.
    form.btnCancel->click();
    EXPECT_TRUE(channels.IsOpen(1));
}

// Run modally as the window runs it: the channels are saved whichever way it closed.
TEST(AuxChannels, ShowPortSetupSavesTheChannelsOnCancel)
{
    PortSetupRig rig;
    TChannelManager channels(&rig.store);
    channels.SetAuxType(1);
    bool answered = false;
    // Runs once the modal loop of ShowPortSetup is running. It finds the dialog as the active
    // modal widget and cancels it. A failed assertion here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmSystemSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answered = true;
        dialog->btnCancel->click();
    });
    // Returns false when cancelled.
    EXPECT_FALSE(ShowPortSetup(channels));
    EXPECT_TRUE(answered);
    // All four channels have a stored Port even after Cancel, while no Comms port key was written.
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(rig.store.ValueExists(QStringLiteral("Channels\\Channel %1").arg(n), "Port")) << n;
    EXPECT_FALSE(rig.store.KeyExists("Comms", "Qelm_1"));
}
