#pragma once

// "Bathy Diagnostics": the raw counts of the last data message beside what the chain made of
// them, refreshed after each message while open; its LED toggles at every refresh.

#include "instruments/bathy/bathy_popup_logic.h"
#include "widgets/popup.h"

#include <QPointer>

#include <array>

class QLabel;
class TALed;
class TConBathy;

class TfrmPopupBathyDiag : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupBathyDiag(QWidget* Owner, QObject* Data);

    QPointer<TConBathy> Bathy;
    std::array<QLabel*, BathyPopups::DiagCount> Panels{};
    TALed* ALed1 = nullptr;
    void Refresh();
    QString Text(BathyPopups::TDiag Which) const;
};
