/*
 * A dialog that lists the channels under "Comms" and lets the operator add, delete, enable,
 * re-port and configure them; all channels are written back on close. LoadChannels reads the store
 * into chans, and fillRow draws the grid from chans. Each edit changes chans first and then calls
 * RefreshStatus, which recomputes the statuses and redraws every row. A timer polls the computer's
 * ports and refreshes only on a change, and after a refresh the form may offer, once per port, to
 * enable a card link on a detected hub. The filling flag keeps the grid's change signals from
 * feeding back while rows are written, and counts per type gates the New menu and deletion.
 */
#include "shell/setup/chan_setup_form.h"

#include "core/registry_ctrl.h"
#include "links/com_port_table.h"
#include "links/con_com.h"
#include "links/con_qelm_com.h"
#include "links/dc_com_port.h"
#include "shell/setup/qelm_setup_form.h"
#include "widgets/shell_prompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Debug messages of this category are off by default; only warnings and above pass unless it is
// enabled.
Q_LOGGING_CATEGORY(lcChanSetup, "velkor.shell.channels", QtWarningMsg)

const QString CommsKey = QStringLiteral("Comms");

struct NewButton
{
    const char* caption;
    int type;
};
// The order of the New menu; Vehicle and QuorNavScopeHS4 are not offered.
constexpr NewButton NewButtons[] = {
    {"Qelm", cdQelm}, {"GPS", cdGPS}, {"Compass", cdCompass}, {"Pipe Tracker", cdPipeTracker},
    {"Aux Device", cdAuxDevice}, {"Barometer", cdBarometer}, {"QuorNavRuvelHS", cdQuorNavRuvelHS},
    {"Attitude Sensor", cdAttitudeSensor},
};

QString baudText(const TChanInfo& c)
{
    if (!ComDeviceHasPort(c.ComDevice))
        return QStringLiteral("N/A");
    if (c.Baud == brUser)
        return QString::number(c.BaudRate) + QStringLiteral("  ");
    // The brUser case is handled above, so a stored code beyond brUser is shown as 115200.
    return QString::fromLatin1(BaudRateName(c.Baud <= brUser ? TBaudRate(c.Baud) : br115200)) + QStringLiteral("  ");
}

} // namespace

TChannelSetupForm::TChannelSetupForm(QWidget* Parent, TRegistryCtrl* Store, TComPortTable* Ports, const QString& SysRoot)
    : QDialog(Parent), store(Store), ports(Ports ? Ports : &TComPortTable::Instance()), deviceIO(SysRoot)
{
    setWindowTitle(QStringLiteral("Channel Setup"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    NewMenu = bar->addMenu(QStringLiteral("New"));
    for (const NewButton& b : NewButtons) {
        QAction* a = NewMenu->addAction(QString::fromLatin1(b.caption));
        a->setData(b.type);
        // The device type travels in the action's data, so one handler pattern serves every menu
        // entry.
        connect(a, &QAction::triggered, this, [this, a] { NewChannel(a->data().toInt()); });
        NewActions << a;
    }
    DeleteAction = bar->addAction(QStringLiteral("Delete"));
    DeleteAction->setToolTip(QStringLiteral("Select A Row to Delete"));
    connect(DeleteAction, &QAction::triggered, this, [this] {
        if (CanDelete(tsgChans->currentRow()))
            DeleteChannel(tsgChans->currentRow());
    });
    layout->setMenuBar(bar);

    tsgChans = new QTableWidget(0, 7, this);
    tsgChans->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Port"), QStringLiteral("Enabled"),
                                         QStringLiteral("Baud"), QStringLiteral("Settings"), QStringLiteral("Status"),
                                         QStringLiteral("Port Kind")});
    tsgChans->verticalHeader()->hide();
    tsgChans->setSelectionBehavior(QAbstractItemView::SelectRows);
    tsgChans->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(tsgChans);
    layout->addWidget(new QLabel(QStringLiteral("Hint : To Delete you must select the row of Last Device of the Same Type"), this));
    latency = new QLabel(this);
    layout->addWidget(latency);
    // Ignored while filling, so cells the form writes itself are not taken as operator edits.
    connect(tsgChans, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling)
            return;
        const int row = item->row();
        // The col constants count from 1 and the table's columns from 0, hence the -1.
        if (item->column() == colPort - 1) {
            bool ok = false;
            const int port = item->text().trimmed().toInt(&ok);
            if (ok && port >= 1 && port <= TComPortTable::MaxPort)
                SetChannelPort(row, port);
            else
                fillRow(row);   // not a port: the old number again
        } else if (item->column() == colEnabled - 1) {
            SetChannelEnabled(row, item->checkState() == Qt::Checked);
        }
    });
    connect(tsgChans, &QTableWidget::currentCellChanged, this, &TChannelSetupForm::updateMenu);

    poll.setInterval(PollMs);
    connect(&poll, &QTimer::timeout, this, &TChannelSetupForm::Poll);
    poll.start();

    // Devices are read before the channels so the first RefreshStatus can already classify the
    // ports.
    readDevices();
    LoadChannels();
}

