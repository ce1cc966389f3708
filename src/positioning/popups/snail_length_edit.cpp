/*
 * Builds a chart popup's labelled snail-length spin box and sets its value silently.
 */
#include "positioning/popups/snail_length_edit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace SnailLengthEdit {

QSpinBox* Add(QWidget* Popup, QBoxLayout* Column, int Min, int Max, std::function<void(int)> Changed)
{
    auto* label = new QLabel(QStringLiteral("Chart Snail Length"), Popup);
    label->setObjectName(QStringLiteral("Label1"));
    Column->addWidget(label);
    auto* edit = new QSpinBox(Popup);
    edit->setObjectName(QStringLiteral("seSnailPoints"));
    edit->setRange(Min, Max);
    edit->setToolTip(QStringLiteral("Number of Rings"));
    // Without keyboard tracking, valueChanged fires when a typed value is committed, not on each
    // keystroke.
    edit->setKeyboardTracking(false);
    label->setBuddy(edit);
    QObject::connect(edit, &QSpinBox::valueChanged, Popup, std::move(Changed));
    Column->addWidget(edit);
    return edit;
}

void Show(QSpinBox& Edit, int Points)
{
    // Blocking signals keeps Changed from running when the program sets the value.
    const QSignalBlocker b(&Edit);
    Edit.setValue(Points);
}

} // namespace SnailLengthEdit
