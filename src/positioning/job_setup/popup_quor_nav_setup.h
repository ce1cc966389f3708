#pragma once

// "Nav Setup": the navigation job setup popup, a thin view over TQuorNavJobSetup. The
// positioning window opens it with itself as owner (Open) and is told through its host when it
// has closed; closing frees it.

#include "positioning/job_setup/quor_nav_job_setup.h"
#include "positioning/job_setup/quor_nav_job_setup_view.h"
#include "widgets/popup.h"
#include "widgets/popup_holder.h"

#include <QPointer>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTableWidget;
class TVesselBox;

class TfrmPopupQuorNavSetup : public TfrmPopup, public TQuorNavJobSetupView
{
    Q_OBJECT
public:
    TfrmPopupQuorNavSetup(QWidget* Owner, TQuorNavJobSetupHost& Host);
    ~TfrmPopupQuorNavSetup() override;

    // Made, created (the current job read and shown), placed at Posn and shown.
    static TfrmPopupQuorNavSetup* Open(TQuorNavJobSetupHost& Host, QWidget* Owner, QPoint* Posn,
                                       QPointer<TfrmPopupQuorNavSetup>& Form);
    // The same as a popup slot's opener, for a window that holds the popup in a TPopupSlot.
    static TPopupSlot::TOpener Opener(TQuorNavJobSetupHost& Host);

    TQuorNavJobSetup& Logic() { return *logic; }

    void ShowScreen(const JobSetup::TScreen& Screen) override;
    QWidget* DialogParent() override { return this; }
    void CloseSetup() override;

    // Top area and buttons.
    QLabel* lbl_JobPath = nullptr;
    QPushButton* bt_Browse = nullptr;
    QComboBox* cb_Jobs = nullptr;
    QPushButton* btNew = nullptr;
    QGroupBox* gb_NewJob = nullptr;
    QLineEdit* ed_NewJobName = nullptr;
    QPushButton* bt_NewJobOk = nullptr;
    QPushButton* bt_NewJobQuit = nullptr;
    QTabWidget* pgMain = nullptr;
    QPushButton* bt_Cancel = nullptr;
    QPushButton* btSave = nullptr;
    QPushButton* bt_Ok = nullptr;
    // Job Setup page.
    QComboBox* cb_NorthSelect = nullptr;
    QDoubleSpinBox* se_Variation = nullptr;
    QDoubleSpinBox* se_GridAngle = nullptr;
    QDoubleSpinBox* se_MagToGrid = nullptr;
    QLabel* lbl_Variation = nullptr;
    QLabel* lbl_GridAngle = nullptr;
    QLabel* lbl_MagToGrid = nullptr;
    QGroupBox* gb_Platform = nullptr;
    QComboBox* cbPlatform = nullptr;
    QCheckBox* ck_HaveGPS = nullptr;
    QComboBox* cb_PlatformCompass = nullptr;
    QGroupBox* gb_GPS = nullptr;
    std::array<QComboBox*, 4> cbGPS{};   // cbLatLon, cbCogSog, cbHeading, cbSetTime
    QGroupBox* gb_Geoid = nullptr;
    QCheckBox* ck_LLtoEN = nullptr;
    QRadioButton* radUTM = nullptr;
    QRadioButton* radOSGB = nullptr;
    QGroupBox* gb_UTM = nullptr;
    QComboBox* cbEllipsoid = nullptr;
    QLabel* stEllipsoidAreas = nullptr;
    QGroupBox* gbOSGB = nullptr;
    QComboBox* cbVertDatum = nullptr;
    QComboBox* cb_Quor100System = nullptr;
    QCheckBox* ck_HaveMobile = nullptr;
    QCheckBox* ck_HaveXpdrNet = nullptr;
    QComboBox* cbMobile = nullptr;
    // Platform, vehicle and USBL pages.
    std::array<QTableWidget*, JobSetup::GridCount> Grids{};
    QTableWidget* gr_Vessel = nullptr;
    QLineEdit* ed_VesselName = nullptr;
    std::array<QScrollBar*, 4> sb_Vessel{};
    QGroupBox* gb_ShipsAtt = nullptr;
    TVesselBox* pb_Mobile = nullptr;
    TVesselBox* pb_AcoSBL = nullptr;
    QComboBox* cb_VehicleCompass = nullptr;
    QLabel* lbl_VehicleTracking = nullptr;
    QComboBox* cb_Depth = nullptr;
    QComboBox* cb_AcoAttSensor = nullptr;
    QGroupBox* gb_Quor100Settings = nullptr;
    QComboBox* cb_Quor100FreqBand = nullptr;
    QComboBox* cb_Quor100IDBits = nullptr;
    // Chart Setup page.
    QLabel* lbl_ChartPath = nullptr;
    QPushButton* bt_ChartFile = nullptr;
    QListWidget* lb_Charts = nullptr;
    QListWidget* lb_ChartInfo = nullptr;
    QPushButton* bt_RegisterAdd = nullptr;
    QComboBox* cb_RefSelected = nullptr;
    QListWidget* lb_RegisteredCharts = nullptr;
    QListWidget* lb_RegChartInfo = nullptr;
    QPushButton* bt_RegisterDelete = nullptr;
    QComboBox* cb_RegSelected = nullptr;
    QCheckBox* ck_ShowChart = nullptr;
    QCheckBox* ck_ShowGrid = nullptr;
    QPushButton* bt_SaveChartRegistryChanges = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* makeJobPage();
    QWidget* makeFixedPage();
    QWidget* makeMobilePage();
    QWidget* makeVehiclePage();
    QWidget* makeUSBLPage();
    QWidget* makeChartPage();
    QTableWidget* makeGrid(int Index, QWidget* Parent, const QStringList& Headings, int Rows);
    void connectControls();

    std::unique_ptr<TQuorNavJobSetup> logic;
    bool showing = false;   // the controls are being set from the logic: their events are not the operator's
};
