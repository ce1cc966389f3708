/*
 * Builds the sound node's popup, with one checkbox and three spin boxes, and the hooks the node
 * uses to open, release and query it. One popup exists at a time, held in a function-static
 * guarded pointer together with its last position. Opening for a different node releases the old
 * popup first. The constructor fills the widgets from the node while Ready is false, then each
 * widget change goes straight to the matching node setter.
 */
#include "shell/setup/sonar_sound_setup.h"

#include "log/con_sonar_sound.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// QSpinBox clamps any value to 0..Max, so the node's setters never see a value outside it.
QSpinBox* soundSpinEdit(QWidget* Parent, const char* Name, int Max)
{
    auto* e = new QSpinBox(Parent);
    e->setObjectName(QLatin1String(Name));
    e->setRange(0, Max);
    return e;
}

// The open popup and where it was last placed (the console has one sound node).
QPointer<TfrmPopupSonarSoundSetup>& soundSetupForm()
{
    // The QPointer turns null when the popup is destroyed, so the hooks never touch a deleted
    // form.
    static QPointer<TfrmPopupSonarSoundSetup> form;
    return form;
}
QPoint& soundSetupPosn()
{
    static QPoint posn;
    return posn;
}

} // namespace

// sound is null when Data is no TConSonarSound; the widgets then keep their zero defaults and no
// handler ever writes.
TfrmPopupSonarSoundSetup::TfrmPopupSonarSoundSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), sound(qobject_cast<TConSonarSound*>(Data))
{
    setObjectName(QStringLiteral("frmPopupSonarSoundSetup"));
    setWindowTitle(QStringLiteral("Sonar Sound Setup"));

    chkEnabled = new QCheckBox(QStringLiteral("Enabled"), this);
    chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    seVolume = soundSpinEdit(this, "seVolume", 127);
    seThreshold = soundSpinEdit(this, "seThreshold", 127);
    // The node itself keeps the lockout within 100.
    seLockout = soundSpinEdit(this, "seLockout", 127);
    // The label text is fixed; it is not read from the node.
    lbNode = new QLabel(QStringLiteral(" Sonar Nd 2"), this);
    lbNode->setObjectName(QStringLiteral("lbNode"));

    auto* grid = new QGridLayout(this);
    // The top margin leaves room for the popup's caption bar.
    grid->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    grid->addWidget(chkEnabled, 0, 0);
    grid->addWidget(lbNode, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Volume"), this), 1, 0);
    grid->addWidget(seVolume, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Threshold"), this), 2, 0);
    grid->addWidget(seThreshold, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Lockout"), this), 3, 0);
    grid->addWidget(seLockout, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("% Range"), this), 3, 2);

    // Filled before the handlers may write: the node's own values are not sent back to it.
    Ready = false;
    if (sound) {
        chkEnabled->setChecked(sound->Enabled());
        seVolume->setValue(sound->Volume());
        seThreshold->setValue(sound->Threshold());
        seLockout->setValue(sound->Lockout());
    }
    // sound is tested on every change because the QPointer goes null if the node is destroyed
    // while the popup is open.
    connect(chkEnabled, &QCheckBox::toggled, this, [this](bool On) {
        if (Ready && sound)
            sound->SetEnabled(On);
    });
    // Wires one spin box to a member-function pointer; for example, setting seVolume to 40 calls
    // sound->SetVolume(40).
    const auto edits = [this](QSpinBox* Edit, void (TConSonarSound::*Set)(int)) {
        connect(Edit, &QSpinBox::valueChanged, this, [this, Set](int Value) {
            if (Ready && sound)
                (sound.data()->*Set)(Value);
        });
    };
    edits(seVolume, &TConSonarSound::SetVolume);
    edits(seThreshold, &TConSonarSound::SetThreshold);
    edits(seLockout, &TConSonarSound::SetLockout);
    adjustSize();
    // Ready is raised only after the layout and connections exist, so only later changes reach the
    // node.
    Ready = true;
}

void ShowSonarSoundSetup(TConSonarSound& Sound, QObject* Parent, bool Show)
{
    QPointer<TfrmPopupSonarSoundSetup>& form = soundSetupForm();
    // The popup is released when hiding, or when it belongs to another node. The pointer is then
    // cleared so a new popup can be made for Sound.
    if (form && (!Show || form->Sound() != &Sound)) {
        form->Release();
        form = nullptr;
    }
    // Showing the node whose popup is already open leaves that popup as it is.
    if (Show && !form)
        TfrmPopup::OpenPopup<TfrmPopupSonarSoundSetup>(&Sound, qobject_cast<QWidget*>(Parent), &soundSetupPosn(),
                                                       form, true);
}

// False when there is no popup, when it belongs to another node, or when it has been hidden.
bool SonarSoundSetupVisible(const TConSonarSound& Sound)
{
    const QPointer<TfrmPopupSonarSoundSetup>& form = soundSetupForm();
    // Shown, though its window may not be yet.
    return form && form->Sound() == &Sound && !form->isHidden();
}

void InstallSonarSoundUi()
{
    TConSonarSound::InstallUi({&ShowSonarSoundSetup, &SonarSoundSetupVisible});
}
