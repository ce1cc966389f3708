/*
 * Tests TVRJoyStickMap and TJoyStickInput against a TScriptedJoystick and a TRegistryCtrl over an
 * in-memory RegHive. Maps built on the same registry share one input, which opens the device for
 * the first map and closes it when the last one goes. A map constructed with the ControlMap key
 * loads its slot numbers from the subkey named after the stick's product, and Save writes them
 * back as DWORDs. The readers turn raw axes into -1000..1000 past a dead zone and buttons into
 * 0x80 or 0. The tests also cover badly typed values, product names that need altering, slots
 * outside the device, type texts, no device, and unplug and replug. Each test sets up its scripted
 * stick before constructing any map.
 */
#include "scene/joystick/joy_stick_input.h"
#include "scene/joystick/vr_joy_stick_map.h"

#include "core/registry_ctrl.h"
#include "platform/hive_codec.h"
#include "platform/reg_tree.h"

#include "support/hive_test_util.h"
#include "support/scripted_joystick.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <memory>

namespace {

using Registry::RegValue;
using TestSupport::TScriptedJoystick;
using Map = TVRJoyStickMap;

// Maps are stored under this key, one subkey per joystick product name; a map built with it reads
// only its own product's subkey.
const QString mapKey = QStringLiteral("\\Software\\Brantel\\Velkor\\Apps\\ROV\\ROV\\ControlMap");

// -1 marks an unassigned slot; a map with nothing stored for its product holds exactly this.
std::array<int, Map::SlotCount> allUnassigned()
{
    std::array<int, Map::SlotCount> s;
    s.fill(-1);
    return s;
}

class JoystickMap : public ::testing::Test
{
protected:
    // Opens the product's subkey, creating it if needed; the default name is the one maps made
    // with the default scripted stick save under, as the Save tests show.
    Registry::RegKey* productKey(const QString& Product = QStringLiteral("Test Stick"))
    {
        return hive.openKey(Registry::Root::CurrentUser, mapKey + u'\\' + Product, true);
    }
    const RegValue* stored(const QString& Name, const QString& Product = QStringLiteral("Test Stick"))
    {
        return HiveTest::value(hive, mapKey + u'\\' + Product, Name);
    }

    // hive is declared before reg, so it is built first and destroyed last while reg holds its
    // address.
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
};

} // namespace

TEST_F(JoystickMap, MapsShareOneInputThatTheLastOneReleases)
{
    TScriptedJoystick stick;
    auto first = std::make_unique<Map>(&reg);
    auto second = std::make_unique<Map>(&reg);
    // Both maps return one input object, and the device is opened once for the two.
    EXPECT_EQ(&first->Input(), &second->Input());
    EXPECT_EQ(stick.opens, 1);
    first.reset();
    // Dropping one map leaves the device open and acquired for the other; only the last map closes
    // it, and only once.
    EXPECT_TRUE(stick.open);
    EXPECT_TRUE(second->Input().Acquired());
    second.reset();
    EXPECT_FALSE(stick.open);
    EXPECT_EQ(stick.closes, 1);

    // A later map starts the input afresh.
    Map third(&reg);
    // A map made after all others are gone opens the device again, so opens reaches 2.
    EXPECT_TRUE(third.Input().Acquired());
    EXPECT_EQ(stick.opens, 2);
}

TEST_F(JoystickMap, LoadsWhatIsStoredAndMinusOneForTheRest)
{
    TScriptedJoystick stick;
    Registry::RegKey* k = productKey();
    // Only ThrustAxis is stored: thrust gets slot 0 and every other slot stays -1.
    k->setValue(QStringLiteral("ThrustAxis"), Registry::REG_DWORD, RegValue::dwordData(0));
    Map onlyThrust(&reg, mapKey);
    std::array<int, Map::SlotCount> want = allUnassigned();
    want[Map::slThrustAxis] = 0;
    EXPECT_EQ(onlyThrust.Slots, want);

    // Values of another type, or a DWORD of the wrong size, read -1.
    k->setValue(QStringLiteral("YawAxis"), Registry::REG_SZ, RegValue::textData(QStringLiteral("1")));
    // A 4-byte binary value and a 2-byte DWORD are both refused, as is the text "1"; only the
    // proper DWORD 7 joins thrust.
    k->setValue(QStringLiteral("DepthAxis"), Registry::REG_BINARY, QByteArray("\x02\x00\x00\x00", 4));
    k->setValue(QStringLiteral("TiltUpButton"), Registry::REG_DWORD, QByteArray("\x02\x00", 2));
    k->setValue(QStringLiteral("FocusNearButton"), Registry::REG_DWORD, RegValue::dwordData(7));
    Map mixed(&reg, mapKey);
    want[Map::slFocusNearButton] = 7;
    EXPECT_EQ(mixed.Slots, want);
}

