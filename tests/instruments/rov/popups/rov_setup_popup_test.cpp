/*
 * Tests for the ROV setup popup, driven by stored control maps. Each fixture keeps an in-memory
 * registry hive, a host that hands the popup that registry and the control-map key, and a view
 * that records every call. A test writes slots under the scripted stick's product and opens a
 * TRovSetup. It then drives BoxChanged, PageChanged, TestTick and Close, and reads back the view,
 * the live map or a fresh map from the registry. The last two tests go through the real
 * TfrmPopupVideoRayAppSetup form, its combo boxes, hint box and timer.
 */
#include "instruments/rov/popups/popup_video_ray_app_setup.h"
#include "instruments/rov/popups/rov_setup.h"
#include "instruments/rov/popups/rov_setup_host.h"
#include "scene/joystick/vr_joy_stick_map.h"

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"

#include "support/pump.h"
#include "support/scripted_joystick.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTabWidget>

#include <map>
#include <memory>

namespace {

using Map = TVRJoyStickMap;
using Registry::RegValue;
using TestSupport::TScriptedJoystick;

// Maps are stored one subkey per stick product below this key; store appends "Test Stick", the
// product the scripted stick reports.
const QString rovControlMapKey = QStringLiteral("\\Software\\Brantel\\Velkor\\Apps\\ROV\\ROV\\ControlMap");

// The pane's form as the popup sees it.
class TTestHost : public QObject, public TRovSetupHost
{
public:
    // SetShowHint writes the hints field, so a test can see the form's hint box reach the host;
    // hints starts true.
    explicit TTestHost(TRegistryCtrl* Reg) : reg(Reg) {}
    TRegistryCtrl* SettingsStore() override { return reg; }
    QString ControlMapKey() const override { return rovControlMapKey; }
    bool ShowHint() const override { return hints; }
    void SetShowHint(bool On) override { hints = On; }

    TRegistryCtrl* reg;
    bool hints = true;
};

class TRecordingSetupView : public TRovSetupView
{
public:
    void ShowHints(bool On) override { hints = On; }
    void ShowDevice(const QString& P, const QString& T) override
    {
        product = P;
        type = T;
    }
    // Keyed by box id; a later call for the same box overwrites both the list and the index.
    void ShowBox(int Box, const QStringList& Items, int Index) override
    {
        items[Box] = Items;
        chosen[Box] = Index;
    }
    void ShowControlPanelEnabled(bool On) override { panel = On; }
    void RunTestTimer(bool On) override { timer = On; }
    void ShowTestValue(int Label, const QString& Text) override { tests[Label] = Text; }

    bool hints = true, panel = true, timer = true;
    QString product = QStringLiteral("<none>"), type = QStringLiteral("<none>");
    std::map<int, QStringList> items;
    std::map<int, int> chosen;
    std::map<int, QString> tests;
};

class RovSetupPopup : public ::testing::Test
{
protected:
    // Opens the key with creation allowed and stores the slot as a DWORD under the given name.
    void store(const QString& Name, int Slot)
    {
        hive.openKey(Registry::Root::CurrentUser, rovControlMapKey + QStringLiteral("\\Test Stick"), true)
            ->setValue(Name, Registry::REG_DWORD, RegValue::dwordData(uint32_t(Slot)));
    }
    // Reads the popup's live map rather than the registry; a value of -1 marks an unassigned slot.
    int slot(int Slot) const { return setup->Map()->Slots[size_t(Slot)]; }
    // Create is what fills the view from the stored map, so every test checks the view only after
    // open.
    void open()
    {
        setup = std::make_unique<TRovSetup>(view, &host);
        setup->Create();
    }

    // Outlives every map of the test.
    TScriptedJoystick stick;
    // Declaration order matters: reg points at hive and host at reg, so each must be built before
    // the next, and setup is destroyed before all of them.
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TTestHost host{&reg};
    TRecordingSetupView view;
    std::unique_ptr<TRovSetup> setup;
};

} // namespace

