#pragma once

// "Bathy App Config": the Bathy pane's own options (hints, the pushes into the global values).
// Each box is loaded at creation and stored at a click.

#include "widgets/popup.h"

#include <QPointer>

class QCheckBox;
class TbaBathyForm;

class TfrmPopupBathyAppSetup : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupBathyAppSetup(QWidget* Owner, QObject* Data);

    QPointer<TbaBathyForm> Form;
    QCheckBox* Box(const QString& Name) const;   // by object name ("chkUpdateManualVOS")
};
