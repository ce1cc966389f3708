#pragma once

// Base of the small dialogs that edit values of the settings store: content above OK and
// Cancel; OK is enabled, and the content loaded, only when the dialog is shown with a store.

#include <QDialog>
#include <QPointer>

class QLayout;
class QPushButton;
class TRegistryCtrl;

class TSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    TSettingsDialog(TRegistryCtrl* Reg, const QString& Caption, QWidget* parent);
    void SetContent(QLayout* Content);
    virtual void Load() = 0;
    void showEvent(QShowEvent* e) override;

    QPointer<TRegistryCtrl> reg;
};
