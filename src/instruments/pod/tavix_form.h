#pragma once

// TbaTavixForm: the pane of the Tavix application: a pod panel on each side with the read-outs of
// pod and bathy head 1 and 2, a camera group per pod with the operator texts between them, the
// sonar picture or the live video in the centre, a tool bar of the sonar's controls, the "Tavix"
// menu and the picture's right-button menu. What it does lives in TTavixPane and TTavixReadouts;
// this class holds the widgets and shows what they ask.

#include "instruments/pod/tavix_pane.h"
#include "shell/pane_form.h"
#include "sonar/sonar_head_controls.h"

#include <array>
#include <memory>

class QAction;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;
class TALed;
class TAttitudeDisplay;
class THeadSpinPanel;
class TSonCols;
class TSonPlotWidget;
class TTavixReadoutBox;
class TVideoDevices;
class TVideoTool;
class TfrmPopupTavixAppSetup;

class TbaTavixForm : public TAppSetupPaneForm<TTavixPaneView, TfrmPopupTavixAppSetup>
{
    Q_OBJECT
public:
    // Parts: what the heads run on; Devices: the cameras the video offers (the installed ones
    // when none).
    explicit TbaTavixForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts(),
                          TVideoDevices* Devices = nullptr);
    ~TbaTavixForm() override;

    // --- TBasicAppForm ----------------------------------------------------------------------
    void AfterFirstPaint() override;
    void SaveSettings() override;
    void Activate() override;
    void Deactivate() override;

    TTavixPane& Pane() { return *pane; }
    TSonPlotWidget& PlotWidget() { return *sonPlotter; }
    TVideoTool& Video() { return *videoTool1; }
    QWidget* SonarPanel() const { return panSonar; }
    QToolBar* ToolBar() const { return tbMain; }
    QToolButton* ToggleDisplayButton() const { return sbToggleDisplay; }
    QMenu* PopupMenu() const { return pmuMain; }
    QMenu* TavixMenu() const { return mnuTavix; }
    QAction* PopupItem(TTavixPane::TPopupItem Item) const { return pmItems[Item]; }
    // "Video Format", "Video Source", "Video Display".
    QAction* VideoItem(int Index) const { return videoItems[size_t(Index)]; }
    THeadSpinPanel* RangePanel() const { return controls.spRange; }

    // Pod 1 or 2.
    QToolButton* CamEnableButton(int Pod, int Camera) const;
    QPushButton* LineButton(int Pod) const { return pod(Pod).btnLineSelect; }
    QToolButton* MoveButton(int Pod, int Kind) const { return pod(Pod).moves[size_t(Kind)]; }
    QRadioButton* CpRefButton(int Pod, int Ref) const { return pod(Pod).cpRef[size_t(Ref)]; }
    QFrame* VuskIndicator(int Pod) const { return pod(Pod).panCamVuskCtrl; }
    bool VuskIndicatorRed(int Pod) const;
    QLabel* Readout(int Pod, TavixReadouts::TPodReadout R) const { return pod(Pod).readouts[R]; }
    QLabel* UnitLabel(int Pod, TavixReadouts::TUnitLabel L) const { return pod(Pod).labels[L]; }
    QDoubleSpinBox* TurnsEdit(int Pod) const { return pod(Pod).seTurns; }
    QPushButton* ZeroButton(int Pod) const { return pod(Pod).btnZeroDepth; }
    QGroupBox* ThicknessGroup(int Pod) const { return pod(Pod).gbCygnus; }
    int LineGlyph(int Pod) const;
    QLabel* UserPanel(int Index) const;   // 0..4: ID1, ID2, User1..User3

    void UpdatePopupMenu();
    void ToggleDisplay();

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct TPodWidgets
    {
        QLabel* panID = nullptr;
        std::array<QLabel*, TavixReadouts::PodReadoutCount> readouts{};
        std::array<TTavixReadoutBox*, TavixReadouts::PodReadoutCount> boxes{};   // each holds its read-out
        std::array<QLabel*, TavixReadouts::UnitLabelCount> labels{};
        QPushButton* btnZeroDepth = nullptr;
        TAttitudeDisplay* attitude = nullptr;
        QDoubleSpinBox* seTurns = nullptr;
        bool settingTurns = false;   // the count shown by the pane, not the operator's change
        QGroupBox* gbCygnus = nullptr;
        std::array<QRadioButton*, 3> cpRef{};
        QGroupBox* gbCamera = nullptr;
        QToolButton* sbCam1Enable = nullptr;
        QToolButton* sbCam2Enable = nullptr;
        QPushButton* btnLineSelect = nullptr;
        std::array<QToolButton*, 6> moves{};
        QFrame* panCamVuskCtrl = nullptr;
        int glyph = 0;
    };

    // TTavixPaneView
    void ShowVuskPanel(bool) override {}
    void SetRangeFormat(const QString& Format) override;
    void ShowReadout(int Pod, TavixReadouts::TPodReadout Readout, const QString& Text) override;
    void ShowAlarm(int Pod, TavixReadouts::TAlarm Alarm, bool Red) override;
    void ShowTurns(int Pod, double Value) override;
    void ShowAttitude(int Pod, double Pitch, double Roll, double Heading) override;
    void ShowThicknessCaption(int Pod, const QString& Caption) override;
    void ShowUnitLabel(int Pod, TavixReadouts::TUnitLabel Label, const QString& Text) override;
    void ShowCameras(int Pod, const TTavixCameraLook& Look) override;
    void ShowVuskPod(int Pod) override;
    void EnableSonarControls(bool Value, bool Frequency) override;
    void HighlightSonarControls(bool Value) override;
    void ShowTilt(bool Show) override;
    void RefreshFrequency() override;
    void EnableHeadMenus(bool Sonar, bool Bathy1, bool Bathy2) override;
    void ShowUserTexts(const std::array<QString, 5>& Texts) override;
    void ShowHints(bool On) override;

    const TPodWidgets& pod(int Pod) const { return pods[Pod == 2 ? 1 : 0]; }
    TPodWidgets& pod(int Pod) { return pods[Pod == 2 ? 1 : 0]; }
    void buildToolBar();
    void buildMenus();
    QWidget* buildPodPanel(int Pod);
    QGroupBox* buildCameraGroup(int Pod);
    void bindControls();
    void popupAtCursor();

    TConsoleParts parts;
    std::unique_ptr<TSonCols> sonarColours;
    TSonPlotWidget* sonPlotter = nullptr;
    QWidget* panSonar = nullptr;
    TVideoTool* videoTool1 = nullptr;
    std::unique_ptr<TTavixPane> pane;
    std::array<TPodWidgets, 2> pods;
    std::array<QLabel*, 3> panUser{};
    QWidget* panCameras = nullptr;
    bool showHints = true;

    QMenuBar* bar = nullptr;
    QMenu* mnuTavix = nullptr;
    QMenu* mnuColours = nullptr;
    std::array<QAction*, 3> videoItems{};
    QMenu* pmuMain = nullptr;
    std::array<QAction*, TTavixPane::PopupItemCount> pmItems{};

    QToolBar* tbMain = nullptr;
    QToolButton* sbToggleDisplay = nullptr;
    TSonarHeadControls controls;
    QAction* ciTilt = nullptr;
};

// The Tavix application's pane in the form-class table, with its App Setup popup and the popups
// of its sonar and bathy heads.
void RegisterTavixApp();
