#pragma once

// TQelmSetupForm: the settings of a card channel (baud, the older protocol, receive rest, event
// character). It shows what is stored under the channel's key and stores the choices on OK only.

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QSpinBox;
class TRegistryCtrl;

class TQelmSetupForm : public QDialog
{
    Q_OBJECT
public:
    TQelmSetupForm(QWidget* Parent, const QString& Key, TRegistryCtrl* Store);

    uint8_t Baud() const;

    QComboBox* cbBaud = nullptr;
    QCheckBox* cbV3Mode = nullptr;
    QSpinBox* seRxSleep = nullptr;
    QCheckBox* cbUseEventChar = nullptr;

    void accept() override;

private:
    QString key;
    QPointer<TRegistryCtrl> store;
};
