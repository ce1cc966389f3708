#pragma once

// The configuration dialog of a head, as core sees it. The dialogs live with the widgets; core
// picks the dialog class by head type and subtype and asks the installed provider for one.
// A provider that knows no dialog of that class gives none (nothing happens).

#include "core/head_records.h"

#include <QPointer>
#include <QString>

class TConHead;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3 };

class TUserCfgForm
{
public:
    virtual ~TUserCfgForm() = default;

    // Filled by the head before the dialog is shown; the dialog edits Cfg only.
    QPointer<TConHead> Head;
    TNodes Node = 0;
    TUserCfg Cfg;
    TVersionInfo Version;
    TFpgaVersionInfo FpgaVersion;
    bool HasFpgaVersion = false;
    bool FpgaFileOk = false;
    TFpgaVersionInfo DaughterFpgaVersion;
    bool HasDaughterFpga = false;
    bool DaughterFpgaOk = false;
    TFpgaCalibrationData FpgaCalibration;

    virtual int ShowModal() = 0;              // a TModalResult
    virtual int ModalResult() const = 0;      // mrNone while open
    virtual void SetModalResult(int Result) = 0;
    virtual void CfgToControls() = 0;
};

class TCfgFormProvider
{
public:
    virtual ~TCfgFormProvider() = default;
    // A new dialog of the class, or null; the caller owns it.
    virtual TUserCfgForm* CreateCfgForm(const QString& ClassName, TConHead* Head) = 0;
};

TCfgFormProvider* CfgFormProvider();
void InstallCfgFormProvider(TCfgFormProvider* Provider);   // nullptr: none

// The dialog class for a head ("TfrmSonarCfgSetup" ...); empty when the head has none.
// FirmwareVersion is the low byte of the version word (it splits the modems of subtype 22).
QString CfgFormClassName(int HeadType, int Subtype, int FirmwareVersion);