void TChannelSetupForm::readDevices()
{
    comPorts = ports->EnumPorts();
    std::vector<TComPortPath> paths;
    for (int n : comPorts)
        paths.emplace_back(n, ports->DevicePath(n));
    devices = deviceIO.List(paths);
}

void TChannelSetupForm::LoadChannels()
{
    // Rebuilds everything from the store: counts and chans start empty each time.
    counts.fill(0);
    chans.clear();
    QStringList keys;
    // Without a store the key list stays empty and no channel is loaded, so store is never
    // dereferenced below.
    if (store)
        store->GetKeyNames(CommsKey, keys);
    for (const QString& k : keys) {
        const QString key = CommsKey + u'\\' + k;
        const int type = store->ReadByte(key, QStringLiteral("ComDevice"), 0);
        // No channel, or a device this console does not know: left as it is.
        if (!IsKnownComDevice(type))
            continue;
        ++counts[size_t(type)];
        TChanInfo c;
        c.Key = key;
        c.ComDevice = uint8_t(type);
        c.Status = csUnknown;
        c.Enabled = store->ReadBool(key, QStringLiteral("Enabled"), false);
        // Portless channels keep TChanInfo's default port and rates.
        if (ComDeviceHasPort(type)) {
            c.Port = store->ReadInteger(key, QStringLiteral("Port"), 1);
            c.Baud = store->ReadByte(key, QStringLiteral("Baud"), br115200);
            c.BaudRate = store->ReadInteger(key, QStringLiteral("BaudRate"), 115200);
        }
        chans.push_back(c);
    }
    fillGrid();
    RefreshStatus();
}

void TChannelSetupForm::SaveChannel(int Index)
{
    if (!store || Index < 0 || Index >= int(chans.size()))
        return;
    const TChanInfo& c = chans[size_t(Index)];
    qCDebug(lcChanSetup, "Save %d, %s", Index, qPrintable(c.Key));
    // ComDevice is written only when it is missing, so an existing key's device code is never
    // overwritten.
    if (!store->ValueExists(c.Key, QStringLiteral("ComDevice")))
        store->WriteByte(c.Key, QStringLiteral("ComDevice"), c.ComDevice);
    store->WriteBool(c.Key, QStringLiteral("Enabled"), c.Enabled);
    if (ComDeviceHasPort(c.ComDevice)) {
        store->WriteInteger(c.Key, QStringLiteral("Port"), c.Port);
        store->WriteByte(c.Key, QStringLiteral("Baud"), c.Baud);
        store->WriteInteger(c.Key, QStringLiteral("BaudRate"), c.BaudRate);
    }
}

void TChannelSetupForm::fillGrid()
{
    // The row count changes under filling, so any change signal from resizing is ignored.
    filling = true;
    tsgChans->setRowCount(int(chans.size()));
    filling = false;
    for (int r = 0; r < int(chans.size()); ++r)
        fillRow(r);
    updateMenu();
}

