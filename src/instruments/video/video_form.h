#pragma once

// TbaVideoForm: the pane of the Video application: the camera's picture (the replayed video's
// during a replay) and a "Video" bar whose "Setup" button opens the menu of inputs, formats and
// log options. What it does lives in TVideoPane; this class holds the widgets.
// TfrmPopupVideoSetup: the "Log Options" popup.

#include "core/registry_ctrl.h"
#include "instruments/video/video_pane.h"
#include "shell/pane_form.h"
#include "widgets/popup.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolBar;
class TLogger;
class TVideoDevices;
class TVideoTool;
class TbaVideoForm;

// Registers the Video application's form for atVideo. Call once before the first pane is made.
void RegisterVideoApp();

class TfrmPopupVideoSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupVideoSetup(QWidget* Owner, QObject* Data);

    // Fills the controls from the pane.
    void ShowValues();
    bool Loading = false;

    QPointer<TbaVideoForm> Form;
    QCheckBox* ckbVidLogEnabled;
    QCheckBox* ckbAudioLogEnabled;
    QGroupBox* gbLogOptions;
    QCheckBox* ckbCompression;
    QPushButton* butSetComp;
    QLineEdit* edComp;
    QMenu* codecMenu;
    QSpinBox* seFrameRate;
    QComboBox* cmbLogRes;
};

class TbaVideoForm : public TPaneForm<TVideoPaneView>
{
    Q_OBJECT
public:
    // Logger: the console's when none (none at all without a data module); Devices: the
    // installed cameras when none.
    explicit TbaVideoForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts(),
                          TLogger* Logger = nullptr, TVideoDevices* Devices = nullptr);
    ~TbaVideoForm() override;

    static void Register();

    // --- TBasicAppForm ------------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;

    TVideoPane& Pane() { return *pane; }
    void ToggleLogOptions();
    TfrmPopupVideoSetup* LogOptionsForm() const { return logOptionsForm.data(); }

    // --- widgets, for the tests ---------------------------------------------------------------
    TVideoTool* Picture() const { return picture; }
    QToolBar* VideoBar() const { return tbVideo; }
    QMenu* VideoMenu() const { return pmuVideo; }
    QMenu* InputMenu() const { return mnuInput; }
    QMenu* SourceMenu() const { return mnuSource; }
    QAction* ConfigureItem() const { return mnuConfigure; }
    QAction* DisplayItem() const { return mnuDisplay; }
    QAction* LogOptionsItem() const { return mnuLogOptions; }
    // Fills and enables the menu's items as they are before it shows.
    void PrepareMenu();
    // Sounds the beep; QApplication::beep unless replaced.
    std::function<void()> OnBeep;

    // --- TVideoPaneView -----------------------------------------------------------------------
    void ShowPicture(const QImage& Image) override;
    void Beep() override;

private:
    void fillInputMenu();
    void fillFormatMenu();

    TVideoTool* picture = nullptr;
    QToolBar* tbVideo = nullptr;
    QToolBar* bmVideo = nullptr;   // the empty main-menu bar
    QMenu* pmuVideo = nullptr;
    QMenu* mnuInput = nullptr;
    QMenu* mnuFormat = nullptr;
    QMenu* mnuSource = nullptr;
    QAction* mnuFormatItem = nullptr;
    QAction* mnuConfigure = nullptr;
    QAction* mnuDisplay = nullptr;
    QAction* mnuLogOptions = nullptr;
    QPointer<TfrmPopupVideoSetup> logOptionsForm;
    std::unique_ptr<TVideoPane> pane;
};
