#pragma once

// Number conversions, texts and input checks shared by the node configuration dialogs.

#include <QString>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

class QLineEdit;
class QTableWidget;
class QWidget;
class TUserCfgForm;

namespace CfgFields {

// To the nearest whole number, ties to the even one.
int64_t Round(double Value);

// "1,797.75 us": two decimals and "," between thousands.
QString FormatMicros(double Us);
// "235294 Hz"
QString FormatHz(uint32_t Hz);
// Upper-case hexadecimal, at least two places, padded with blanks (" 5", "1F").
QString Hex2(uint32_t Value);

// The board's name: the value named by the block's generic subtype under "System\Generic" in
// the head's settings store; empty without a head, a store or a name.
QString BoardName(const TUserCfgForm& Form);

// True when Subtype is one of Set.
inline bool SubtypeIn(uint8_t Subtype, std::initializer_list<int> Set)
{
    return std::find(Set.begin(), Set.end(), int(Subtype)) != Set.end();
}

// A line edit for a floating-point value, accepting C-locale decimal text only.
QLineEdit* NewFloatEdit(QWidget* Parent, const QString& Name);
void SetFloat(QLineEdit* Edit, double Value, int Decimals);

} // namespace CfgFields

// Reads values from grids and edits while the controls are stored, and keeps the first refusal:
// a text that is not a number of the field's kind, or one outside the field's range. Nothing is
// wrapped or clamped here.
class TCfgInputCheck
{
public:
    // A whole number in [Lo, Hi].
    std::optional<int64_t> Cell(const QTableWidget* Grid, int Row, int Col, int64_t Lo, int64_t Hi);
    // A finite number.
    std::optional<double> FloatCell(const QTableWidget* Grid, int Row, int Col);
    std::optional<double> Float(const QLineEdit* Edit);

    bool Ok() const { return error.isEmpty(); }
    // Names the grid, row and column (or the edit) of the first refusal; empty when none.
    QString Error() const { return error; }

private:
    void refuse(const QString& Where, const QString& Text, const QString& Expected);
    QString error;
};
