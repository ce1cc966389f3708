#pragma once

// What the two acoustic modem dialogs share: the settings controls both carry, their lists
// (filled at each show, before the block is loaded) and the rule that rebuilds the
// unit-identity and data-bits lists whenever the ID bits change.

#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/modem_cfg.h"

class QCheckBox;
class QComboBox;
class QFormLayout;

class TModemCfgSetupForm : public TBasicUserCfgSetupForm
{
    Q_OBJECT
public:
    QComboBox* cb_PSUType;
    QComboBox* cb_TXPower;
    QComboBox* cb_UnitMode;
    QComboBox* cb_SyncFCode;
    QComboBox* cb_USBLFCode;
    QComboBox* cb_DataFCode;
    QComboBox* cb_BitRate;
    QComboBox* cb_IDBits;
    QComboBox* cb_PktBits;
    QComboBox* cb_UnitID;
    QCheckBox* ck_ForceV4Mode;
    QCheckBox* ck_ForceDefaults;
    QCheckBox* ck_ComRxTMO;
    QComboBox* cb_AuxPortMode;

protected:
    struct TModemKind {
        int IdBitsCount;
        QStringList UnitModes;
        int (*MaxUnitId)(int IdBits);
        int PktBitsAt;   // where the block keeps the data-bits index
    };
    TModemCfgSetupForm(const TModemKind& Kind, QWidget* parent);

    // The settings controls in the modems' order; each dialog places it and adds its own rows.
    QWidget* Settings() const { return settings; }
    QFormLayout* SettingsLayout() const { return settingsLayout; }
    QPushButton* NewButton(const QString& Name, const QString& Caption);

    void showEvent(QShowEvent* e) override;

    // The fields both codecs carry, by the same names.
    template <class T>
    void LoadShared(const T& c)
    {
        setItem(cb_PSUType, c.PsuType);
        setItem(cb_TXPower, c.TxPower);
        setItem(cb_UnitMode, c.UnitMode);
        setItem(cb_SyncFCode, c.SyncFCode);
        setItem(cb_USBLFCode, c.UsblFCode);
        setItem(cb_DataFCode, c.DataFCode);
        setItem(cb_BitRate, c.BitRate);
        setItem(cb_AuxPortMode, c.AuxPortMode);
        setChecks(c.ForceV4Mode, c.ForceDefaults, c.ComRxTmo);
        showIdBits(c.IdBits, c.UnitId);
    }
    template <class T>
    void StoreShared(T& c) const
    {
        c.PsuType = itemOf(cb_PSUType);
        c.TxPower = itemOf(cb_TXPower);
        c.UnitMode = itemOf(cb_UnitMode);
        c.SyncFCode = itemOf(cb_SyncFCode);
        c.UsblFCode = itemOf(cb_USBLFCode);
        c.DataFCode = itemOf(cb_DataFCode);
        c.BitRate = itemOf(cb_BitRate);
        c.AuxPortMode = itemOf(cb_AuxPortMode);
        c.IdBits = itemOf(cb_IDBits);
        c.PktBits = itemOf(cb_PktBits);
        c.UnitId = decltype(c.UnitId)(unitIdShown());
        getChecks(c.ForceV4Mode, c.ForceDefaults, c.ComRxTmo);
    }

private:
    static void setItem(QComboBox* Box, int Stored);
    static uint8_t itemOf(const QComboBox* Box);
    int unitIdShown() const;
    void setChecks(bool ForceV4, bool ForceDefaults, bool ComRxTmo);
    void getChecks(bool& ForceV4, bool& ForceDefaults, bool& ComRxTmo) const;
    void fillLists();
    void showIdBits(int IdBits, int UnitId);
    void idBitsChanged();
    void showIdLists(int UnitId);

    TModemKind kind;
    QWidget* settings;
    QFormLayout* settingsLayout;
};
