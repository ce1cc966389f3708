#pragma once

// TbaPellixForm: the single-sonar program's one window, the central widget of its host. It joins
// the program's pieces and shows them: the sonar picture fed by TPellixSonarHead with its tool
// bar (pause, tools menu, gain, range, sector, resolution, zoom, frequency, aux read-out, clock),
// the status area and the insignia over the picture, the "Altitude" and "Video Input" panels in
// the host's two docks, the tools menu, the aux channels' cursor reports, the read-out windows,
// screen prints and the keys. What each piece does lives in its own logic; this class holds the
// widgets, loads the settings into the pieces at creation and gathers them back at the end.
//
// Creation follows the program's order: the store loads (the operator's settings file imported
// on a first start), the channels load, the window's settings go into every piece and the docks
// are arranged, then the controller brings the parts up with the head in its place. Closing
// ends a replay and a log and saves the tool windows; the form's end takes the parts down and
// saves everything else.

#include "pellix/altimeter/altimeter.h"
#include "pellix/settings/pellix_settings.h"
#include "pellix/sonar_head/pellix_sonar_head.h"
#include "pellix/tools/pellix_tools.h"
#include "shell/pane_form.h"
#include "widgets/popup_holder.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QLabel;
class QSlider;
class QToolBar;
class QToolButton;
class TScreenPrints;
class THeadBooImgPanel;
class THeadColBar;
class THeadSpinPanel;
class TPellixHostWindow;
class TSonCols;
class TSonPlotWidget;
class TVideoDevices;

namespace Pellix {
class TAltitudePanel;
class TChannelManager;
class TCursorReporter;
class TNavToolWindowsHost;
class TPellixController;
class TSonPlotCursorPicture;
class TToolsMenuForm;
class TVideoPanelForm;
}  // namespace Pellix

