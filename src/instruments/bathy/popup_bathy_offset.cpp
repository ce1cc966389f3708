/*
 * Builds the offsets popup with five spin boxes. Three take the Digiquartz zero, the Digiquartz
 * offset and the altimeter offset in metres. Two take whole-number pressure and temperature cycle
 * counts and are enabled only if service mode is on at creation. Values are loaded from the
 * TConBathy first, and only then is each box's valueChanged connected to SetOffset or SetCycles.
 * Those handlers also check Ready, so loading writes nothing back to the head.
 */
#include "instruments/bathy/popup_bathy_offset.h"

#include "core/service_mode.h"
#include "instruments/bathy/bathy_popup_logic.h"
#include "instruments/bathy/con_bathy.h"
#include "widgets/float_spin_edit.h"

#include <QFormLayout>
#include <QLabel>

namespace {

// Shared setup for every box here (name, tooltip, range and decimals); step and suffix are added
// by the caller.
TFloatSpinEdit* popupBathyOffsetSpin(QWidget* Parent, const char* Name, const QString& Hint, int Decimals)
{
    auto* s = new TFloatSpinEdit(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setToolTip(Hint);
    // Wider than the values taken: a value outside them is ignored, not clamped.
    s->setRange(-1e7, 1e7);
    s->setDecimals(Decimals);
    return s;
}

} // namespace

TfrmPopupBathyOffset::TfrmPopupBathyOffset(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Bathy(qobject_cast<TConBathy*>(Data))
{
    using namespace BathyPopups;
    setObjectName(QStringLiteral("frmPopupBathyOffset"));
    setWindowTitle(QStringLiteral("Bathy Offsets"));
    setWindowFlag(Qt::Tool);
    auto* form = new QFormLayout(this);
    seDQZero = popupBathyOffsetSpin(this, "seDQZero", QStringLiteral("Digiquartz Zero"), 3);
    seDQOffset = popupBathyOffsetSpin(this, "seDQOffset", QStringLiteral("Digiquartz Offset"), 3);
    seAltOffset = popupBathyOffsetSpin(this, "seAltOffset", QStringLiteral("Altimiter Offset"), 3);
    // Only the three offsets get the 0.01 step and the " m" suffix; the cycle boxes keep zero
    // decimals and the default step.
    for (TFloatSpinEdit* s : {seDQZero, seDQOffset, seAltOffset}) {
        s->setSingleStep(0.01);
        s->setSuffix(QStringLiteral(" m"));
    }
    seDQPressN = popupBathyOffsetSpin(this, "seDQPressN", QStringLiteral("DQ Pressure Cycles"), 0);
    seDQTempN = popupBathyOffsetSpin(this, "seDQTempN", QStringLiteral("DQ Temperature Cycles"), 0);
    const auto label = [this](const char* Text, const char* Hint) {
        auto* l = new QLabel(QLatin1String(Text), this);
        l->setToolTip(QLatin1String(Hint));
        return l;
    };
    form->addRow(label("DQ Zero", "Bathy Zero Offset (mm)"), seDQZero);
    form->addRow(label("DQ Offset", "Bathy Vertical Offset (mm)"), seDQOffset);
    form->addRow(label("Alt Offset", "Altimeter Vertical Offset (mm)"), seAltOffset);
    form->addRow(label("Press N", "DQ Pressure Cycles"), seDQPressN);
    form->addRow(label("Temp N", "DQ Temperature Cycles"), seDQTempN);

    // Service mode is read once, so turning it on or off later does not change these two boxes
    // while the popup exists.
    const bool service = ServiceModeOn();
    seDQPressN->setEnabled(service);
    seDQTempN->setEnabled(service);
    if (Bathy) {
        seDQZero->SetValue(OffsetMetres(*Bathy, ofDQZero));
        seDQOffset->SetValue(OffsetMetres(*Bathy, ofDQOffset));
        seAltOffset->SetValue(OffsetMetres(*Bathy, ofAltOffset));
        seDQPressN->SetValue(Bathy->ParamDQPressN());
        seDQTempN->SetValue(Bathy->ParamDQTempN());
    }
    // Which is captured by value, so each connection carries its own offset selector into
    // SetOffset.
    const auto offset = [this](TFloatSpinEdit* Edit, TOffset Which) {
        connect(Edit, &QDoubleSpinBox::valueChanged, this, [this, Which](double v) {
            if (Ready && Bathy)
                SetOffset(*Bathy, Which, v);
        });
    };
    offset(seDQZero, ofDQZero);
    offset(seDQOffset, ofDQOffset);
    offset(seAltOffset, ofAltOffset);
    // Same pattern as the offsets, but the value goes through SetCycles with a cycle selector.
    const auto cycles = [this](TFloatSpinEdit* Edit, TCycles Which) {
        connect(Edit, &QDoubleSpinBox::valueChanged, this, [this, Which](double v) {
            if (Ready && Bathy)
                SetCycles(*Bathy, Which, v);
        });
    };
    cycles(seDQPressN, cyPress);
    cycles(seDQTempN, cyTemp);
    // Set last, so the Ready guard in the handlers blocks any write during construction.
    Ready = true;
}
