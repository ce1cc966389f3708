#pragma once

// TbaVideo3DSimForm: the pane of the video simulator application: the camera's video or the
// simulator world in the same place, a "Video" menu (Source, Configure, Log Options, Display,
// Compression) on its bar and on the right button, and the "Log Options" popup
// (TfrmPopupVideo3DSimSetup). What it does lives in TVideo3DSimPane; this class holds the widgets.

#include "instruments/video_sim/video3d_sim_pane.h"
#include "shell/pane_form.h"
#include "widgets/popup.h"

#include <QPointer>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QRadioButton;
class QSpinBox;
class QToolBar;
class TD3DWorldWidget;
class TVideoControlWorld;
class TVideoDevices;
class TVideoTool;
class TVideoToolControl;

class TbaVideo3DSimForm : public TPaneForm<TVideo3DSimView>
{
    Q_OBJECT
public:
    // Devices: the installed cameras when none.
    explicit TbaVideo3DSimForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts(),
                               TVideoDevices* Devices = nullptr);
    ~TbaVideo3DSimForm() override;

    static void Register();

    // --- TBasicAppForm ------------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;

    TVideo3DSimPane& Pane() { return *pane; }
    // The recording size and rate of resolution Index at Rate (custom), handed to the video tool.
    void SetCaptureFormat(int Index, int Rate) { pane->SetCaptureFormat(Index, Rate); }
    // Enables the menu's items as they are before it shows.
    void PrepareMenu();

    // --- widgets, for the tests ---------------------------------------------------------------
    TVideoTool* VideoTool() const { return videoTool; }
    TD3DWorldWidget* D3DWorld() const { return d3dWorld; }
    QMenu* MainMenu() const { return pmuMain; }
    QAction* SourceItem() const { return mnuSource; }
    QAction* ConfigItem() const { return mnuConfig; }
    QAction* LogOptionsItem() const { return mnuLogOptions; }
    QAction* DisplayItem() const { return mnuDisplay; }
    QAction* CompressionItem() const { return mnuCompression; }

    // --- TVideo3DSimView ----------------------------------------------------------------------
    QStringList VideoDeviceNames() const override;
    QStringList VideoCompressorNames() const override;
    void SelectVideoDevice(int Index) override;
    void SelectVideoCompressor(int Index) override;
    QSize VideoPreviewSize() const override;
    void SetVideoPreviewSize(const QSize& Size) override;
    void SetVideoCaptureFormat(const QSize& Size, int FrameRate) override;
    bool StartVideoCapture(const QString& FileName) override;
    void StopVideoCapture() override;
    bool VideoCapturing() const override;
    void PlayVideoFile(const QString& FileName) override;
    int64_t VideoLength() const override;
    void SeekVideoFrame(int64_t Frame) override;
    void StopVideo() override;
    void SetSceneFrameRate(int Fps) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* newItem(const QString& Caption, const char* Name, const QString& Hint);

    TConsoleParts parts;
    TVideoTool* videoTool = nullptr;
    TD3DWorldWidget* d3dWorld = nullptr;
    QToolBar* bmVideo = nullptr;
    QToolBar* tbVideo = nullptr;
    QMenu* mnuVideo = nullptr;
    QMenu* pmuMain = nullptr;
    QAction* mnuSource = nullptr;
    QAction* mnuConfig = nullptr;
    QAction* mnuLogOptions = nullptr;
    QAction* mnuDisplay = nullptr;
    QAction* mnuCompression = nullptr;
    QPointer<QWidget> self;
    // What the control node drives: declared before the pane, which goes first.
    std::unique_ptr<TVideoToolControl> toolLink;
    std::unique_ptr<TVideoControlWorld> worldLink;
    std::unique_ptr<TVideo3DSimPane> pane;
};

class TfrmPopupVideo3DSimSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupVideo3DSimSetup(QWidget* Owner, QObject* Data);

    // The controls from the pane's fields.
    void RefreshControls();

    QPointer<TbaVideo3DSimForm> App;
    QCheckBox* ckbLogEnabled = nullptr;
    QGroupBox* rgResolution = nullptr;
    QRadioButton* rbResolution[4] = {};
    QGroupBox* gbCustomRes = nullptr;
    QComboBox* cbResolution = nullptr;
    QSpinBox* seFrameRate = nullptr;

private:
    bool refreshing = false;
};