void TChannelSetupForm::fillRow(int Row)
{
    if (Row < 0 || Row >= int(chans.size()))
        return;
    const TChanInfo& c = chans[size_t(Row)];
    filling = true;
    // A row's existing items are reused, and editability is set or cleared on every fill.
    const auto cell = [&](int column, const QString& text, bool editable) {
        QTableWidgetItem* item = tsgChans->item(Row, column - 1);
        if (!item) {
            item = new QTableWidgetItem;
            tsgChans->setItem(Row, column - 1, item);
        }
        item->setText(text);
        item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
        return item;
    };
    cell(colDevice, u' ' + ComDeviceName(c.ComDevice), false);
    cell(colPort, ComDeviceHasPort(c.ComDevice) ? QString::number(c.Port) : QStringLiteral("N/A"), ComDeviceHasPort(c.ComDevice));
    QTableWidgetItem* enabled = cell(colEnabled, QString(), false);
    enabled->setFlags(enabled->flags() | Qt::ItemIsUserCheckable);
    enabled->setCheckState(c.Enabled ? Qt::Checked : Qt::Unchecked);
    cell(colBaud, baudText(c), false);
    // The button is created once per row. A click looks up its current row, so it stays correct
    // after rows above it are removed.
    if (!tsgChans->cellWidget(Row, colSettings - 1)) {
        auto* button = new QPushButton(QStringLiteral("..."), tsgChans);
        connect(button, &QPushButton::clicked, this, [this, button] {
            for (int r = 0; r < tsgChans->rowCount(); ++r)
                if (tsgChans->cellWidget(r, colSettings - 1) == button)
                    EditChannel(r);
        });
        tsgChans->setCellWidget(Row, colSettings - 1, button);
    }
    QTableWidgetItem* status = cell(colStatus, ChanStatusText(c.Status), false);
    uint8_t red, green, blue;
    // A status without a colour gets an empty brush, which clears any colour from an earlier
    // status.
    status->setBackground(ChanStatusColour(c.Status, red, green, blue) ? QBrush(QColor(red, green, blue)) : QBrush());
    cell(colPortKind, PortKindText(c.PortKind), false);
    filling = false;
}

void TChannelSetupForm::RefreshStatus()
{
    ::RefreshStatus(chans, comPorts, devices);
    for (int r = 0; r < int(chans.size()); ++r)
        fillRow(r);
    // Questions wait for the event loop: never from inside an edit or a paint.
    if (!checkQueued) {
        checkQueued = true;
        // checkQueued collapses several refreshes in one event-loop turn into a single hub check.
        QTimer::singleShot(0, this, [this] {
            checkQueued = false;
            checkAutomaticChannels();
        });
    }
}

void TChannelSetupForm::Poll()
{
    const QList<int> before = comPorts;
    const std::vector<TComDeviceInfo> devicesBefore = devices;
    readDevices();
    // Devices must match field by field and in the same order; any difference forces a refresh.
    const bool same = before == comPorts && devicesBefore.size() == devices.size() &&
                      std::equal(devices.begin(), devices.end(), devicesBefore.begin(), [](const auto& a, const auto& b) {
                          return a.ComNumber == b.ComNumber && a.Description == b.Description && a.DevicePath == b.DevicePath;
                      });
    if (!same)
        RefreshStatus();
}

// A hub on a USB port that no enabled channel uses: the operator is asked once while the dialog
// is open; a No stands.
void TChannelSetupForm::checkAutomaticChannels()
{
    const int main = HubMainPort(devices);
    // askedMainPorts remembers every port already asked about, so repeated refreshes never ask
    // again.
    if (main <= 0 || EnabledChannelOn(chans, main) || askedMainPorts.contains(main))
        return;
    askedMainPorts.insert(main);
    const QString question = QStringLiteral("Morvel\\Zru detected on COM%1.\nAuto Enable an \"Qelm\" device?").arg(main);
    if (!Prompts().Ask(this, question, TShellPrompts::pkConfirmation))
        return;
    EnableQelmOn(main);
    const int hs = HubHsPort(devices);
    // The HS link is enabled only when the card link really is on the main port and no enabled
    // channel uses the HS port.
    if (hs > 0 && EnabledChannelOn(chans, main) && !EnabledChannelOn(chans, hs))
        EnableHsOn(hs);
}

