/*
 * Builds the configuration dialogs of the V4 and V3 bathymetric heads around one shared set of
 * coefficient edits, TBathyCoefEdits; the V4 dialog adds stand-alone output controls.
 * CfgToControls loads the block into the dialog's `fields` copy and shows it. ControlsError and
 * ControlsToCfg both parse the controls back over a fresh copy of `fields`, so block values that
 * no control shows pass through as loaded. Parsing goes through TBathyReader, which stops
 * converting at the first refusal and reports it, and ControlsToCfg stores the block only when
 * nothing was refused.
 */
#include "links/dialogs/bathy_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/cfg_print.h"
#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Makes a float edit on the widget Form lays out, adds it under Caption and returns it.
QLineEdit* bathyEdit(QFormLayout* Form, const QString& Name, const QString& Caption)
{
    QLineEdit* e = CfgFields::NewFloatEdit(Form->parentWidget(), Name);
    // Widens the edit to fit the sample scientific-notation text plus 12 pixels, so full-precision
    // values show without scrolling.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-2.2250738585072014e-308")) + 12);
    Form->addRow(Caption, e);
    return e;
}

// The coefficient edits' object names: ceDqU0 .. ceDqT5, ceCtTl .. ceCtK.
QString bathyEditName(const char* Prefix, const char* Coef)
{
    // The rest is lower-cased only when the second character is a letter: a name such as "TL"
    // becomes "Tl", while "U0" stays as it is.
    QString c = QString::fromLatin1(Coef);
    if (c.size() > 1 && c.at(1).isLetter())
        c = c.left(1) + c.mid(1).toLower();
    return QString::fromLatin1(Prefix) + c;
}

// Reads the float edits in order and keeps the first refusal.
class TBathyReader
{
public:
    bool Ok() const { return error.isEmpty(); }
    QString Error() const { return error; }

    // Once a refusal is held, every later call returns 0 without reading its edit, so the error
    // names the first bad field in read order.
    double Number(const QLineEdit* Edit)
    {
        if (!Ok())
            return 0;
        const std::optional<double> v = check.Float(Edit);
        if (!v || !check.Ok()) {
            error = check.Error();
            return 0;
        }
        return *v;
    }
    // Also refuses a parsed value that BathyCfg::FitsFloat32 rejects; the value is still returned,
    // and Error then tells the caller to drop it.
    double Single(const QLineEdit* Edit)
    {
        const double v = Number(Edit);
        if (Ok() && !BathyCfg::FitsFloat32(v))
            error = QStringLiteral("%1: \"%2\" is too large for a single-precision number.")
                        .arg(Edit->objectName(), Edit->text().trimmed());
        return v;
    }
    // Accepts the number only when BathyCfg::WholeU32 yields a value; otherwise the refusal names
    // the range 0 to 4294967295 and 0 is returned.
    uint32_t U32(const QLineEdit* Edit)
    {
        const double v = Number(Edit);
        if (!Ok())
            return 0;
        if (const auto w = BathyCfg::WholeU32(v))
            return *w;
        outside(Edit, std::numeric_limits<uint32_t>::min(), std::numeric_limits<uint32_t>::max());
        return 0;
    }
    int32_t I32(const QLineEdit* Edit)
    {
        const double v = Number(Edit);
        if (!Ok())
            return 0;
        if (const auto w = BathyCfg::WholeI32(v))
            return *w;
        outside(Edit, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        return 0;
    }

private:
    // Overwrites error, but it is only reached while Ok() holds, so the first refusal still wins.
    void outside(const QLineEdit* Edit, int64_t Lo, int64_t Hi)
    {
        error = QStringLiteral("%1: \"%2\" is not a whole number from %3 to %4.")
                    .arg(Edit->objectName(), Edit->text().trimmed())
                    .arg(Lo)
                    .arg(Hi);
    }

    TCfgInputCheck check;
    QString error;
};

// The connection's context is Dialog, so it ends with the dialog; the whole dialog, not only its
// client area, is printed.
QPushButton* bathyPrintButton(QWidget* Dialog)
{
    auto* b = new QPushButton(QStringLiteral("Print"));
    b->setObjectName(QStringLiteral("btnPrint"));
    QObject::connect(b, &QPushButton::clicked, Dialog, [Dialog] { CfgPrint::PrintWidget(Dialog); });
    return b;
}

} // namespace