TEST_F(RovSetupPopup, FillsTheBoxesFromTheStoredMap)
{
    store(QStringLiteral("YawAxis"), 2);
    store(QStringLiteral("ZoomOutButton"), 7);
    store(QStringLiteral("ThrustAxis"), 9);   // not on this stick
    host.hints = false;
    open();
    EXPECT_FALSE(view.hints);
    EXPECT_FALSE(view.panel);
    EXPECT_FALSE(view.timer);
    EXPECT_EQ(view.product.toStdString(), "Test Stick");
    EXPECT_EQ(view.type.toStdString(), "Game Pad");
    // Box index n stands for axis slot n-1, with index 0 reserved for "None"; YawAxis 2 is
    // therefore chosen at index 3 ("Axis 3") and ZoomOutButton 7 at index 8.
    EXPECT_EQ(view.items[TRovSetup::bxVert], (QStringList{"None", "Axis 1", "Axis 2", "Axis 3"}));
    EXPECT_EQ(view.items[TRovSetup::bxZoomIn].size(), 9);
    EXPECT_EQ(view.items[TRovSetup::bxZoomIn][8].toStdString(), "Button 8");
    // Boxes with nothing stored, Vert and OpenManip, sit at index 0, and so does Thrust, whose
    // slot 9 is past the stick's three axes.
    const std::map<int, int> chosen = {{TRovSetup::bxThrust, 0},  {TRovSetup::bxYaw, 3},  {TRovSetup::bxVert, 0},
                                       {TRovSetup::bxOpenManip, 0}, {TRovSetup::bxZoomOut, 8}};
    for (const auto& [box, index] : chosen)
        EXPECT_EQ(view.chosen[box], index) << TRovSetup::Boxes[size_t(box)].Name;

    // The slot outside the stick shows "None" and is kept until it is changed.
    setup->Close();
    // The map is read fresh from the registry, so this checks what Close wrote back.
    Map pane(&reg, rovControlMapKey);
    EXPECT_EQ(pane.Slots[Map::slThrustAxis], 9);
}

TEST_F(RovSetupPopup, AnObjectHeldInTheGroupIsRefused)
{
    store(QStringLiteral("ThrustAxis"), 0);
    store(QStringLiteral("FocusNearButton"), 3);
    open();

    view.chosen[TRovSetup::bxYaw] = 1;
    // Index 1 is axis slot 0, which Thrust holds, so the yaw slot stays -1 and the view is reset
    // to "None".
    setup->BoxChanged(TRovSetup::bxYaw, 1);   // Thrust's axis
    EXPECT_EQ(slot(Map::slYawAxis), -1);
    EXPECT_EQ(view.chosen[TRovSetup::bxYaw], 0);
    EXPECT_EQ(slot(Map::slThrustAxis), 0);

    // Choosing the object the box already holds clears the slot as well, which frees axis 0 for
    // Yaw.
    setup->BoxChanged(TRovSetup::bxThrust, 1);   // its own axis again
    EXPECT_EQ(slot(Map::slThrustAxis), -1);
    EXPECT_EQ(view.chosen[TRovSetup::bxThrust], 0);
    setup->BoxChanged(TRovSetup::bxYaw, 1);
    EXPECT_EQ(slot(Map::slYawAxis), 0);
    setup->BoxChanged(TRovSetup::bxYaw, 0);
    EXPECT_EQ(slot(Map::slYawAxis), -1);

    // FocusNear's button cannot be chosen in any button box; an axis box is another group.
    for (int b = TRovSetup::bxOpenManip; b < TRovSetup::BoxCount; ++b) {
        view.chosen[b] = 4;
        setup->BoxChanged(b, 4);
        EXPECT_EQ(slot(TRovSetup::Boxes[size_t(b)].Slot), -1) << TRovSetup::Boxes[size_t(b)].Name;
        EXPECT_EQ(view.chosen[b], 0) << TRovSetup::Boxes[size_t(b)].Name;
    }
    // Index 3 gives axis slot 2, which no axis box holds, even though a button box holds button
    // slot 3.
    setup->BoxChanged(TRovSetup::bxVert, 4 - 1);
    EXPECT_EQ(slot(Map::slDepthAxis), 2);
}

TEST_F(RovSetupPopup, TestPageShowsTheMappedValuesWhenTheStickReads)
{
    store(QStringLiteral("ThrustAxis"), 0);
    store(QStringLiteral("TiltUpButton"), 1);
    open();
    setup->PageChanged(TRovSetup::pgTest);
    EXPECT_TRUE(view.timer);
    // The full-negative axis reads as thrust -1000, and the held button reads 128 on the Tilt Up
    // label (label 4).
    stick.SetAxis(0, -32768);
    stick.SetButton(1, true);
    setup->TestTick();
    EXPECT_EQ(view.tests[0].toStdString(), "thrust: -1000");
    EXPECT_EQ(view.tests[1].toStdString(), "Yaw: 0");
    EXPECT_EQ(view.tests[4].toStdString(), "Tilt Up: 128");
    EXPECT_EQ(view.tests[9].toStdString(), "Close Manipulator: 0");

    stick.Unplug();
    view.tests.clear();
    // With the stick unplugged, a tick writes no label at all.
    setup->TestTick();
    EXPECT_TRUE(view.tests.empty());
    setup->PageChanged(TRovSetup::pgJoystick);
    EXPECT_FALSE(view.timer);
}

