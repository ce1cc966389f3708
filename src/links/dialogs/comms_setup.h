#pragma once

// TfrmCommsSetup: the "Comms Setup" dialog on a node's communication settings, bytes 12-45 of
// its user configuration: 17 two-byte slots of which only the first byte is a value (the
// second is carried through untouched). Baud rates are stored as codes (item index + 2), the
// rest as item indexes. Only the baud rates are editable; OK writes every control back.

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QPushButton;

namespace CommsSlots {

constexpr int First = 12;   // the record's place in the user configuration
constexpr int Size = 34;
constexpr int Count = 17;
constexpr int BaudOffset = 2;

enum TKind { skIndex, skBaud };
struct TSlot {
    const char* Name;   // the combo box
    TKind Kind;
};
// Slot i sits at record byte 2 i.
extern const std::array<TSlot, Count> Slots;

// The item a stored byte shows: a baud code less 2, clamped to the list; an index as it is.
int ItemOf(TKind Kind, uint8_t Stored, int Items);
uint8_t StoredOf(TKind Kind, int Item);

} // namespace CommsSlots

class TfrmCommsSetup : public QDialog
{
    Q_OBJECT
public:
    using TRecord = std::array<uint8_t, CommsSlots::Size>;

    explicit TfrmCommsSetup(QWidget* parent = nullptr);

    void SetRecord(const TRecord& Record, uint8_t Subtype);
    const TRecord& Record() const { return record; }   // written back on OK

    QComboBox* Combo(int Slot) const { return combos[size_t(Slot)]; }
    QComboBox* cbHiLanBaud() const;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;   // FormShow
    void done(int r) override;                // FormClose

private:
    void cbHiLanBaudChange();

    std::array<QComboBox*, CommsSlots::Count> combos{};
    TRecord record{};
    uint8_t subtype = 0;
};