TEST_F(JoystickMap, AMissingProductKeyLeavesEverySlotUnassignedAndSaveMakesIt)
{
    TScriptedJoystick stick;
    // A key for another product does not count, and loading creates no key for this one.
    productKey(QStringLiteral("Another Stick"))->setValue(QStringLiteral("ThrustAxis"), Registry::REG_DWORD,
                                                          RegValue::dwordData(1));
    Map map(&reg, mapKey);
    EXPECT_EQ(map.Slots, allUnassigned());
    EXPECT_FALSE(hive.keyExists(Registry::Root::CurrentUser, mapKey + QStringLiteral("\\Test Stick")));

    // Eleven values, one per slot; Save creates the subkey, and a new map reads them back
    // unchanged.
    map.Slots = {2, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7};
    map.Save();
    Map again(&reg, mapKey);
    EXPECT_EQ(again.Slots, map.Slots);
}

TEST_F(JoystickMap, SavedMapExportsAsAProductKeyOfElevenDwordsInStoreOrder)
{
    TScriptedJoystick stick;
    Map map(&reg, mapKey);
    // Slot i holds 10 + i, so the order of the values shows.
    for (int i = 0; i < Map::SlotCount; ++i)
        map.Slots[size_t(i)] = 10 + i;
    // An unassigned slot is saved too, as dword FFFFFFFF, the 32-bit form of -1.
    map.Slots[Map::slFocusNearButton] = -1;
    map.Save();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("map.reg"));
    ASSERT_TRUE(reg.ExportKey(mapKey, file));
    // Values come in store order, not slot order: slots 8 and 9 (0x12, 0x13, the zoom buttons)
    // precede slots 6 and 7 (0x10, 0x11, tilt). The parent key is exported as an empty section
    // before the product's, with CRLF line ends under a REGEDIT4 header.
    const QByteArray expected =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps\\ROV\\ROV\\ControlMap]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Apps\\ROV\\ROV\\ControlMap\\Test Stick]\r\n"
        "\"ThrustAxis\"=dword:0000000A\r\n"
        "\"YawAxis\"=dword:0000000B\r\n"
        "\"DepthAxis\"=dword:0000000C\r\n"
        "\"OpenManip\"=dword:0000000D\r\n"
        "\"CloseManip\"=dword:0000000E\r\n"
        "\"ToggleCameraButton\"=dword:0000000F\r\n"
        "\"ZoomInButton\"=dword:00000012\r\n"
        "\"ZoomOutButton\"=dword:00000013\r\n"
        "\"TiltUpButton\"=dword:00000010\r\n"
        "\"TiltDownButton\"=dword:00000011\r\n"
        "\"FocusNearButton\"=dword:FFFFFFFF\r\n";
    EXPECT_EQ(HiveTest::readBytes(file).toStdString(), expected.toStdString());
}

TEST_F(JoystickMap, AProductNameIsOneKeyTheSettingsFileCanCarry)
{
    // The last three fields are the axis, button and hat counts, as TypeTexts shows with 2, 4 and
    // 1.
    TScriptedJoystick stick({QStringLiteral("Maker\\Stick\n2 \u00e9") + QString(300, u'x'), TJoystickKind::FlightStick, 3, 8, 0});
    Map map(&reg, mapKey);
    map.Slots[Map::slYawAxis] = 2;
    map.Save();
    Registry::RegKey* maps = hive.openKey(Registry::Root::CurrentUser, mapKey, false);
    ASSERT_NE(maps, nullptr);
    // Backslash becomes '/', the newline '_', and the name is cut to 255 characters: the
    // 15-character start plus 240 x's.
    const QString name = QStringLiteral("Maker/Stick_2 \u00e9") + QString(255 - 15, u'x');
    EXPECT_EQ(maps->subKeyNames(), QStringList{name});
    QString error;
    // The whole hive serialises without error with this name.
    EXPECT_FALSE(Registry::HiveCodec::write(hive, &error).isEmpty()) << error.toStdString();
    // A reload finds the map under the same altered name.
    Map again(&reg, mapKey);
    EXPECT_EQ(again.Slots[Map::slYawAxis], 2);
}