class TbaPellixForm : public TPaneForm<Pellix::TPellixSonarView>,
                      public Pellix::TPellixToolsView,
                      public Pellix::TAuxReadoutView
{
    Q_OBJECT
public:
    // Host: the top-level window this form fills, whose docks hold the two panels. Controller: the
    // program's parts, neither loaded nor started yet. Devices: the cameras (the installed ones
    // when none).
    TbaPellixForm(TPellixHostWindow& Host, Pellix::TPellixController& Controller, TVideoDevices* Devices = nullptr);
    // The parts taken down, every setting saved.
    ~TbaPellixForm() override;

    // --- TBasicAppForm ----------------------------------------------------------------------
    void AfterFirstPaint() override;

    // The host closes: a replay ends, a log stops, the tool windows are saved. Once.
    void FormClose();
    // Everything closing and the form's end would write, written now; nothing stops.
    void SaveWithoutClosing();

    // --- the window's operations ------------------------------------------------------------
    void ShowStatus(const QString& Text, const QColor& Colour) override;
    // The window's caption through the "Edit Title Bar" dialog.
    void EditTitle();
    // The window stays on top or not; a shown panel is shown again over it.
    void UpdateAlwaysOnTop();
    void SetAlwaysOnTop(bool Value);
    // The head's controls drawn highlighted while the window is the active one.
    void SetHighlight(bool Value);
    bool AlwaysOnTop() const { return alwaysOnTop; }
    // The tools button: the menu at the button, its entries as the window stands.
    void ToolsButtonClick();
    Pellix::TToolsMenuState MenuState() const;
    // An entry of the tools menu chosen (a check entry toggled already).
    void ToolsItemClick(Pellix::TToolsItem Item);

    // --- test and program hooks ---------------------------------------------------------------
    // The "Edit Title Bar" dialog: true with the text on OK. A line edit dialog unless replaced.
    std::function<bool(QString& Text)> OnEditTitle;
    // The about box; a message box unless replaced.
    std::function<void()> OnAbout;

    // --- parts and widgets ---------------------------------------------------------------------
    Pellix::TPellixController& Controller() const { return controller; }
    Pellix::TPellixSonarHead& Head() { return *head; }
    Pellix::TAltimeter& Altimeter() { return *altimeter; }
    Pellix::TPellixTools& Tools() { return *tools; }
    Pellix::TCursorReporter& Reporter() { return *reporter; }
    Pellix::TNavToolWindowsHost& NavTools() { return *navTools; }
    Pellix::TVideoPanelForm& VideoPanel() { return *videoPanel; }
    Pellix::TAltitudePanel& AltitudePanel() { return *altPanel; }
    Pellix::TToolsMenuForm& ToolsMenu() { return *toolsMenu; }
    TScreenPrints& Prints() { return *prints; }
    TSonPlotWidget& PlotWidget() { return *sonPlot; }
    TSonCols& Colours() { return *sonCols; }
    QDockWidget* AltitudeDock() const { return dxDockPanel1; }
    QDockWidget* VideoDock() const { return dxDockPanel3; }
    TPopupSlot& SonarSetupSlot() { return sonarSetup; }
    QToolBar* ToolBar() const { return tbMain; }
    QLabel* StatusPanel() const { return statusPanel; }
    QLabel* Insignia() const { return panInsignia; }
    QToolButton* PauseButton() const { return butPause; }
    QToolButton* SetupButton() const { return sbSetup; }
    QToolButton* SectorButton() const { return sbSect; }
    QToolButton* ResButton() const { return sbRes; }
    QToolButton* ZoomButton() const { return sbZoom; }
    QToolButton* AuxButton() const { return sbAux; }
    QSlider* FreqDevBar() const { return tbFreqDev; }
    THeadSpinPanel* GainPanel() const { return spGain; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    THeadBooImgPanel* FrequencyPanel() const { return bpFrequency; }
    // The settings as loaded at creation (and as gathered at the end).
    const Pellix::TPellixSettings& Settings() const { return settings; }
    bool QuickPrintOn() const;

    // --- TAppPaneView ---------------------------------------------------------------------------
    bool PaneReplaying() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // TPellixSonarView
    void ShowVuskPanel(bool) override {}
    // No master LED on this window.
    void ShowMaster(bool, bool) override {}
    void SetRangeFormat(const QString& Format) override;
    void ShowPause(int Image, bool HandCursor) override;
    void EnableFreqDev(bool Value) override;
    void SetFreqDevPosition(int Value) override;
    void ShowFrequencyPanel(bool Enabled) override;
    void ShowSectorCaption(const QString& Caption) override;
    void ShowResCaption(const QString& Caption) override;
    // TPellixToolsView
    void SetItemVisible(Pellix::TToolsItem Item, bool Visible) override;
    void SetItemChecked(Pellix::TToolsItem Item, bool Checked) override;
    void SetItemEnabled(Pellix::TToolsItem Item, bool Enabled) override;
    void SetItemCaption(Pellix::TToolsItem Item, const QString& Caption) override;
    void ShowLogStatus(const QString& Text) override;
    void HideStatus() override;
    void SetReplayLocked(bool Locked) override;
    // TAuxReadoutView
    void ShowAuxReadout(const QString& Text) override;
    void HideAuxReadout() override;

    void buildPicture();
    void buildToolBar();
    void buildDocks(TVideoDevices* Devices);
    void wireHead();
    void wireTools();
    void wireLogger();
    void applySettings();
    void gatherSettings();
    void saveFormSettings();
    void placeWindow();
    void placeOverlays();
    void tick();
    void plotMouse(QEvent* e);
    void setAltitudePanel(bool On);
    bool menuItemChecked(Pellix::TToolsItem Item) const;

    TPellixHostWindow& host;
    Pellix::TPellixController& controller;
    Pellix::TPellixSettings settings;
    QString placementCaption;
    QString titleText;
    bool alwaysOnTop = true;
    bool showHints = true;
    bool closed = false;

    std::unique_ptr<TSonCols> sonCols;
    QWidget* panPicture = nullptr;
    TSonPlotWidget* sonPlot = nullptr;
    THeadColBar* colBar = nullptr;
    QLabel* statusPanel = nullptr;
    QLabel* panInsignia = nullptr;

    QToolBar* tbMain = nullptr;
    QToolButton* butPause = nullptr;
    QToolButton* sbSetup = nullptr;
    THeadSpinPanel* spGain = nullptr;
    THeadSpinPanel* spRange = nullptr;
    QToolButton* sbSect = nullptr;
    QToolButton* sbRes = nullptr;
    QToolButton* sbZoom = nullptr;
    THeadBooImgPanel* bpFrequency = nullptr;
    QSlider* tbFreqDev = nullptr;
    QToolButton* sbAux = nullptr;
    QAction* sbAuxAction = nullptr;
    QLabel* lbNow = nullptr;
    // Hidden: they carry the values the sector and resolution choices set.
    THeadSpinPanel* spResolution = nullptr;
    THeadSpinPanel* spDynRange = nullptr;
    THeadSpinPanel* spDir = nullptr;
    THeadSpinPanel* spWidth = nullptr;

    QDockWidget* dxDockPanel1 = nullptr;
    QDockWidget* dxDockPanel3 = nullptr;
    Pellix::TAltitudePanel* altPanel = nullptr;
    Pellix::TVideoPanelForm* videoPanel = nullptr;

    Pellix::TToolsMenuForm* toolsMenu = nullptr;
    TScreenPrints* prints = nullptr;

    std::unique_ptr<Pellix::TPellixSonarHead> head;
    std::unique_ptr<Pellix::TAltimeter> altimeter;
    std::unique_ptr<Pellix::TPellixTools> tools;
    std::unique_ptr<Pellix::TSonPlotCursorPicture> cursorPicture;
    std::unique_ptr<Pellix::TCursorReporter> reporter;
    std::unique_ptr<Pellix::TNavToolWindowsHost> navTools;
    TPopupSlot sonarSetup;
    QPointer<QWidget> popupParent;
};
