/*
 * Builders that make named, parented widgets for the configuration dialogs, plus helpers that move
 * stored values into controls and back: clamping into spin boxes, keeping stored list indexes the
 * list cannot show, and copying a channel record through a set of optional edits. The Save and
 * Load buttons act on a TBasicUserCfgSetupForm, and a loaded file's block gets the given length
 * written in.
 */
#include "links/dialogs/cfg_widgets.h"

#include "core/byte_order.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/channel_record.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <utility>

#include <algorithm>
#include <type_traits>

namespace CfgWidgets {

QSpinBox* Spin(QWidget* Parent, const QString& Name, int Lo, int Hi)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(Name);
    s->setRange(Lo, Hi);
    return s;
}

QCheckBox* Check(QWidget* Parent, const QString& Name, const QString& Caption)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(Name);
    return c;
}

QComboBox* List(QWidget* Parent, const QString& Name, const QStringList& Items)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(Name);
    c->addItems(Items);
    return c;
}

QLabel* Panel(QWidget* Parent, const QString& Name)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QDoubleSpinBox* Alpha(QWidget* Parent, const QString& Name, double Step)
{
    auto* e = new QDoubleSpinBox(Parent);
    e->setObjectName(Name);
    e->setRange(0, 1);
    e->setDecimals(3);
    e->setSingleStep(Step);
    return e;
}

void SetClamped(QSpinBox* Spin, int64_t Value)
{
    // Clamps in 64 bits before narrowing to int: 70000 into a 0 to 65535 spin gives 65535, and -5
    // gives 0.
    Spin->setValue(int(std::clamp<int64_t>(Value, Spin->minimum(), Spin->maximum())));
}

void SelectStored(QComboBox* Box, int Index)
{
    // Index 9 in a seven-item list selects nothing, and SelectedOr later returns the stored 9.
    Box->setCurrentIndex(Index < Box->count() ? Index : -1);
}

void SelectOrLast(QComboBox* Box, int Index)
{
    // Index 9 in a four-item list shows item 3; an empty list selects nothing.
    Box->setCurrentIndex(std::min(Index, Box->count() - 1));
}

uint8_t SelectedOr(const QComboBox* Box, uint8_t Stored)
{
    return Box->currentIndex() < 0 ? Stored : uint8_t(Box->currentIndex());
}

bool LoadStamped(TBasicUserCfgSetupForm& Form, uint16_t LoadLength)
{
    if (!Form.LoadCfgFile())
        return false;
    // Written little-endian at TUserCfg::CfgLengthAt after the file loads, replacing the length
    // the file held.
    LE::put16(Form.Cfg.Bytes.data() + TUserCfg::CfgLengthAt, LoadLength);
    return true;
}

TFileButtons SaveLoadRow(TBasicUserCfgSetupForm* Form, QWidget* Parent, uint16_t LoadLength)
{
    TFileButtons b;
    b.Save = new QPushButton(QStringLiteral("Save Cfg"), Parent);
    b.Save->setObjectName(QStringLiteral("btnSaveCfg"));
    b.Load = new QPushButton(QStringLiteral("Load Cfg"), Parent);
    b.Load->setObjectName(QStringLiteral("btnLoadCfg"));
    // Both connections use Form as context, so the buttons stop acting once Form is destroyed;
    // LoadLength is captured by value.
    QObject::connect(b.Save, &QPushButton::clicked, Form, [Form] { Form->SaveCfgFile(); });
    QObject::connect(b.Load, &QPushButton::clicked, Form, [Form, LoadLength] { LoadStamped(*Form, LoadLength); });
    b.Row = new QHBoxLayout;
    b.Row->addWidget(b.Save);
    b.Row->addWidget(b.Load);
    b.Row->addStretch();
    return b;
}

void ShowChannel(const TChannelEdits& Edits, const TChannelRecord& R)
{
    const auto show = [](QSpinBox* Edit, int64_t Value) {
        if (Edit)
            SetClamped(Edit, Value);
    };
    show(Edits.RxFStart, R.RxFStart);
    show(Edits.RxFEnd, R.RxFEnd);
    show(Edits.RxFiltLen, R.RxFiltLen);
    if (Edits.RxFiltAlpha)
        Edits.RxFiltAlpha->setValue(R.RxFiltAlpha / 10000.0);
    show(Edits.TvgSlope, R.TvgSlope);
    show(Edits.RssiOffset, R.RssiOffset);
    show(Edits.RxThreshold, R.RxThreshold);
    show(Edits.RxDetectWidth, R.RxDetectWidth);
    show(Edits.RxDetectOffset, R.RxDetectOffset);
    show(Edits.TxFStart, R.TxFStart);
    show(Edits.TxFEnd, R.TxFEnd);
    show(Edits.TxPulseLen, R.TxPulseLen);
    show(Edits.TxDuty, R.TxDuty);
}

void TakeChannel(const TChannelEdits& Edits, TChannelRecord& R)
{
    const auto take = [](const QSpinBox* Edit, auto& Field) {
        if (Edit)
            Field = std::remove_reference_t<decltype(Field)>(Edit->value());
    };
    take(Edits.RxFStart, R.RxFStart);
    take(Edits.RxFEnd, R.RxFEnd);
    take(Edits.RxFiltLen, R.RxFiltLen);
    if (Edits.RxFiltAlpha)
        R.RxFiltAlpha = uint16_t(CfgFields::Round(Edits.RxFiltAlpha->value() * 10000));
    take(Edits.TvgSlope, R.TvgSlope);
    take(Edits.RssiOffset, R.RssiOffset);
    take(Edits.RxThreshold, R.RxThreshold);
    take(Edits.RxDetectWidth, R.RxDetectWidth);
    take(Edits.RxDetectOffset, R.RxDetectOffset);
    take(Edits.TxFStart, R.TxFStart);
    take(Edits.TxFEnd, R.TxFEnd);
    take(Edits.TxPulseLen, R.TxPulseLen);
    take(Edits.TxDuty, R.TxDuty);
}

QTableWidgetItem* Cell(QTableWidget* Grid, int Row, int Col)
{
    // An existing item is returned as it is, keeping its flags and data.
    QTableWidgetItem* item = Grid->item(Row, Col);
    if (!item) {
        item = new QTableWidgetItem;
        Grid->setItem(Row, Col, item);
    }
    return item;
}

TListCellDelegate::TListCellDelegate(QStringList Items, QObject* Parent)
    : QStyledItemDelegate(Parent), items(std::move(Items))
{
}

QWidget* TListCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* cb = new QComboBox(parent);
    // Each edit gets a new combo box holding the delegate's items.
    cb->addItems(items);
    return cb;
}

void TListCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* cb = static_cast<QComboBox*>(editor);
    // Text not in the list selects nothing, and setModelData then writes back empty text unless an
    // item is picked.
    cb->setCurrentIndex(cb->findText(index.data().toString()));
}

void TListCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
}

} // namespace CfgWidgets
