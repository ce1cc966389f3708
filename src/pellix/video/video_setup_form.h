#pragma once

// "Log Options" (TfrmVideoSetup): the video log's options, each change applied at once. What it
// does lives in TVideoSetup; this class holds the widgets.

#include "pellix/video/video_setup.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Pellix {

class TfrmVideoSetup : public QDialog, public TVideoSetupView
{
public:
    // MainOnTop: the main window stays on top ("Set Codec" then also closes the dialog).
    TfrmVideoSetup(QWidget* Owner, TVideoLog& Video, bool MainOnTop);

    TVideoSetup& Logic() { return logic; }
    // Offers the codecs and returns the one chosen (empty when none); a menu under the button
    // unless replaced.
    std::function<QString()> OnChooseCodec;

    // TVideoSetupView
    void ShowState(const TVideoSetupState& State) override;
    QString ChooseCodec() override;
    void FocusOptions() override;

    QCheckBox* ckbVideoLogEnabled;
    QCheckBox* ckbAudioLogEnabled;
    QGroupBox* gbLogOptions;
    QCheckBox* ckbCompression;
    QSpinBox* seFrameRate;
    QPushButton* butSetComp;
    QLineEdit* edComp;
    QComboBox* cmbLogRes;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TVideoSetup logic;
};

} // namespace Pellix
