#pragma once

// TfrmLoggerSetup: the logging settings of one logger (size cap, log folder, automatic logging
// and its naming, the hand controller's F7). Every change goes to the logger at once; there is no
// OK or Cancel.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TLogger;

class TfrmLoggerSetup : public QDialog
{
    Q_OBJECT
public:
    static constexpr double FormVersion = 1.0;

    TfrmLoggerSetup(QWidget* Parent, TLogger* Logger);

    // Fills the controls from the logger without passing anything back to it.
    void ShowSettings();

    QSpinBox* seMaxSize = nullptr;
    QLineEdit* edLogFilePath = nullptr;
    QPushButton* btnBrowseLogPath = nullptr;
    QGroupBox* grpAutoLog = nullptr;
    QLineEdit* edAutoLogBaseName = nullptr;
    QRadioButton* radAutoLogBase = nullptr;
    QRadioButton* radAutoLogDateTime = nullptr;
    QCheckBox* chkAutoLogOn = nullptr;
    QCheckBox* chkVuskF7On = nullptr;

private:
    void autoLogOnClicked(bool Checked);
    void browseClicked();

    QPointer<TLogger> logger;
    bool loaded = false;
};
