/*
 * Keeps each map's slot indices in the settings hive under a key of the joystick product's own,
 * and reads joystick values through them. Load and Save reach the key set by SetKey through
 * mapsKey, then a subkey from ProductKeyName, and walk StoreOrder, naming each value by SlotName.
 * The TSlot value indexes both slotNames and Slots. The axis and button getters pass a slot's
 * index to the shared input, which turns -1 or an index past the device's objects into 0.
 */
#include "scene/joystick/vr_joy_stick_map.h"

#include "core/reg_keys.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/joystick/joy_stick_input.h"

namespace {

// Indexed by the TSlot value, not by StoreOrder, so it follows the enum's order.
const char* const slotNames[TVRJoyStickMap::SlotCount] = {
    "ThrustAxis",   "YawAxis",        "DepthAxis",    "OpenManip",   "CloseManip",      "ToggleCameraButton",
    "TiltUpButton", "TiltDownButton", "ZoomInButton", "ZoomOutButton", "FocusNearButton",
};

// The key holding the maps, or nullptr (Create: made when missing).
Registry::RegKey* mapsKey(TRegistryCtrl* Reg, const QString& Key, bool Create)
{
    Registry::Root root;
    if (!Reg || Key.isEmpty() || !HiveRootOf(Reg->RootKey(), &root))
        return nullptr;
    return Reg->Hive().openKey(root, Key, Create);
}

} // namespace

const std::array<TVRJoyStickMap::TSlot, TVRJoyStickMap::SlotCount> TVRJoyStickMap::StoreOrder = {
    slThrustAxis,  slYawAxis,   slDepthAxis,    slOpenManip,      slCloseManip,     slToggleCameraButton,
    slZoomInButton, slZoomOutButton, slTiltUpButton, slTiltDownButton, slFocusNearButton,
};

QString TVRJoyStickMap::SlotName(int Slot)
{
    return Slot >= 0 && Slot < SlotCount ? QString::fromLatin1(slotNames[Slot]) : QString();
}

QString TVRJoyStickMap::ProductKeyName(const QString& Product)
{
    // A longer name is cut to 255 characters before the replacement; for example, "Pad\Pro"
    // followed by a tab becomes "Pad/Pro_".
    QString name = Product.left(255);
    for (QChar& c : name) {
        if (c == u'\\')
            c = u'/';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'_';
    }
    return name;
}

TVRJoyStickMap::TVRJoyStickMap(TRegistryCtrl* Reg) : reg(Reg), input(TJoyStickInput::Shared())
{
    Slots.fill(-1);
    input->Acquire();
}

TVRJoyStickMap::TVRJoyStickMap(TRegistryCtrl* Reg, const QString& Key) : TVRJoyStickMap(Reg)
{
    SetKey(Key);
}

TVRJoyStickMap::~TVRJoyStickMap() = default;

void TVRJoyStickMap::SetKey(const QString& Key)
{
    key = Key;
    Load();
}

void TVRJoyStickMap::Load()
{
    if (!input->Acquired())
        return;
    const QString product = input->ProductName();
    Registry::RegKey* maps = mapsKey(reg, key, false);
    // A missing maps key, an empty product name or no subkey for this product leaves the slots as
    // they were.
    Registry::RegKey* k = maps && !product.isEmpty() ? maps->subKey(ProductKeyName(product)) : nullptr;
    if (!k)
        return;
    for (TSlot s : StoreOrder) {
        const Registry::RegValue* v = k->value(SlotName(s));
        // A saved -1 is stored as DWORD 0xFFFFFFFF, and the int32_t cast turns it back into -1; a
        // value of another type or size also gives -1.
        Slots[size_t(s)] = v && v->type == Registry::REG_DWORD && v->data.size() == 4 ? int32_t(v->toDword()) : -1;
    }
}

void TVRJoyStickMap::Save()
{
    if (!input->Acquired())
        return;
    const QString product = input->ProductName();
    if (product.isEmpty())
        return;
    Registry::RegKey* maps = mapsKey(reg, key, true);
    if (!maps)
        return;
    Registry::RegKey* k = maps->createSubKey(ProductKeyName(product));
    for (TSlot s : StoreOrder)
        k->setValue(SlotName(s), Registry::REG_DWORD, Registry::RegValue::dwordData(uint32_t(Slots[size_t(s)])));
}

bool TVRJoyStickMap::AxisInUse(int Index) const
{
    if (Index < 0)
        return false;
    for (int s = 0; s < AxisSlots; ++s)
        if (Slots[size_t(s)] == Index)
            return true;
    return false;
}

bool TVRJoyStickMap::ButtonInUse(int Index) const
{
    if (Index < 0)
        return false;
    for (int s = AxisSlots; s < SlotCount; ++s)
        if (Slots[size_t(s)] == Index)
            return true;
    return false;
}

bool TVRJoyStickMap::Poll()
{
    return input->Poll();
}

int TVRJoyStickMap::axis(TSlot Slot) const
{
    return input->AxisValue(Slots[size_t(Slot)]);
}

uint8_t TVRJoyStickMap::button(TSlot Slot) const
{
    return input->ButtonValue(Slots[size_t(Slot)]);
}