int TChannelSetupForm::appendChannel(int Type)
{
    // Numbering starts after the loaded count and skips names already under Comms, ignoring case.
    // Example: with two GPS channels loaded and GPS_3 existing, GPS_3 is skipped and the new key
    // is GPS_4.
    int number = counts[size_t(Type)] + 1;
    QStringList existing;
    if (store)
        store->GetKeyNames(CommsKey, existing);
    while (existing.contains(ComDeviceName(Type) + u'_' + QString::number(number), Qt::CaseInsensitive))
        ++number;
    ++counts[size_t(Type)];
    TChanInfo c;
    c.Key = CommsKey + u'\\' + ComDeviceName(Type) + u'_' + QString::number(number);
    c.ComDevice = uint8_t(Type);
    chans.push_back(c);
    const int row = int(chans.size()) - 1;
    // The record is written before the link reads its settings from the same key.
    SaveChannel(row);
    if (store) {
        // The device's own defaults under the new key, and the channel takes its rates back.
        if (Type == cdQelm) {
            TConQelmCom link;
            link.RegCtrl = store;
            link.Key = c.Key;
            link.ReadRegistry();
            // A new Qelm link defaults to 115200; any other device with a port defaults to 9600.
            link.ComPort()->SetBaudRate(br115200);
            link.WriteRegistry();
        } else if (ComDeviceHasPort(Type)) {
            TConCom link;
            link.RegCtrl = store;
            link.Key = c.Key;
            link.ReadRegistry();
            link.ComPort()->SetBaudRate(br9600);
            link.WriteRegistry();
        }
        TChanInfo& n = chans[size_t(row)];
        n.Baud = store->ReadByte(n.Key, QStringLiteral("Baud"), n.Baud);
        n.BaudRate = store->ReadInteger(n.Key, QStringLiteral("BaudRate"), n.BaudRate);
    }
    filling = true;
    tsgChans->setRowCount(int(chans.size()));
    filling = false;
    fillRow(row);
    return row;
}

void TChannelSetupForm::NewChannel(int Type)
{
    if (!IsKnownComDevice(Type))
        return;
    appendChannel(Type);
    updateMenu();
    RefreshStatus();
}

bool TChannelSetupForm::CanDelete(int Row) const
{
    if (Row < 0 || Row >= int(chans.size()))
        return false;
    const uint8_t type = chans[size_t(Row)].ComDevice;
    // A type's only channel can never be deleted.
    if (counts[type] < 2)
        return false;
    // Only the last row of its type can go. Example: with GPS on rows 1 and 4, row 4 can be
    // deleted and row 1 cannot.
    for (int r = Row + 1; r < int(chans.size()); ++r)
        if (chans[size_t(r)].ComDevice == type)
            return false;
    return true;
}

void TChannelSetupForm::DeleteChannel(int Row)
{
    if (!CanDelete(Row))
        return;
    qCDebug(lcChanSetup, "Delete %d", Row);
    // Copied before the erase, because the type and the key are still needed after the row is
    // gone.
    const TChanInfo c = chans[size_t(Row)];
    chans.erase(chans.begin() + Row);
    --counts[c.ComDevice];
    filling = true;
    tsgChans->removeRow(Row);
    filling = false;
    if (store)
        store->DeleteKeyTree(store->FullKey(c.Key));
    // A full redraw, since the rows below the deleted one have shifted up.
    fillGrid();
    RefreshStatus();
}

TChanInfo* TChannelSetupForm::channel(int Row)
{
    return Row >= 0 && Row < int(chans.size()) ? &chans[size_t(Row)] : nullptr;
}

// A port or the enabled state changed: the hub's adapters keep their short latency.
void TChannelSetupForm::edited(const TChanInfo& Chan)
{
    if (IsLatencyPortKind(Chan.PortKind))
        fixLatency();
    RefreshStatus();
}

void TChannelSetupForm::SetChannelPort(int Row, int Port)
{
    if (TChanInfo* c = channel(Row)) {
        c->Port = Port;
        edited(*c);
    }
}

void TChannelSetupForm::SetChannelEnabled(int Row, bool Enabled)
{
    if (TChanInfo* c = channel(Row)) {
        c->Enabled = Enabled;
        edited(*c);
    }
}

