/*
 * Implements the ROV setup logic. Create makes a joystick map on the host's store, points it at
 * the host's key and fills the view; BoxChanged writes the operator's choices into the map's
 * slots; TestTick polls the map and prints the mapped values; Close saves and drops the map. Each
 * public entry that touches the map checks it first, so calls made before Create or after Close do
 * nothing. View item indices are object index plus one, item 0 being "None".
 */
#include "instruments/rov/popups/rov_setup.h"

#include "instruments/rov/popups/rov_setup_host.h"
#include "scene/joystick/joy_stick_input.h"
#include "scene/joystick/vr_joy_stick_map.h"

using JoyMap = TVRJoyStickMap;

const std::array<TRovSetup::TBoxDef, TRovSetup::BoxCount> TRovSetup::Boxes = {{
    {"Thrust_cBx", "Thrust", JoyMap::slThrustAxis, true},
    {"Yaw_cbx", "Yaw", JoyMap::slYawAxis, true},
    {"vert_cbx", "Vert", JoyMap::slDepthAxis, true},
    {"OpenManip_cbx", "Open Manipulator", JoyMap::slOpenManip, false},
    {"CloseManip_cbx", "Close Manipulator", JoyMap::slCloseManip, false},
    {"cycleCam_cbx", "Camera", JoyMap::slToggleCameraButton, false},
    {"TiltUp_cbx", "Tilt Up", JoyMap::slTiltUpButton, false},
    {"TiltDown_cbx", "Tilt Down", JoyMap::slTiltDownButton, false},
    {"ZoomIn_cbx", "Zoom In", JoyMap::slZoomInButton, false},
    {"ZoomOut_cbx", "Zoom Out", JoyMap::slZoomOutButton, false},
}};

const std::array<TRovSetup::TTestLabelDef, TRovSetup::TestLabelCount> TRovSetup::TestLabels = {{
    {"thrust_lbl", "thrust: "},
    {"yaw_lbl", "Yaw: "},
    {"Depth_lbl", "Depth: "},
    {"TiltDown_lbl", "Tilt Down: "},
    {"TiltUp_lbl", "Tilt Up: "},
    {"Zin_lbl", "Zoom In: "},
    {"ZOut_lbl", "Zoom Out: "},
    {"CCamera_lbl", "Toggle Camera: "},
    {"ManipOpen_lbl", "Open Manipulator: "},
    {"ManipClose_lbl", "Close Manipulator: "},
}};

TRovSetup::TRovSetup(TRovSetupView& View, TRovSetupHost* Host) : view(View), host(Host) {}

TRovSetup::~TRovSetup()
{
    Close();
}

void TRovSetup::Create()
{
    // Without a host the map gets a null store.
    map = std::make_unique<JoyMap>(host ? host->SettingsStore() : nullptr);
    view.ShowHints(host ? host->ShowHint() : true);
    // Runs after the map exists, so the key is applied and the boxes filled rather than only
    // stored.
    SetMapKey(host ? host->ControlMapKey() : QString());
    view.ShowControlPanelEnabled(TJoyStickInput::HasControlPanel());
    // Stops the test timer, matching the joystick page the popup opens on.
    PageChanged(pgJoystick);
}

void TRovSetup::SetMapKey(const QString& Key)
{
    // The key is kept even without a map, but applied and shown only when one exists.
    key = Key;
    if (!map)
        return;
    map->SetKey(Key);
    FillControls();
}

QStringList TRovSetup::itemsOf(int Box) const
{
    QStringList items{QStringLiteral("None")};
    const TJoyStickInput& input = map->Input();
    // Without an acquired joystick each box offers only "None".
    if (input.Acquired())
        items << (Boxes[size_t(Box)].Axis ? input.AxisNames() : input.ButtonNames());
    return items;
}

void TRovSetup::showBox(int Box)
{
    const QStringList items = itemsOf(Box);
    // A slot outside the present device's objects shows "None" and stays as it is until changed.
    const int slot = map->Slots[size_t(Boxes[size_t(Box)].Slot)];
    // Slot 2 with items None, X, Y, Z selects index 3 (Z); slot 5 or -1 selects 0.
    const int index = slot >= 0 && slot + 1 < items.size() ? slot + 1 : 0;
    view.ShowBox(Box, items, index);
}

void TRovSetup::FillControls()
{
    if (!map)
        return;
    const TJoyStickInput& input = map->Input();
    view.ShowDevice(input.Acquired() ? input.ProductName() : QString(),
                    input.Acquired() ? input.DeviceType() : QString());
    for (int b = 0; b < BoxCount; ++b)
        showBox(b);
}

void TRovSetup::BoxChanged(int Box, int Item)
{
    if (!map || Box < 0 || Box >= BoxCount)
        return;
    const TBoxDef& def = Boxes[size_t(Box)];
    // Item 0 becomes object -1, which clears the slot.
    const int object = Item - 1;
    int& slot = map->Slots[size_t(def.Slot)];
    // Checked against the whole group, the box's own slot included: choosing again what the box
    // holds clears it.
    const bool held = def.Axis ? map->AxisInUse(object) : map->ButtonInUse(object);
    if (held) {
        // The combo box already shows the refused item, so it is redrawn: with the slot at -1,
        // showBox selects item 0.
        slot = -1;
        showBox(Box);
    } else {
        slot = object < 0 ? -1 : object;
    }
}

void TRovSetup::PageChanged(int Page)
{
    // The timer runs on any page but the joystick's.
    view.RunTestTimer(Page != pgJoystick);
}

void TRovSetup::TestTick()
{
    // A failed poll leaves the labels showing their last values.
    if (!map || !map->Poll())
        return;
    // The order must match TestLabels, which differs from the box order: tilt down comes before
    // tilt up, and the camera before the manipulator.
    const int values[TestLabelCount] = {
        map->Thrust(), map->Yaw(),     map->Depth(),        map->TiltDown(),  map->TiltUp(),
        map->ZoomIn(), map->ZoomOut(), map->ToggleCamera(), map->OpenManip(), map->CloseManip(),
    };
    for (int i = 0; i < TestLabelCount; ++i)
        view.ShowTestValue(i, QString::fromLatin1(TestLabels[size_t(i)].Text) + QString::number(values[i]));
}

void TRovSetup::HintsClicked(bool On)
{
    if (host)
        host->SetShowHint(On);
}

void TRovSetup::ControlPanelClicked()
{
    if (map)
        map->Input().RunControlPanel();
}

void TRovSetup::Close()
{
    if (!map)
        return;
    // Save runs before the map is released; the destructor calls Close as well, and the null check
    // makes the second call do nothing.
    map->Save();
    map.reset();
}
