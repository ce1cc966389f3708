#pragma once

// TChannelSetupForm ("Channel Setup"): the console's communication channels, the sub-keys of
// "Comms" from which the card group makes its serial devices. One grid row a channel: device,
// COM port, enabled, baud, settings, status against the computer's ports and the other channels,
// and the kind of port. It offers once to enable a card link on a hub found on a USB port, and
// lowers the latency of the hub's adapters. The ports are looked at again every 2 s.

#include "shell/setup/chan_info.h"
#include "shell/setup/com_device_io.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <array>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;
class TComPortTable;
class TRegistryCtrl;

class TChannelSetupForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PollMs = 2000;
    enum TColumn { colDevice = 1, colPort, colEnabled, colBaud, colSettings, colStatus, colPortKind };

    // Ports: the COM port table (the process's unless given); SysRoot: where sysfs is.
    TChannelSetupForm(QWidget* Parent, TRegistryCtrl* Store, TComPortTable* Ports = nullptr,
                      const QString& SysRoot = QStringLiteral("/sys"));

    const std::vector<TChanInfo>& Channels() const { return chans; }
    QList<int> ComPorts() const { return comPorts; }

    // "New" of a device type: a channel with its key named after the type, its defaults stored.
    void NewChannel(int Type);
    // "Delete": only the last row of a type of which two or more exist.
    bool CanDelete(int Row) const;
    void DeleteChannel(int Row);
    void SetChannelPort(int Row, int Port);
    void SetChannelEnabled(int Row, bool Enabled);
    // The settings button of a row.
    void EditChannel(int Row);
    // Statuses and port kinds again, then the check for a hub (queued).
    void RefreshStatus();
    // What the 2 s poll does: the port list and devices again.
    void Poll();
    bool PollRunning() const { return poll.isActive(); }

    QTableWidget* tsgChans = nullptr;
    QMenu* NewMenu = nullptr;
    QAction* DeleteAction = nullptr;
    // One "New" button a device type (Tag = its code), in menu order.
    QList<QAction*> NewActions;

    void done(int r) override;

private:
    void LoadChannels();
    void SaveChannel(int Index);
    void fillRow(int Row);
    void fillGrid();
    void readDevices();
    void checkAutomaticChannels();
    void EnableQelmOn(int Port);
    void EnableHsOn(int Port);
    int enableOn(int Type, int Port, uint8_t Baud, bool Reuse);
    TChanInfo* channel(int Row);   // none outside the list
    void edited(const TChanInfo& Chan);
    int appendChannel(int Type);   // the new row
    void fixLatency();
    void updateMenu();

    QPointer<TRegistryCtrl> store;
    TComPortTable* ports;
    TComDeviceIO deviceIO;
    std::vector<TChanInfo> chans;
    std::array<int, ComDeviceTypeCount> counts{};
    QList<int> comPorts;
    std::vector<TComDeviceInfo> devices;
    QSet<int> askedMainPorts;
    bool checkQueued = false;
    bool filling = false;
    QTimer poll;
    QLabel* latency = nullptr;
};