// The group boxes are children of Parent, but the returned layout has none: the caller must add it
// to a layout on Parent, as both dialog constructors do.
QLayout* TBathyCoefEdits::Build(QWidget* Parent)
{
    auto* dq = new QGroupBox(QStringLiteral("Digiquartz"), Parent);
    dq->setObjectName(QStringLiteral("gbDigiquartz"));
    auto* dqForm = new QFormLayout(dq);
    seDqSerNo = bathyEdit(dqForm, QStringLiteral("seDqSerNo"), QStringLiteral("DQ Serial No"));
    // Edits follow BathyCfg::DqNames in order, so Dq[i] holds coefficient i; Show and Read index
    // by that.
    for (int i = 0; i < BathyCfg::DqCount; ++i)
        Dq[size_t(i)] = bathyEdit(dqForm, bathyEditName("ceDq", BathyCfg::DqNames[size_t(i)]),
                                  QString::fromLatin1(BathyCfg::DqNames[size_t(i)]));

    auto* ct = new QGroupBox(QStringLiteral("CT Probe"), Parent);
    ct->setObjectName(QStringLiteral("gbCtProbe"));
    auto* ctForm = new QFormLayout(ct);
    seCtSerNo = bathyEdit(ctForm, QStringLiteral("seCtSerNo"), QStringLiteral("CT Serial No"));
    for (int i = 0; i < BathyCfg::CtCount; ++i)
        Ct[size_t(i)] = bathyEdit(ctForm, bathyEditName("ceCt", BathyCfg::CtNames[size_t(i)]),
                                  QString::fromLatin1(BathyCfg::CtNames[size_t(i)]));

    auto* l = new QHBoxLayout;
    l->addWidget(dq);
    auto* right = new QVBoxLayout;
    right->addWidget(ct);
    // The stretch keeps the CT group at the top when the Digiquartz column is taller.
    right->addStretch();
    l->addLayout(right);
    return l;
}

// SingleDq affects only the Digiquartz coefficients' text; CT coefficients are always shown with
// false.
void TBathyCoefEdits::Show(const TBathyCoefficients& C, bool SingleDq) const
{
    seDqSerNo->setText(QString::number(C.DqSerNo));
    for (size_t i = 0; i < Dq.size(); ++i)
        Dq[i]->setText(BathyCfg::FloatText(C.Dq[i], SingleDq));
    seCtSerNo->setText(QString::number(C.CtSerNo));
    for (size_t i = 0; i < Ct.size(); ++i)
        Ct[i]->setText(BathyCfg::FloatText(C.Ct[i], false));
}

// Reads serial number, Digiquartz coefficients, serial number, then CT coefficients, so the result
// is the first bad edit in that order. After a refusal the remaining fields of C are set to 0, so
// C is usable only when the result is empty.
QString TBathyCoefEdits::Read(TBathyCoefficients& C, bool SingleDq) const
{
    TBathyReader r;
    C.DqSerNo = r.U32(seDqSerNo);
    for (size_t i = 0; i < Dq.size(); ++i)
        C.Dq[i] = SingleDq ? r.Single(Dq[i]) : r.Number(Dq[i]);
    C.CtSerNo = r.U32(seCtSerNo);
    for (size_t i = 0; i < Ct.size(); ++i)
        C.Ct[i] = r.Number(Ct[i]);
    return r.Error();
}

// --- V4 ----------------------------------------------------------------------------------------

TfrmBathyV4CfgSetup::TfrmBathyV4CfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("V4 Bathy Setup"));
    QLayout* coefs = Coefs.Build(ClientArea());

    auto* sa = new QGroupBox(QStringLiteral("Stand Alone"), ClientArea());
    sa->setObjectName(QStringLiteral("gbStandAlone"));
    auto* f = new QFormLayout(sa);
    cbStandAlone = new QCheckBox(QStringLiteral("Stand Alone"));
    cbStandAlone->setObjectName(QStringLiteral("cbStandAlone"));
    f->addRow(cbStandAlone);
    ceDQTempN = bathyEdit(f, QStringLiteral("ceDQTempN"), QStringLiteral("Temp N"));
    ceDQPressN = bathyEdit(f, QStringLiteral("ceDQPressN"), QStringLiteral("Press N"));
    ceDensity = bathyEdit(f, QStringLiteral("ceDensity"), QStringLiteral("Density"));
    ceAtmosPress = bathyEdit(f, QStringLiteral("ceAtmosPress"), QStringLiteral("Atm Press"));
    ceAltOffset = bathyEdit(f, QStringLiteral("ceAltOffset"), QStringLiteral("Alt Offset"));
    ceDQOffset = bathyEdit(f, QStringLiteral("ceDQOffset"), QStringLiteral("DQ Offset"));
    cbComputeSal = new QCheckBox(QStringLiteral("Compute Salinity"));
    cbComputeSal->setObjectName(QStringLiteral("cbComputeSal"));
    f->addRow(cbComputeSal);
    cbComputeVos = new QCheckBox(QStringLiteral("Compute VOS"));
    cbComputeVos->setObjectName(QStringLiteral("cbComputeVos"));
    f->addRow(cbComputeVos);
    cbOutputFormat = new QComboBox;
    cbOutputFormat->setObjectName(QStringLiteral("cbOutputFormat"));
    cbOutputFormat->addItems({QStringLiteral("ASCII  V4Decimal"), QStringLiteral("ASCII V4Hex"),
                              QStringLiteral("V4Binary"), QStringLiteral("V4CSV"), QStringLiteral("CSV (3.2,)"),
                              QStringLiteral("CSV (p=3.2,)"), QStringLiteral("CSV (p,3.2,)")});
    f->addRow(QStringLiteral("Output Format"), cbOutputFormat);
    seSlot = new QSpinBox;
    seSlot->setObjectName(QStringLiteral("seSlot"));
    // Slots 0 to 9; CfgToControls clamps a larger stored slot to 9.
    seSlot->setRange(0, 9);
    f->addRow(QStringLiteral("Slot"), seSlot);

    btnPrint = bathyPrintButton(this);
    auto* top = new QHBoxLayout(ClientArea());
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(coefs);
    auto* right = new QVBoxLayout;
    right->addWidget(sa);
    right->addStretch();
    right->addWidget(btnPrint, 0, Qt::AlignRight);
    top->addLayout(right);
}

