/*
 * Builds the "Sonar Setup" popup, with a velocity-of-sound spin box, an inverted-head check box
 * and a sector-direction button in one group, and a mounting-rotation spin box in a second group.
 * FillControls copies the head's setup values into the controls while Ready is false. Each value
 * handler passes its new value straight to the head, but only when Ready is true and the head
 * still exists. The sector button asks the head to change direction and then relabels itself from
 * the head's new sector mode.
 */
#include "pellix/window/sonar_setup_form.h"

#include "pellix/sector/sector_modes.h"
#include "pellix/sonar_head/pellix_sonar_head.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pellix {

QString SectorDirectionCaption(int SectorMode)
{
    // A mode that ValidSectorMode rejects gives an empty caption, so the button shows no text
    // rather than a wrong angle.
    if (!ValidSectorMode(SectorMode))
        return QString();
    // The direction number followed by a degree sign: a direction of 90 becomes "90°".
    return QString::number(SectorDirection(SectorMode).Direction) + QChar(0x00B0);
}

TfrmOEMSonarSetup::TfrmOEMSonarSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), head(qobject_cast<TPellixSonarHead*>(Data))
{
    setObjectName(QStringLiteral("frmOEMSonarSetup"));
    setWindowTitle(QStringLiteral("Sonar Setup"));

    auto* sonar = new QGroupBox(QStringLiteral("Sonar"), this);
    seVOS = new QDoubleSpinBox(sonar);
    seVOS->setObjectName(QStringLiteral("seVOS"));
    seVOS->setRange(MinVOS, MaxVOS);
    seVOS->setDecimals(1);
    seVOS->setSingleStep(1);
    seVOS->setToolTip(QStringLiteral("Velocity Of Sound"));
    chkInvert = new QCheckBox(QStringLiteral("Inverted Head"), sonar);
    chkInvert->setObjectName(QStringLiteral("chkInvert"));
    chkInvert->setToolTip(QStringLiteral("Enable if Transducer down"));
    butSectorDir = new QToolButton(sonar);
    butSectorDir->setObjectName(QStringLiteral("butSectorDir"));
    butSectorDir->setToolTip(QStringLiteral("Scan Sector"));
    auto* form = new QFormLayout(sonar);
    form->addRow(QStringLiteral("Velocity Of Sound"), seVOS);
    form->addRow(chkInvert);
    form->addRow(QStringLiteral("Scan Sector"), butSectorDir);

    auto* mount = new QGroupBox(QStringLiteral("Mounting Offset"), this);
    seRotation = new QDoubleSpinBox(mount);
    seRotation->setObjectName(QStringLiteral("seRotation"));
    seRotation->setRange(MinMountRotation, MaxMountRotation);
    seRotation->setDecimals(1);
    auto* mountForm = new QFormLayout(mount);
    mountForm->addRow(QStringLiteral("Rotation"), seRotation);

    auto* box = new QVBoxLayout(this);
    box->addWidget(sonar);
    box->addWidget(mount);

    // The controls are filled before any connection exists, so the starting values are not sent
    // back to the head.
    FillControls();
    connect(seVOS, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Ready && head)
            head->SetVOS(v);
    });
    connect(chkInvert, &QCheckBox::toggled, this, [this](bool on) {
        if (Ready && head)
            head->SetInverted(on);
    });
    connect(butSectorDir, &QToolButton::clicked, this, [this] {
        if (!head)
            return;
        head->SectorDirectionClick();
        butSectorDir->setText(SectorDirectionCaption(head->SectorMode));
    });
    connect(seRotation, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (Ready && head)
            head->SetMountRotation(v);
    });
}

void TfrmOEMSonarSetup::FillControls()
{
    // Ready is cleared while the controls are set, because setValue and setChecked emit change
    // signals that the handlers would otherwise write back to the head.
    Ready = false;
    if (head) {
        const TSonarSetupValues v = head->SetupValues();
        seVOS->setValue(v.VOS);
        chkInvert->setChecked(v.Inverted);
        butSectorDir->setText(SectorDirectionCaption(v.SectorMode));
        seRotation->setValue(v.Rotation);
    }
    Ready = true;
}

}  // namespace Pellix
