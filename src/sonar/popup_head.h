#pragma once

// TfrmPopupHead: a popup whose head-bound controls edit a head controller's parameters. Each
// control names its parameter (and bit) itself; LinkControls hands every such control the head,
// which finds the parameter object by that name among the head's published properties.

#include "widgets/popup.h"

#include <QPointer>

class TConHead;

class TfrmPopupHead : public TfrmPopup
{
    Q_OBJECT
public:
    // Data is the head; change handlers wait (Ready False) until Loaded has bound the controls.
    TfrmPopupHead(QWidget* Owner, QObject* Data);

    QPointer<TConHead> Head;

    void Loaded() override;
    void LinkControls();
};
