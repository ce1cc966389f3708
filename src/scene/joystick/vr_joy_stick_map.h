#pragma once

// TVRJoyStickMap: the vehicle's eleven functions (three axes, eight buttons) each on a slot that
// holds the index of a joystick axis or button, -1 while unassigned. The slots are kept per
// joystick product as REG_DWORD values under Key + "\" + the product name, one key name whatever
// characters it holds (see ProductKeyName). Key is absolute under the store's root (it begins with
// "\"); the ROV pane's is its store's RegPath + "\" + the pane's RegPath + "\ControlMap". Every
// map reads the one shared TJoyStickInput; each has slots of its own. Nothing loads or saves
// without an acquired joystick. Main thread only.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TJoyStickInput;
class TRegistryCtrl;

class TVRJoyStickMap
{
public:
    enum TSlot : int {
        slThrustAxis,
        slYawAxis,
        slDepthAxis,
        slOpenManip,
        slCloseManip,
        slToggleCameraButton,
        slTiltUpButton,
        slTiltDownButton,
        slZoomInButton,
        slZoomOutButton,
        slFocusNearButton,
    };
    static constexpr int SlotCount = 11;
    static constexpr int AxisSlots = 3;   // slots 0-2 hold axes, the rest buttons

    // The value name of each slot.
    static QString SlotName(int Slot);
    // The slots in the order they are read and written.
    static const std::array<TSlot, SlotCount> StoreOrder;

    // The key name of a product: "\" becomes "/" and control characters "_", at most 255
    // characters, so that the settings file can carry it (it refuses a key name with either).
    static QString ProductKeyName(const QString& Product);

    // Every slot -1; takes a reference to the shared input and acquires it. Reg is the store
    // whose hive and root keep the maps (nullptr: nothing loads or saves).
    explicit TVRJoyStickMap(TRegistryCtrl* Reg);
    // As above, then SetKey(Key).
    TVRJoyStickMap(TRegistryCtrl* Reg, const QString& Key);
    ~TVRJoyStickMap();
    TVRJoyStickMap(const TVRJoyStickMap&) = delete;
    TVRJoyStickMap& operator=(const TVRJoyStickMap&) = delete;

    QString Key() const { return key; }
    // Key := Key, then Load.
    void SetKey(const QString& Key);
    // With an acquired joystick and an existing product key: each slot from its value (-1 when
    // missing or not a DWORD). Otherwise the slots stay as they are.
    void Load();
    // With an acquired joystick and a product name: the eleven slots, the key made when missing.
    void Save();

    // Whether one of the axis slots (button slots, FocusNear's included) holds Index >= 0.
    bool AxisInUse(int Index) const;
    bool ButtonInUse(int Index) const;

    bool Poll();

    // Mapped values, 0 while the slot is unassigned or outside the present device's objects.
    int Thrust() const { return axis(slThrustAxis); }
    int Yaw() const { return axis(slYawAxis); }
    int Depth() const { return axis(slDepthAxis); }
    uint8_t OpenManip() const { return button(slOpenManip); }
    uint8_t CloseManip() const { return button(slCloseManip); }
    uint8_t ToggleCamera() const { return button(slToggleCameraButton); }
    uint8_t TiltUp() const { return button(slTiltUpButton); }
    uint8_t TiltDown() const { return button(slTiltDownButton); }
    uint8_t ZoomIn() const { return button(slZoomInButton); }
    uint8_t ZoomOut() const { return button(slZoomOutButton); }

    // The popup writes these directly.
    std::array<int, SlotCount> Slots;

    TJoyStickInput& Input() const { return *input; }

private:
    int axis(TSlot Slot) const;
    uint8_t button(TSlot Slot) const;

    TRegistryCtrl* reg;
    std::shared_ptr<TJoyStickInput> input;
    QString key;
};