void TfrmBathyV4CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    fields.Load(Cfg);
    // True: the V4 Digiquartz coefficients show in single-precision form, matching the
    // single-precision check in read.
    Coefs.Show(fields, true);
    cbStandAlone->setChecked(fields.StandAlone);
    ceDQTempN->setText(QString::number(fields.DqTempN));
    ceDQPressN->setText(QString::number(fields.DqPressN));
    ceDensity->setText(BathyCfg::FloatText(fields.Density, true));
    ceAtmosPress->setText(QString::number(fields.AtmosPress));
    ceAltOffset->setText(QString::number(fields.AltOffset));
    ceDQOffset->setText(QString::number(fields.DqOffset));
    cbComputeSal->setChecked(fields.ComputeSal);
    cbComputeVos->setChecked(fields.ComputeVos);
    // A stored format beyond the list shows no item and stays as stored.
    CfgWidgets::SelectStored(cbOutputFormat, int(fields.OutputFormat));
    // A stored slot of 12 shows as 9, and read then stores 9.
    seSlot->setValue(std::min<int>(fields.Slot, seSlot->maximum()));
}

QString TfrmBathyV4CfgSetup::read(TBathyV4Cfg& C) const
{
    // Starting from the loaded copy keeps every value the controls do not show, such as a stored
    // output format beyond the list.
    C = fields;
    // On a coefficient refusal the stand-alone edits are left unread and that refusal is returned.
    QString error = Coefs.Read(C, true);
    if (!error.isEmpty())
        return error;
    // A fresh reader for the stand-alone edits: counts and atmospheric pressure as unsigned
    // 32-bit, the offsets as signed 32-bit, density in single precision.
    TBathyReader r;
    C.DqTempN = r.U32(ceDQTempN);
    C.DqPressN = r.U32(ceDQPressN);
    C.Density = r.Single(ceDensity);
    C.AtmosPress = r.U32(ceAtmosPress);
    C.AltOffset = r.I32(ceAltOffset);
    C.DqOffset = r.I32(ceDQOffset);
    C.StandAlone = cbStandAlone->isChecked();
    C.ComputeSal = cbComputeSal->isChecked();
    C.ComputeVos = cbComputeVos->isChecked();
    // With no item selected, as after showing a stored format of 9 against seven items, the stored
    // value is kept.
    C.OutputFormat = CfgWidgets::SelectedOr(cbOutputFormat, C.OutputFormat);
    C.Slot = uint8_t(seSlot->value());
    return r.Error();
}

QString TfrmBathyV4CfgSetup::ControlsError()
{
    TBathyV4Cfg c;
    return read(c);
}

void TfrmBathyV4CfgSetup::ControlsToCfg()
{
    TBathyV4Cfg c;
    // Cfg changes only when every control parsed; on a refusal it keeps its previous contents.
    if (read(c).isEmpty())
        c.Store(Cfg);
}

// --- V3 ----------------------------------------------------------------------------------------

TfrmBathyV3CfgSetup::TfrmBathyV3CfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("V3 Bathy Setup"));
    QLayout* coefs = Coefs.Build(ClientArea());
    btnPrint = bathyPrintButton(this);
    auto* top = new QVBoxLayout(ClientArea());
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(coefs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    top->addLayout(buttons);
}

void TfrmBathyV3CfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    fields.Load(Cfg);
    // False: V3 shows the Digiquartz coefficients in full precision and skips the single-precision
    // check.
    Coefs.Show(fields, false);
}

QString TfrmBathyV3CfgSetup::ControlsError()
{
    // Parsing works on a copy, so a refusal never touches fields.
    TBathyV3Cfg c = fields;
    return Coefs.Read(c, false);
}

void TfrmBathyV3CfgSetup::ControlsToCfg()
{
    TBathyV3Cfg c = fields;
    if (Coefs.Read(c, false).isEmpty())
        c.Store(Cfg);
}
