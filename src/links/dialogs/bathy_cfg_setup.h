#pragma once

// The bathymetric heads' configuration dialogs: TfrmBathyV4CfgSetup ("V4 Bathy Setup", head
// type 4) and TfrmBathyV3CfgSetup ("V3 Bathy Setup", head type 2). Both edit the Digiquartz and
// CT probe coefficients in float edits and can print themselves; the V4 dialog adds the
// stand-alone output settings. Neither loads nor saves configuration files.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/bathy_cfg.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The coefficient edits both dialogs show.
struct TBathyCoefEdits {
    QLineEdit* seDqSerNo = nullptr;
    std::array<QLineEdit*, BathyCfg::DqCount> Dq{};   // ceDqU0 .. ceDqT5
    QLineEdit* seCtSerNo = nullptr;
    std::array<QLineEdit*, BathyCfg::CtCount> Ct{};   // ceCtTl .. ceCtK

    // Builds the two groups into Parent's layout.
    QLayout* Build(QWidget* Parent);
    void Show(const TBathyCoefficients& C, bool SingleDq) const;
    // The first refusal, or empty; on success C holds the edits' values.
    QString Read(TBathyCoefficients& C, bool SingleDq) const;
};

class TfrmBathyV4CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmBathyV4CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    TBathyCoefEdits Coefs;
    QCheckBox* cbStandAlone;
    QLineEdit* ceDQTempN;
    QLineEdit* ceDQPressN;
    QLineEdit* ceDensity;
    QLineEdit* ceAtmosPress;
    QLineEdit* ceAltOffset;
    QLineEdit* ceDQOffset;
    QCheckBox* cbComputeSal;
    QCheckBox* cbComputeVos;
    QComboBox* cbOutputFormat;
    QSpinBox* seSlot;
    QPushButton* btnPrint;

private:
    QString read(TBathyV4Cfg& C) const;
    TBathyV4Cfg fields;   // as loaded
};

class TfrmBathyV3CfgSetup : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    explicit TfrmBathyV3CfgSetup(TConHead* Head = nullptr, QWidget* parent = nullptr);

    void CfgToControls() override;
    void ControlsToCfg() override;
    QString ControlsError() override;

    TBathyCoefEdits Coefs;
    QPushButton* btnPrint;

private:
    TBathyV3Cfg fields;   // as loaded
};
