#pragma once

// TfrmPopupSonarSoundSetup: the sound node's popup. It switches the sound on and sets volume,
// threshold and lockout; each change goes straight into the node, which stores it.

#include "log/con_sonar_sound.h"
#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QSpinBox;


class TfrmPopupSonarSoundSetup : public TfrmPopup
{
    Q_OBJECT
public:
    // Data is the sound node.
    TfrmPopupSonarSoundSetup(QWidget* Owner, QObject* Data);

    TConSonarSound* Sound() const { return sound.data(); }

    QCheckBox* chkEnabled;
    QSpinBox* seVolume;
    QSpinBox* seThreshold;
    QSpinBox* seLockout;
    QLabel* lbNode;

private:
    QPointer<TConSonarSound> sound;
};

// The node's hooks: open (at Parent) or release the popup, and whether it is open.
void ShowSonarSoundSetup(TConSonarSound& Sound, QObject* Parent, bool Show);
bool SonarSoundSetupVisible(const TConSonarSound& Sound);

// Installs the hooks into the sound node.
void InstallSonarSoundUi();