TEST_F(RovSetupPopup, WithoutAJoystickOnlyNoneAndNothingSaved)
{
    stick.Unplug();
    open();
    EXPECT_TRUE(view.product.isEmpty());
    EXPECT_TRUE(view.type.isEmpty());
    for (int b = 0; b < TRovSetup::BoxCount; ++b)
        EXPECT_EQ(view.items[b], QStringList{"None"});
    setup->PageChanged(TRovSetup::pgTest);
    setup->TestTick();
    EXPECT_TRUE(view.tests.empty());
    setup->Close();
    // With no device, Close creates no control-map key.
    EXPECT_FALSE(hive.keyExists(Registry::Root::CurrentUser, rovControlMapKey));
}

TEST_F(RovSetupPopup, FormRunsTheTimerOnlyOnTheTestPage)
{
    store(QStringLiteral("ThrustAxis"), 0);
    TfrmPopupVideoRayAppSetup form(nullptr, &host);
    // Tab 0 is titled "Joytick" exactly as the form spells it.
    EXPECT_EQ(form.PageCtrl()->tabText(0).toStdString(), "Joytick");
    EXPECT_FALSE(form.Timer().isActive());
    EXPECT_FALSE(form.ControlPanelButton()->isEnabled());

    form.PageCtrl()->setCurrentIndex(1);
    EXPECT_TRUE(form.Timer().isActive());
    EXPECT_EQ(form.Timer().interval(), 100);
    stick.SetAxis(0, 32767);
    // pumpUntil runs events until the 100 ms timer has refreshed the label; the full-positive axis
    // shows thrust 1000.
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return form.TestLabel(0)->text() == QStringLiteral("thrust: 1000"); }))
        << form.TestLabel(0)->text().toStdString();

    form.PageCtrl()->setCurrentIndex(0);
    EXPECT_FALSE(form.Timer().isActive());
}

TEST_F(RovSetupPopup, FormHintsAndChoicesReachThePaneAndItsNextMap)
{
    store(QStringLiteral("ThrustAxis"), 0);
    auto form = std::make_unique<TfrmPopupVideoRayAppSetup>(nullptr, &host);
    EXPECT_TRUE(form->HintsBox()->isChecked());
    form->HintsBox()->click();
    EXPECT_FALSE(host.hints);

    QComboBox* yaw = form->findChild<QComboBox*>(QStringLiteral("Yaw_cbx"));
    QComboBox* thrust = form->findChild<QComboBox*>(QStringLiteral("Thrust_cBx"));
    QComboBox* camera = form->findChild<QComboBox*>(QStringLiteral("cycleCam_cbx"));
    ASSERT_TRUE(yaw && thrust && camera);
    // The stored ThrustAxis 0 shows at index 1.
    EXPECT_EQ(thrust->currentIndex(), 1);
    // setCurrentIndex only moves the box; the emitted activated signal stands in for the user's
    // pick, which the popup checks.
    yaw->setCurrentIndex(1);
    emit yaw->activated(1);   // Thrust's axis: refused
    EXPECT_EQ(yaw->currentIndex(), 0);
    EXPECT_EQ(yaw->currentText().toStdString(), "None");
    yaw->setCurrentIndex(3);
    emit yaw->activated(3);
    camera->setCurrentIndex(8);
    emit camera->activated(8);
    // Destroying the form saves the map. Yaw index 3 becomes slot 2 and camera index 8 becomes
    // button 7. ZoomIn was never chosen and stays -1.
    form.reset();

    Map pane(&reg, rovControlMapKey);
    EXPECT_EQ(pane.Slots[Map::slThrustAxis], 0);
    EXPECT_EQ(pane.Slots[Map::slYawAxis], 2);
    EXPECT_EQ(pane.Slots[Map::slToggleCameraButton], 7);
    EXPECT_EQ(pane.Slots[Map::slZoomInButton], -1);
}
