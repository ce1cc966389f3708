#pragma once

// The pod's "Setup" popup: an empty head popup kept for its place in the menus and settings.

#include "sonar/popup_head.h"

class TfrmPopupTavixSetup : public TfrmPopupHead
{
    Q_OBJECT
public:
    TfrmPopupTavixSetup(QWidget* Owner, QObject* Data);
};
