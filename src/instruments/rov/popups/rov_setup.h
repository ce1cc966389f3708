#pragma once

// TRovSetup: the logic of the ROV pane's setup popup over a view without widgets. It keeps a
// control map of its own on the shared joystick, lets the operator put axes and buttons on the
// vehicle's functions (an object another box of the same group holds is refused: the box goes
// back to "None"), shows the mapped values on the test page while that page is shown, and saves
// the map as the popup closes. The pane reads the saved map when it is next created.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TVRJoyStickMap;
struct TRovSetupHost;

class TRovSetupView
{
public:
    virtual ~TRovSetupView() = default;

    virtual void ShowHints(bool On) = 0;
    // The joystick's product name and type text (both empty without one).
    virtual void ShowDevice(const QString& Product, const QString& Type) = 0;
    // Box's items ("None", then the joystick's axes or buttons) with item Index chosen.
    virtual void ShowBox(int Box, const QStringList& Items, int Index) = 0;
    virtual void ShowControlPanelEnabled(bool On) = 0;
    // The 100 ms test updates run or stop.
    virtual void RunTestTimer(bool On) = 0;
    // Test label Label's text.
    virtual void ShowTestValue(int Label, const QString& Text) = 0;
};

class TRovSetup
{
public:
    // The ten boxes, in the order of the page.
    enum TBox : int {
        bxThrust,
        bxYaw,
        bxVert,
        bxOpenManip,
        bxCloseManip,
        bxCycleCam,
        bxTiltUp,
        bxTiltDown,
        bxZoomIn,
        bxZoomOut,
    };
    static constexpr int BoxCount = 10;
    struct TBoxDef
    {
        const char* Name;    // the box's object name
        const char* Label;
        int Slot;            // the map slot it edits
        bool Axis;           // its items are axes, else buttons
    };
    static const std::array<TBoxDef, BoxCount> Boxes;

    // The ten test labels and their texts, in the order of the page.
    static constexpr int TestLabelCount = 10;
    struct TTestLabelDef
    {
        const char* Name;
        const char* Text;
    };
    static const std::array<TTestLabelDef, TestLabelCount> TestLabels;

    // The pages: the joystick's, then the test page.
    enum TPage : int { pgJoystick, pgTest };

    // Host may be nullptr (no pane): nothing loads, saves or goes back.
    TRovSetup(TRovSetupView& View, TRovSetupHost* Host);
    ~TRovSetup();

    // Makes the map on the shared joystick, shows the hints, points the map at the pane's key and
    // fills the page.
    void Create();
    // Key: the map's key; the map loads from it and the boxes show it.
    void SetMapKey(const QString& Key);
    void FillControls();

    // Box's item Item was chosen (0 "None", i + 1 object i).
    void BoxChanged(int Box, int Item);
    void PageChanged(int Page);
    // One test update: the values when the joystick could be read.
    void TestTick();
    void HintsClicked(bool On);
    void ControlPanelClicked();
    // Saves the map (only with an acquired joystick) and lets it go; once.
    void Close();

    TVRJoyStickMap* Map() const { return map.get(); }
    QString MapKey() const { return key; }

private:
    QStringList itemsOf(int Box) const;
    void showBox(int Box);

    TRovSetupView& view;
    TRovSetupHost* host;
    std::unique_ptr<TVRJoyStickMap> map;
    QString key;
};
