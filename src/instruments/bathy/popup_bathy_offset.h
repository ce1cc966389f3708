#pragma once

// "Bathy Offsets": the Digiquartz zero and vertical offsets and the altimeter offset in metres
// (kept in millimetres), and the counting cycles, editable in service mode only.

#include "widgets/popup.h"

#include <QPointer>

class TConBathy;
class TFloatSpinEdit;

class TfrmPopupBathyOffset : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupBathyOffset(QWidget* Owner, QObject* Data);

    QPointer<TConBathy> Bathy;
    TFloatSpinEdit* seDQZero;
    TFloatSpinEdit* seDQOffset;
    TFloatSpinEdit* seAltOffset;
    TFloatSpinEdit* seDQPressN;
    TFloatSpinEdit* seDQTempN;
};