TEST_F(JoystickMap, InUseLooksOnlyAtItsOwnGroup)
{
    TScriptedJoystick stick;
    Map map(&reg);
    // -1 is never in use, though every unassigned slot holds it.
    EXPECT_FALSE(map.AxisInUse(-1));
    EXPECT_FALSE(map.ButtonInUse(-1));
    // Axis 2 and button 5 are each in use only within their own group.
    map.Slots[Map::slDepthAxis] = 2;
    map.Slots[Map::slFocusNearButton] = 5;
    EXPECT_TRUE(map.AxisInUse(2));
    EXPECT_FALSE(map.ButtonInUse(2));
    EXPECT_TRUE(map.ButtonInUse(5));
    EXPECT_FALSE(map.AxisInUse(5));
}

TEST_F(JoystickMap, ReadersGiveScaledAxesAndPressedButtons)
{
    TScriptedJoystick stick;
    Map map(&reg);
    // Axis slots take axes 0..2 and button slots buttons 0..6; FocusNear stays unassigned.
    map.Slots[Map::slThrustAxis] = 0;
    map.Slots[Map::slYawAxis] = 1;
    map.Slots[Map::slDepthAxis] = 2;
    map.Slots[Map::slOpenManip] = 0;
    map.Slots[Map::slCloseManip] = 1;
    map.Slots[Map::slToggleCameraButton] = 2;
    map.Slots[Map::slTiltUpButton] = 3;
    map.Slots[Map::slTiltDownButton] = 4;
    map.Slots[Map::slZoomInButton] = 5;
    map.Slots[Map::slZoomOutButton] = 6;

    TJoystickState s = stick.Blank();
    // 3000 lies inside the dead zone, so yaw reads 0; the full ends read 1000 and -1000.
    s.Axes = {32767, 3000, -32768};
    // Buttons 1, 3, 5 and 7 are pressed, so CloseManip (1), TiltUp (3) and ZoomIn (5) read 0x80
    // and the rest 0.
    s.Buttons = {0, 1, 0, 1, 0, 1, 0, 1};
    stick.Queue(s);
    ASSERT_TRUE(map.Poll());
    EXPECT_TRUE(map.Input().Changed());
    EXPECT_EQ(map.Thrust(), 1000);
    EXPECT_EQ(map.Yaw(), 0);
    EXPECT_EQ(map.Depth(), -1000);
    EXPECT_EQ(map.OpenManip(), 0);
    EXPECT_EQ(map.CloseManip(), 0x80);
    EXPECT_EQ(map.ToggleCamera(), 0);
    EXPECT_EQ(map.TiltUp(), 0x80);
    EXPECT_EQ(map.TiltDown(), 0);
    EXPECT_EQ(map.ZoomIn(), 0x80);
    EXPECT_EQ(map.ZoomOut(), 0);
    // A second Poll with nothing new queued succeeds but reports no change.
    ASSERT_TRUE(map.Poll());
    EXPECT_FALSE(map.Input().Changed());

    // The dead zone is 10 % of the half range; beyond it values grow from 0.
    const struct
    {
        int16_t raw;
        int value;
    } axes[] = {{0, 0}, {-1, 0}, {3276, 0}, {3300, 1}, {-3300, -1}, {18022, 500}, {-18022, -500},
                {32767, 1000}, {-32768, -1000}, {-32767, -1000}};
    // 10 % of 32767 is about 3277, so 3276 still reads 0 and 3300 just past it reads 1; 18022 lies
    // halfway between 3277 and 32767 and reads 500; -32768 and -32767 both read -1000.
    for (const auto& a : axes)
        EXPECT_EQ(TJoyStickInput::ScaleAxis(a.raw), a.value) << a.raw;
}

TEST_F(JoystickMap, SlotsOutsideThePresentDeviceReadZeroAndAreKept)
{
    TScriptedJoystick stick;   // 3 axes, 8 buttons
    Map map(&reg, mapKey);
    // Axis 7 is past the last axis index 2, button 8 past the last button index 7, and -5 is below
    // 0.
    map.Slots[Map::slThrustAxis] = 7;
    map.Slots[Map::slYawAxis] = -5;
    map.Slots[Map::slOpenManip] = 8;
    map.Slots[Map::slCloseManip] = -5;
    stick.current.Axes = {32767, -32768, 32767};
    stick.current.Buttons.assign(8, 1);
    ASSERT_TRUE(map.Poll());
    EXPECT_EQ(map.Thrust(), 0);
    EXPECT_EQ(map.Yaw(), 0);
    EXPECT_EQ(map.OpenManip(), 0);
    EXPECT_EQ(map.CloseManip(), 0);
    // A negative slot never counts as in use, even when one is stored.
    EXPECT_FALSE(map.AxisInUse(-5));

    map.Save();
    // Save keeps out-of-range numbers as they are; -5 is stored as its 32-bit two's complement.
    EXPECT_EQ(stored(QStringLiteral("ThrustAxis"))->toDword(), 7u);
    EXPECT_EQ(stored(QStringLiteral("YawAxis"))->toDword(), uint32_t(-5));
    Map again(&reg, mapKey);
    EXPECT_EQ(again.Slots, map.Slots);
}

