#pragma once

// Small widget builders and value setters shared by the node configuration dialogs.

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QWidget;
class TBasicUserCfgSetupForm;
struct TChannelRecord;

namespace CfgWidgets {

QSpinBox* Spin(QWidget* Parent, const QString& Name, int Lo, int Hi);
QCheckBox* Check(QWidget* Parent, const QString& Name, const QString& Caption);
QComboBox* List(QWidget* Parent, const QString& Name, const QStringList& Items);
// A sunken panel label for read-only values.
QLabel* Panel(QWidget* Parent, const QString& Name);
// A receive filter's alpha: 0 to 1 in thousandths, stepped by Step.
QDoubleSpinBox* Alpha(QWidget* Parent, const QString& Name, double Step);

// A stored value outside the edit's range shows at the nearest bound (it may not fit an int).
void SetClamped(QSpinBox* Spin, int64_t Value);

// An index the list does not hold selects nothing; the stored value is then kept.
void SelectStored(QComboBox* Box, int Index);
// A stored index beyond the list shows its last item.
void SelectOrLast(QComboBox* Box, int Index);
uint8_t SelectedOr(const QComboBox* Box, uint8_t Stored);

// Loads a configuration file into Form's block; a file that loads gets LoadLength as its block
// length, so the head takes the whole loaded block. False when nothing loaded.
bool LoadStamped(TBasicUserCfgSetupForm& Form, uint16_t LoadLength);

// "Save Cfg" then "Load Cfg" in a row that ends in a stretch. Save writes the file; a file that
// loads gets LoadLength as its block length, so the head takes the whole loaded block.
struct TFileButtons
{
    QPushButton* Save;
    QPushButton* Load;
    QHBoxLayout* Row;
};
TFileButtons SaveLoadRow(TBasicUserCfgSetupForm* Form, QWidget* Parent, uint16_t LoadLength);

// The edits of a channel record's receive and transmit fields; a null edit leaves its field
// alone. The alpha edit shows the stored value / 10000.
struct TChannelEdits
{
    QSpinBox* RxFStart = nullptr;
    QSpinBox* RxFEnd = nullptr;
    QSpinBox* RxFiltLen = nullptr;
    QDoubleSpinBox* RxFiltAlpha = nullptr;
    QSpinBox* TvgSlope = nullptr;
    QSpinBox* RssiOffset = nullptr;
    QSpinBox* RxThreshold = nullptr;
    QSpinBox* RxDetectWidth = nullptr;
    QSpinBox* RxDetectOffset = nullptr;
    QSpinBox* TxFStart = nullptr;
    QSpinBox* TxFEnd = nullptr;
    QSpinBox* TxPulseLen = nullptr;
    QSpinBox* TxDuty = nullptr;
};
// Shows the fields in the order above, each at the nearest bound of its edit.
void ShowChannel(const TChannelEdits& Edits, const TChannelRecord& R);
void TakeChannel(const TChannelEdits& Edits, TChannelRecord& R);

// The grid's item at (Row, Col), made first when the cell has none.
QTableWidgetItem* Cell(QTableWidget* Grid, int Row, int Col);

// A grid column edited by choosing from a list; the cell keeps the chosen text.
class TListCellDelegate : public QStyledItemDelegate
{
public:
    TListCellDelegate(QStringList Items, QObject* Parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList items;
};

} // namespace CfgWidgets
