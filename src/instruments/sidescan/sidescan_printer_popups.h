#pragma once

// The recorder output's two popups: "Sidescan Printer" (on/off, recorder kind, the reason the
// output stopped) and "Alden Printer Setup" (output channels, negative, line repeat). A pane
// that owns a TSidescanPrinter calls RegisterSidescanPrinterPopups once before showing them.

#include "widgets/popup.h"

#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TSidescanPrinter;

class TfrmPopupSidescanPrinter : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSidescanPrinter(QWidget* Owner, QObject* Data);
    ~TfrmPopupSidescanPrinter() override;

    void Loaded() override;
    // The box, the kind and the status as the printer has them, again at each change.
    void UpdateFromPrinter();

    QPointer<TSidescanPrinter> Printer;
    QCheckBox* chkEnabled;
    QButtonGroup* grpPrinter;
    QRadioButton* rbEPC;
    QRadioButton* rbAlden;
    QPushButton* butAldenSetup;
    QLabel* lblStatus;
};

class TfrmPopupSidescanAlden : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmPopupSidescanAlden(QWidget* Owner, QObject* Data);
    ~TfrmPopupSidescanAlden() override;   // StoreControls

    void Loaded() override;
    void LoadControls();
    void StoreControls();

    QPointer<TSidescanPrinter> Printer;
    QComboBox* cxOpMode;
    QCheckBox* chkNegative;
    QComboBox* cxLineRepeat;
};

void RegisterSidescanPrinterPopups();
