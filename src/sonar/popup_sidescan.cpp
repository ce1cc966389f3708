/*
 * Provides three popups, each bound through a QPointer to the TConSidescan passed as Data, so
 * every handler checks that it is still there. Setup shows interleaving and two gain-slope boxes
 * and is refilled by Refresh whenever the head reports SetupChanged. Each refill keeps Ready
 * false, so the values it writes into the controls are not sent back to the head. Position edits
 * the layback offset. Offsets shows the altimeter offset in metres while the head holds it in
 * millimetres.
 */
#include "sonar/popup_sidescan.h"

#include "core/byte_order.h"
#include "core/sonar_units.h"
#include "sonar/con_sidescan.h"
#include "widgets/float_spin_edit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Default slopes in the configuration block, per side.
constexpr int DigitalSlopeAt[2] = {65, 108};
constexpr int SlopeAt[2] = {96, 98};
// A box spans its default plus or minus SlopeMargin; a default of 120 gives 70 to 170. A head with
// no default gets SlopeMin to SlopeMax.
constexpr int SlopeMargin = 50, SlopeMin = 50, SlopeMax = 200;

TFloatSpinEdit* metres(QWidget* parent, double min, double max, double step, const char* hint)
{
    auto* s = new TFloatSpinEdit(parent);
    // With keyboard tracking off, valueChanged fires when an edit is committed rather than on each
    // keystroke.
    s->setKeyboardTracking(false);
    // A step of 0.01 shows two decimals and a step of 0.1 shows one.
    s->setDecimals(step < 0.1 ? 2 : 1);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setSuffix(QStringLiteral(" m"));
    s->setToolTip(QString::fromLatin1(hint));
    return s;
}

} // namespace

TfrmPopupSidescanSetup::TfrmPopupSidescanSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Sidescan(qobject_cast<TConSidescan*>(Data))
{
    setWindowTitle(QStringLiteral("Sidescan Setup"));
    chkInterleavedScan = new QCheckBox(QStringLiteral("Interleaved Scan"), this);
    auto* group = new QGroupBox(QStringLiteral("Slope "), this);
    seSlope0 = new QSpinBox(group);
    seSlope1 = new QSpinBox(group);
    btnDefault = new QPushButton(QStringLiteral("Default"), this);
    auto* g = new QGridLayout(group);
    const std::pair<const char*, QSpinBox*> sides[] = {{"Left Chan", seSlope0}, {"Right Chan", seSlope1}};
    for (int i = 0; i < 2; ++i) {
        sides[i].second->setKeyboardTracking(false);
        sides[i].second->setToolTip(QStringLiteral("Gain Slope (0-255)"));
        g->addWidget(new QLabel(QString::fromLatin1(sides[i].first), group), i, 0);
        g->addWidget(sides[i].second, i, 1);
    }
    auto* layout = new QGridLayout(this);
    layout->addWidget(chkInterleavedScan, 0, 0);
    layout->addWidget(group, 1, 0);
    layout->addWidget(btnDefault, 2, 0);

    // Filled before the handlers below are connected, so this first fill sends nothing to the
    // head.
    Refresh();
    if (Sidescan)
        connect(Sidescan, &TConSonar::SetupChanged, this, &TfrmPopupSidescanSetup::Refresh);

    connect(chkInterleavedScan, &QCheckBox::clicked, this, [this](bool on) {
        if (Ready && Sidescan)
            Sidescan->SetInterleaved(on);
    });
    // The boxes hold their limits: a value beyond one comes back to it.
    connect(seSlope0, &QSpinBox::valueChanged, this, [this](int v) {
        if (Ready && Sidescan)
            Sidescan->Slope0()->SetValue(v);
    });
    connect(seSlope1, &QSpinBox::valueChanged, this, [this](int v) {
        if (Ready && Sidescan)
            Sidescan->Slope1()->SetValue(v);
    });
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        // Setting a box fires its valueChanged, which is what sends the default to the head; a
        // side whose default is 0 keeps its value.
        for (int ch = 0; ch < 2; ++ch)
            if (const int d = DefaultSlope(ch); d != 0)
                (ch == 0 ? seSlope0 : seSlope1)->setValue(d);
    });
}

int TfrmPopupSidescanSetup::DefaultSlope(int Chan) const
{
    if (!Sidescan)
        return 0;
    const TUserCfg cfg = Sidescan->UserCfg();
    // Chan & 1 keeps the index within the two entries; the slope is read as a little-endian 16-bit
    // value from a copy of the user configuration.
    return LE::get16(cfg.Bytes.data() + (Sidescan->IsDigitalSonar ? DigitalSlopeAt : SlopeAt)[Chan & 1]);
}

void TfrmPopupSidescanSetup::Refresh()
{
    if (!Sidescan)
        return;
    // The previous Ready is restored rather than set true, so a Refresh called during a fill
    // leaves the outer fill still suppressed.
    const bool was = Ready;
    Ready = false;
    chkInterleavedScan->setChecked(Sidescan->Interleaved());
    chkInterleavedScan->setEnabled(Sidescan->CanInterleave);
    QSpinBox* boxes[] = {seSlope0, seSlope1};
    for (int ch = 0; ch < 2; ++ch) {
        const int d = DefaultSlope(ch);
        if (d != 0)
            boxes[ch]->setRange(d - SlopeMargin, d + SlopeMargin);
        else
            boxes[ch]->setRange(SlopeMin, SlopeMax);
        boxes[ch]->setValue((ch == 0 ? Sidescan->Slope0() : Sidescan->Slope1())->GetValue());
    }
    Ready = was;
}

TfrmPopupSidescanPosition::TfrmPopupSidescanPosition(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Sidescan(qobject_cast<TConSidescan*>(Data))
{
    setWindowTitle(QStringLiteral("Position"));
    seLayback = metres(this, 0, 200, 0.1, "Layback Offset (m)");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Towfish Layback"), this), 0, 0);
    layout->addWidget(seLayback, 0, 1);
    if (Sidescan) {
        Ready = false;
        seLayback->SetValue(Sidescan->LaybackOffset);
        Ready = true;
        // The box can be edited only when the head can send.
        seLayback->setEnabled(Sidescan->CanSend());
    }
    connect(seLayback, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Ready && Sidescan)
            Sidescan->LaybackOffset = float(v);
    });
}

TfrmPopupSidescanOffset::TfrmPopupSidescanOffset(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Sidescan(qobject_cast<TConSidescan*>(Data))
{
    setWindowTitle(QStringLiteral("Offsets"));
    seAltOffset = metres(this, -10, 50, 0.01, "Altimiter Offset");
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Altitude Offset"), this);
    label->setToolTip(QStringLiteral("Altimeter Vertical Offset (mm)"));
    layout->addWidget(label, 0, 0);
    layout->addWidget(seAltOffset, 0, 1);
    if (Sidescan) {
        Ready = false;
        // Shown in metres; 1250 from the head shows as 1.25.
        seAltOffset->SetValue(Sidescan->ParamAltOffset() / 1000.0);
        Ready = true;
    }
    connect(seAltOffset, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Ready && Sidescan)
            Sidescan->SetParamAltOffset(RoundInt(v * 1000));
    });
}