TEST_F(JoystickMap, TypeTexts)
{
    const struct
    {
        TJoystickKind kind;
        const char* text;
    } kinds[] = {
        {TJoystickKind::GameController, "Game Pad"},       {TJoystickKind::FlightStick, "Flight simulation stick"},
        {TJoystickKind::Wheel, "Steering wheel"},          {TJoystickKind::ArcadeStick, "Traditional joystick"},
        {TJoystickKind::Unknown, "Unknown Joystick"},      {TJoystickKind::DancePad, "Unknown device"},
        {TJoystickKind::Throttle, "Unknown device"},       {TJoystickKind(200), "Unknown device"},
    };
    // DancePad, Throttle and the out-of-range value 200 all fall to "Unknown device", apart from
    // Unknown's own "Unknown Joystick".
    for (const auto& k : kinds)
        EXPECT_EQ(TJoyStickInput::TypeText(k.kind).toStdString(), k.text);

    // Names are numbered from 1: two axes, four buttons, one hat.
    TScriptedJoystick stick({QStringLiteral("Wheel"), TJoystickKind::Wheel, 2, 4, 1});
    Map map(&reg);
    EXPECT_EQ(map.Input().DeviceType().toStdString(), "Steering wheel");
    EXPECT_EQ(map.Input().ProductName().toStdString(), "Wheel");
    EXPECT_EQ(map.Input().AxisNames(), (QStringList{"Axis 1", "Axis 2"}));
    EXPECT_EQ(map.Input().ButtonNames(), (QStringList{"Button 1", "Button 2", "Button 3", "Button 4"}));
    EXPECT_EQ(map.Input().PovNames(), QStringList{"Hat 1"});
}

TEST_F(JoystickMap, WithoutADeviceNothingReadsLoadsOrSaves)
{
    // Stored before the map loads, yet without a device it is not loaded.
    productKey()->setValue(QStringLiteral("ThrustAxis"), Registry::REG_DWORD, RegValue::dwordData(0));
    // The second argument false leaves no device present, as Acquired shows below.
    TScriptedJoystick stick(TScriptedJoystick::Default(), false);
    Map map(&reg, mapKey);
    EXPECT_FALSE(map.Input().Acquired());
    EXPECT_EQ(map.Slots, allUnassigned());
    EXPECT_TRUE(map.Input().ProductName().isEmpty());
    EXPECT_TRUE(map.Input().AxisNames().isEmpty());
    map.Slots[Map::slThrustAxis] = 0;
    EXPECT_FALSE(map.Poll());
    EXPECT_EQ(map.Thrust(), 0);
    map.Slots[Map::slThrustAxis] = 2;
    // Without a device Save writes nothing: the stored 0 stays, not 2.
    map.Save();
    EXPECT_EQ(stored(QStringLiteral("ThrustAxis"))->toDword(), 0u);
}

TEST_F(JoystickMap, AnUnpluggedDeviceFailsUntilItIsBack)
{
    TScriptedJoystick stick;
    Map map(&reg);
    map.Slots[Map::slThrustAxis] = 0;
    stick.current.Axes[0] = 32767;
    ASSERT_TRUE(map.Poll());
    EXPECT_EQ(map.Thrust(), 1000);

    // Once unplugged, Poll fails, the input is released, readers give 0, and further polls keep
    // failing.
    stick.Unplug();
    EXPECT_FALSE(map.Poll());
    EXPECT_FALSE(map.Input().Acquired());
    EXPECT_EQ(map.Thrust(), 0);
    EXPECT_FALSE(map.Poll());

    // Getting the device back costs one failing Poll; values are read from the next one.
    stick.Replug();
    EXPECT_FALSE(map.Poll());   // this one finds the device again
    EXPECT_TRUE(map.Input().Acquired());
    EXPECT_TRUE(map.Poll());
    EXPECT_EQ(map.Thrust(), 1000);
}
