#pragma once

// The "Chart Snail Length" edit of the chart display popups (the 2-D chart's and the chart
// world's): a label and a spin box whose typed length counts once it is entered, not digit by
// digit, since each change empties or rebuilds the trails.

#include <functional>

class QBoxLayout;
class QSpinBox;
class QWidget;

namespace SnailLengthEdit {

// Label1 and seSnailPoints over Min .. Max, added to Column of Popup; Changed gets each length the
// operator enters.
QSpinBox* Add(QWidget* Popup, QBoxLayout* Column, int Min, int Max, std::function<void(int)> Changed);
// Points shown without raising the change.
void Show(QSpinBox& Edit, int Points);

} // namespace SnailLengthEdit