void TChannelSetupForm::EditChannel(int Row)
{
    if (!store || Row < 0 || Row >= int(chans.size()))
        return;
    TChanInfo& c = chans[size_t(Row)];
    if (c.ComDevice == cdQelm) {
        // Saved first so the Qelm dialog edits the grid's current values in the store.
        SaveChannel(Row);
        TQelmSetupForm dialog(this, c.Key, store);
        if (dialog.exec() == QDialog::Accepted)
            chans[size_t(Row)].Baud = dialog.Baud();
    } else if (ComDeviceHasPort(c.ComDevice)) {
        SaveChannel(Row);
        TConCom link;
        link.RegCtrl = store;
        link.Key = c.Key;
        link.ReadRegistry();
        link.ComPort()->SetPort(uint32_t(c.Port));
        link.EditPortSettings();
        TChanInfo& n = chans[size_t(Row)];
        // The row takes back the port and rates as the link's editor left them.
        n.Port = int(link.ComPort()->Port());
        n.Baud = link.ComPort()->BaudRate();
        n.BaudRate = int(link.ComPort()->BaudRateUser());
    }
    fillRow(Row);
    RefreshStatus();
}

// The first channel of Type that is not enabled (or, with Reuse false, a new one) is enabled on
// Port at Baud.
int TChannelSetupForm::enableOn(int Type, int Port, uint8_t Baud, bool Reuse)
{
    int row = -1;
    for (int r = 0; Reuse && r < int(chans.size()) && row < 0; ++r)
        if (chans[size_t(r)].ComDevice == Type && !chans[size_t(r)].Enabled)
            row = r;
    // No reusable row was found, or Reuse is false, so a new channel is added.
    if (row < 0)
        row = appendChannel(Type);
    TChanInfo& c = chans[size_t(row)];
    c.Port = Port;
    c.Baud = Baud;
    c.Enabled = true;
    fillRow(row);
    return row;
}

void TChannelSetupForm::EnableQelmOn(int Port)
{
    // Statuses and kinds are recomputed directly rather than through the form's RefreshStatus, so
    // this call queues no further hub check.
    enableOn(cdQelm, Port, br115200, true);
    ::RefreshStatus(chans, comPorts, devices);
    fixLatency();
    updateMenu();
}

// The hub's high-speed link, and a card link on the port below it.
void TChannelSetupForm::EnableHsOn(int Port)
{
    enableOn(cdQuorNavRuvelHS, Port, br115200, true);
    // The card link goes on the port numbered one below the HS port, always as a new channel at
    // 57600.
    enableOn(cdQelm, Port - 1, br57600, false);
    updateMenu();
    RefreshStatus();
}

// The hub's and the surface unit's adapters answer faster with a shorter latency timer.
void TChannelSetupForm::fixLatency()
{
    QStringList failed;
    for (const TComDeviceInfo& d : devices) {
        // Each device is classified alone on its own port, so PortKindOf always finds it.
        TChanInfo probe;
        probe.Port = d.ComNumber;
        probe.Status = csAvailable;
        if (!IsLatencyPortKind(PortKindOf(probe, {d})))
            continue;
        QString why;
        if (!deviceIO.FixLatency(ports->DevicePath(d.ComNumber), &why))
            failed << QStringLiteral("Latency of COM%1 not lowered: %2").arg(d.ComNumber).arg(why);
    }
    // With no failures the list is empty and the label is cleared.
    latency->setText(failed.join(u'\n'));
}

void TChannelSetupForm::updateMenu()
{
    for (QAction* a : NewActions) {
        const int type = a->data().toInt();
        // Qelm can always be added again; any other type only while none of it exists.
        a->setEnabled(type == cdQelm || counts[size_t(type)] == 0);
    }
    DeleteAction->setEnabled(CanDelete(tsgChans->currentRow()));
}

void TChannelSetupForm::done(int r)
{
    for (const TChanInfo& c : chans) {
        // Accept and reject both end here: closing is refused while any enabled channel conflicts.
        if (c.Enabled && c.Status == csConflict) {
            QApplication::beep();
            Prompts().Tell(this, QStringLiteral("There are some Devices are conflicting, please resolve"), TShellPrompts::pkWarning);
            return;
        }
    }
    poll.stop();
    // Polling stops first, then every channel is written back to the store.
    for (int i = 0; i < int(chans.size()); ++i)
        SaveChannel(i);
    QDialog::done(r);
}
