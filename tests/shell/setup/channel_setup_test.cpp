/*
 * Tests the channel setup code: unit codes read from device paths, port kinds, channel status
 * against the present ports and the other channels, hub port lookup, device facts read from sysfs,
 * the latency timer, the channel dialog and the card channel settings dialog. FakeSysfs builds a
 * sysfs tree in a temporary folder, where class/tty/<tty>/device is a link to each tty's device
 * folder. The ChannelSetup fixture points the port table's by-id, sysfs tty and dev folders into
 * the test's own folders. Ports and channel records must be added before open(), because the
 * dialog is built from them. open() processes pending events, so any hub prompt has already been
 * asked by the time it returns.
 */
#include "links/com_port_table.h"
#include "shell/setup/chan_info.h"
#include "shell/setup/chan_setup_form.h"
#include "shell/setup/com_device_io.h"
#include "shell/setup/qelm_setup_form.h"

#include "shell/shell_fixture.h"

#include "support/hive_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Only the device type, port and enabled flag are set; every other field keeps what a default
// TChanInfo holds.
TChanInfo chan(uint8_t type, int port, bool enabled)
{
    TChanInfo c;
    c.ComDevice = type;
    c.Port = port;
    c.Enabled = enabled;
    return c;
}

// The path is what UnitCode reads. The description marks the device as a USB serial port, which
// the hub functions require.
TComDeviceInfo usb(int com, const QString& path)
{
    return {com, UsbSerialPortText, path};
}

// A sysfs tree of its own: tty devices that are USB interfaces of adapters, or built-in UARTs.
class FakeSysfs
{
public:
    // A failure is reported, but the test goes on.
    FakeSysfs() { EXPECT_TRUE(dir.isValid()); }

    QString root() const { return dir.path(); }

    // A USB adapter's interface; returns the tty's device folder.
    QString addUsb(const QString& tty, const QString& vendor, const QString& serial, int iface,
                   const QString& product = QString())
    {
        // Each adapter gets the next number, so adapters never share idVendor or serial files. For
        // example, the second call with iface 1 makes devices/usb1/1-2/1-2:1.1/<tty>.
        const QString usbDev = root() + QStringLiteral("/devices/usb1/1-%1").arg(++usbCount);
        const QString ifDir = usbDev + QStringLiteral("/1-%1:1.%2").arg(usbCount).arg(iface);
        const QString devDir = ifDir + u'/' + tty;
        QDir().mkpath(devDir);
        write(usbDev + QStringLiteral("/idVendor"), vendor);
        write(usbDev + QStringLiteral("/serial"), serial);
        // When no product is given, no product file exists at all, rather than an empty one.
        if (!product.isEmpty())
            write(usbDev + QStringLiteral("/product"), product);
        // The interface number is written as two zero-padded decimal digits, so iface 1 gives
        // "01".
        write(ifDir + QStringLiteral("/bInterfaceNumber"), QStringLiteral("%1").arg(iface, 2, 10, QLatin1Char('0')));
        link(tty, devDir);
        return devDir;
    }

    QString addUart(const QString& tty)
    {
        const QString devDir = root() + QStringLiteral("/devices/platform/serial8250/") + tty;
        QDir().mkpath(devDir);
        link(tty, devDir);
        return devDir;
    }

    static void write(const QString& path, const QString& text)
    {
        // The text is written as Latin-1 with a trailing newline, the way sysfs attribute files
        // read. The path is printed if the write fails.
        EXPECT_TRUE(HiveTest::writeBytes(path, text.toLatin1() + '\n')) << qPrintable(path);
    }

private:
    void link(const QString& tty, const QString& devDir)
    {
        // This follows the sysfs layout: the tty's class folder holds a "device" link that leads
        // to the folder made by addUsb or addUart.
        const QString cls = root() + QStringLiteral("/class/tty/") + tty;
        QDir().mkpath(cls);
        EXPECT_TRUE(QFile::link(devDir, cls + QStringLiteral("/device")));
    }

    // QTemporaryDir removes the whole tree when the FakeSysfs is destroyed.
    QTemporaryDir dir;
    // Counts the adapters made so far and numbers their device folders.
    int usbCount = 0;
};

// Channel records, port kinds and the dialog, on a sysfs tree and device files of the test's own.
class ChannelSetup : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        // makeData must run after the base SetUp and before data->AppReg is handed to the port
        // table.
        ShellFixture::SetUp();
        makeData();
        ports.SetRegistry(data->AppReg);
        // Only DevDir is created below. The by-id folder is left missing.
        ports.ByIdDir = dir.filePath(QStringLiteral("by-id"));
        ports.SysTtyDir = sys.root() + QStringLiteral("/class/tty");
        ports.DevDir = dir.filePath(QStringLiteral("dev"));
        QDir().mkpath(ports.DevDir);
    }

    // COM<n>: a device file named tty, known to sysfs as a UART or a USB adapter.
    QString addPort(int com, const QString& tty)
    {
        // An empty regular file named after the tty, registered as the device path of COM<com>.
        const QString dev = ports.DevDir + u'/' + tty;
        HiveTest::writeBytes(dev, QByteArray());
        ports.SetDevicePath(com, dev);
        return dev;
    }
    void addUart(int com, const QString& tty)
    {
        addPort(com, tty);
        sys.addUart(tty);
    }
    QString addHub(int com, const QString& tty, const QString& serial, int iface)
    {
        addPort(com, tty);
        // Uses the same vendor id and product-less layout as the sysfs tests below. Returns the
        // sysfs device folder, so a test can put latency_timer there.
        return sys.addUsb(tty, QStringLiteral("0403"), serial, iface);
    }
    void addChannel(const QString& name, int type, int port, bool enabled)
    {
        // Only ComDevice, Port and Enabled are written. Values such as Baud stay absent unless the
        // code under test writes them.
        const QString key = QStringLiteral("Comms\\") + name;
        reg().WriteByte(key, QStringLiteral("ComDevice"), uint8_t(type));
        reg().WriteInteger(key, QStringLiteral("Port"), port);
        reg().WriteBool(key, QStringLiteral("Enabled"), enabled);
    }
    std::unique_ptr<TChannelSetupForm> open()
    {
        // The dialog gets the fixture's registry, the port table and the fake sysfs root.
        auto f = std::make_unique<TChannelSetupForm>(nullptr, data->AppReg, &ports, sys.root());
        TestSupport::pumpPending();   // the queued check for a hub
        return f;
    }

    FakeSysfs sys;
    TComPortTable ports;
    // answers supplies replies to questions; asked and told record the questions and messages the
    // dialog showed.
    TestSupport::TScriptedShellPrompts prompts;
};

} // namespace

TEST_F(ChannelSetup, UnitCodesFollowTheMarker)
{
    struct Case { const char* path; const char* marker; const char* code; };
    // Codes come out in lower case whatever the path's case, and a path without the marker gives
    // "". For example, "MORVEL0217B#" gives "02" followed by "b", the letter just before "#".
    const Case cases[] = {
        {"FTDIBUS#VID_0403+PID_6010+MORVEL02A#0000#", "morvel", "02a"},
        {"MORVEL0217B#", "morvel", "02b"},     // third character from before the "#"
        {"morvel03b", "morvel", "03b"},
        {"MORVEL0#", "morvel", "0#"},         // "#" too early: the first three as they are
        {"ZRU01A#", "zru", "01a"},
        {"ZRU01A#", "morvel", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnitCode(QString::fromLatin1(c.path), QString::fromLatin1(c.marker)), QString::fromLatin1(c.code)) << c.path;
}

TEST_F(ChannelSetup, PortKindsByDevice)
{
    // COM2 has a USB description but no path. COM10 and above are not listed.
    const std::vector<TComDeviceInfo> devices = {
        {1, CommunicationsPortText, QString()},
        {2, QStringLiteral("USB Serial Device (CH340)"), QString()},
        {3, QStringLiteral("Bluetooth link"), QString()},
        usb(4, QStringLiteral("MORVEL00a#")), usb(5, QStringLiteral("MORVEL03b#")),
        usb(6, QStringLiteral("MORVEL09a#")), usb(7, QStringLiteral("ZRU02b#")),
        usb(8, QStringLiteral("ZRU03a#")), usb(9, QStringLiteral("FT12345a#")),
    };
    struct Case { int port; uint8_t status; uint8_t kind; };
    // A port missing from the list is Generic when its status is Available and N/A when it is Not
    // Available. Unit codes that match no hub role, such as 09a or ZRU 03a, fall back to plain
    // USB, and so does a path with no known marker.
    const Case cases[] = {
        {1, csOK, pkGeneric}, {2, csOK, pkUSB}, {3, csOK, pkGeneric}, {4, csOK, pkMorvelA},
        {5, csOK, pkMorvelHS}, {6, csOK, pkUSB}, {7, csOK, pkZruAux}, {8, csOK, pkUSB},
        {9, csOK, pkUSB}, {12, csAvailable, pkGeneric}, {12, csNotAvailable, pkNA},
    };
    for (const Case& c : cases) {
        TChanInfo ch = chan(cdGPS, c.port, true);
        // The status is set first, because for the unlisted port 12 the kind depends on it.
        ch.Status = c.status;
        EXPECT_EQ(PortKindOf(ch, devices), c.kind) << c.port;
    }
    EXPECT_EQ(PortKindText(pkMorvelHS), QStringLiteral("MorvelHS"));
    EXPECT_EQ(PortKindText(pkZruAux), QStringLiteral("ZruAux"));
}

TEST_F(ChannelSetup, StatusAgainstPortsAndOtherChannels)
{
    std::vector<TChanInfo> chans = {
        chan(cdQelm, 3, true),             // first enabled on COM3: OK
        chan(cdQelm, 3, true),             // second enabled on COM3: Conflict
        chan(cdGPS, 3, false),             // disabled: Available
        chan(cdCompass, 9, true),          // port not on this computer: Not Available
        chan(cdCompass, 9, false),
        chan(cdQuorNavScopeHS4, 0, false), // no port: OK
        chan(cdAuxDevice, 4, true),        // alone on COM4: OK
    };
    // COM1, 3 and 4 are present, and the third argument is empty. Both COM9 channels come out Not
    // Available, so a missing port outranks the disabled state of the second one.
    RefreshStatus(chans, {1, 3, 4}, {});
    const uint8_t expected[] = {csOK, csConflict, csAvailable, csNotAvailable, csNotAvailable, csOK, csOK};
    for (size_t i = 0; i < chans.size(); ++i)
        EXPECT_EQ(chans[i].Status, expected[i]) << i;
    EXPECT_EQ(ChanStatusText(csConflict), QStringLiteral("Conflict"));
    EXPECT_EQ(ChanStatusText(csNotAvailable), QStringLiteral("Not Available"));

    // Disabling the first hands COM3 to the second.
    chans[0].Enabled = false;
    // The second call takes in the changed Enabled flag and gives COM3 to the next enabled
    // channel.
    RefreshStatus(chans, {1, 3, 4}, {});
    EXPECT_EQ(chans[0].Status, csAvailable);
    EXPECT_EQ(chans[1].Status, csOK);
}

TEST_F(ChannelSetup, HubPortsFromTheUnitCodes)
{
    // COM10's path carries the main code, but its description is not the USB serial text.
    const std::vector<TComDeviceInfo> devices = {
        usb(7, QStringLiteral("MORVEL02a#")), usb(8, QStringLiteral("MORVEL02b#")),
        usb(9, QStringLiteral("MORVEL03b#")), {10, QStringLiteral("USB thing"), QStringLiteral("MORVEL02a#")},
    };
    // The ZRU case below shows that a later duplicate wins. COM10 would therefore replace 7 if its
    // description were accepted, so only devices described as USB serial ports count.
    EXPECT_EQ(HubMainPort(devices), 7);
    EXPECT_EQ(HubHsPort(devices), 9);
    EXPECT_EQ(HubMainPort({usb(4, QStringLiteral("ZRU02A#")), usb(5, QStringLiteral("ZRU02A#"))}), 5);
    // With no devices at all, the result is 0.
    EXPECT_EQ(HubMainPort({}), 0);
}

TEST_F(ChannelSetup, DeviceFactsFromSysfs)
{
    FakeSysfs sys;
    sys.addUsb(QStringLiteral("ttyUSB0"), QStringLiteral("0403"), QStringLiteral("MORVEL02"), 0);
    sys.addUsb(QStringLiteral("ttyUSB1"), QStringLiteral("0403"), QStringLiteral("MORVEL03"), 1);
    sys.addUsb(QStringLiteral("ttyUSB2"), QStringLiteral("1a86"), QStringLiteral("x"), 0, QStringLiteral("CH340"));
    sys.addUart(QStringLiteral("ttyS0"));
    TComDeviceIO io(sys.root());
    // ttyUnknown has no class/tty entry, so it is dropped. The other four keep the order they were
    // given in.
    const std::vector<TComDeviceInfo> devices = io.List({
        {7, QStringLiteral("/dev/ttyUSB0")}, {9, QStringLiteral("/dev/ttyUSB1")},
        {5, QStringLiteral("/dev/ttyUSB2")}, {1, QStringLiteral("/dev/ttyS0")},
        {20, QStringLiteral("/dev/ttyUnknown")},
    });
    ASSERT_EQ(devices.size(), 4u);
    // Vendor 0403 gives the plain USB serial text. The other vendor's description is built from
    // its product file, and the UART gets the communications port text.
    EXPECT_EQ(devices[0].Description, UsbSerialPortText);
    // The path joins the serial number and the interface, so MORVEL02 on interface 0 reads as
    // "02a" and MORVEL03 on interface 1 as "03b".
    EXPECT_EQ(UnitCode(devices[0].DevicePath, QStringLiteral("morvel")), QStringLiteral("02a"));
    EXPECT_EQ(UnitCode(devices[1].DevicePath, QStringLiteral("morvel")), QStringLiteral("03b"));
    EXPECT_EQ(devices[2].Description, QStringLiteral("USB Serial Device (CH340)"));
    EXPECT_EQ(devices[3].Description, CommunicationsPortText);
    EXPECT_EQ(HubMainPort(devices), 7);
    EXPECT_EQ(HubHsPort(devices), 9);
    // COM7 holds the hub's main code, so it is the main port whatever the channel type.
    EXPECT_EQ(PortKindOf(chan(cdQelm, 7, true), devices), pkMorvelMain);
    EXPECT_EQ(PortKindOf(chan(cdQelm, 5, true), devices), pkUSB);
    EXPECT_EQ(PortKindOf(chan(cdQelm, 1, true), devices), pkGeneric);
}

TEST_F(ChannelSetup, LatencyTimerIsLoweredFromSixteen)
{
    FakeSysfs sys;
    const QString dev = sys.addUsb(QStringLiteral("ttyUSB0"), QStringLiteral("0403"), QStringLiteral("MORVEL02"), 0);
    const QString timer = dev + QStringLiteral("/latency_timer");
    TComDeviceIO io(sys.root());

    FakeSysfs::write(timer, QStringLiteral("16"));
    EXPECT_TRUE(io.FixLatency(QStringLiteral("/dev/ttyUSB0")));
    // 16 is lowered to 6.
    EXPECT_EQ(HiveTest::readBytes(timer).trimmed(), "6");

    FakeSysfs::write(timer, QStringLiteral("2"));   // already set lower: left alone
    EXPECT_TRUE(io.FixLatency(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(HiveTest::readBytes(timer).trimmed(), "2");

    FakeSysfs::write(timer, QStringLiteral("16"));
    // The file now allows only the owner to read it.
    ASSERT_TRUE(QFile::setPermissions(timer, QFile::ReadOwner));
    QString why;
    // A process that can still open the file for writing cannot reach the failure path, so the
    // rest of the test is skipped.
    if (QFile(timer).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with the right to write a read-only file";
    // On failure the call returns false, gives a reason and leaves the timer's value as it was.
    EXPECT_FALSE(io.FixLatency(QStringLiteral("/dev/ttyUSB0"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(HiveTest::readBytes(timer).trimmed(), "16");
}


TEST_F(ChannelSetup, ChannelsLoadAndSaveWithoutTouchingUnknownDevices)
{
    addUart(3, QStringLiteral("ttyS2"));
    addChannel(QStringLiteral("GPS_1"), cdGPS, 3, true);
    addChannel(QStringLiteral("Qelm_1"), cdQelm, 9, true);
    // Device types 42 and 0 are not loaded as channels. The Odd and Zero records still share COM3
    // with GPS_1 but take no part in its status.
    addChannel(QStringLiteral("Odd"), 42, 3, true);
    addChannel(QStringLiteral("Zero"), 0, 3, true);
    auto f = open();
    // Only GPS_1 and Qelm_1 are loaded.
    ASSERT_EQ(f->Channels().size(), 2u);
    // Column 0 holds the type name with a leading space, column 5 the status and column 6 the port
    // kind.
    EXPECT_EQ(f->tsgChans->item(0, 0)->text(), QStringLiteral(" GPS"));
    EXPECT_EQ(f->tsgChans->item(0, 5)->text(), QStringLiteral("OK"));
    EXPECT_EQ(f->tsgChans->item(0, 6)->text(), QStringLiteral("Generic"));
    EXPECT_EQ(f->tsgChans->item(1, 5)->text(), QStringLiteral("Not Available")) << "COM9 is not on this computer";
    EXPECT_EQ(f->tsgChans->item(1, 6)->text(), QStringLiteral("N/A"));
    EXPECT_TRUE(f->PollRunning());

    f->SetChannelEnabled(0, false);
    // Accepting saves the shown channels. The unknown records keep their values, and no Baud is
    // added to them.
    f->accept();
    EXPECT_FALSE(reg().ReadBool(QStringLiteral("Comms\\GPS_1"), QStringLiteral("Enabled"), true));
    EXPECT_EQ(reg().ReadByte(QStringLiteral("Comms\\Odd"), QStringLiteral("ComDevice"), 0), 42);
    EXPECT_TRUE(reg().ReadBool(QStringLiteral("Comms\\Odd"), QStringLiteral("Enabled"), false));
    EXPECT_FALSE(reg().ValueExists(QStringLiteral("Comms\\Zero"), QStringLiteral("Baud")));
}

TEST_F(ChannelSetup, AConflictKeepsTheDialogOpen)
{
    addUart(3, QStringLiteral("ttyS2"));
    addChannel(QStringLiteral("Qelm_1"), cdQelm, 3, true);
    addChannel(QStringLiteral("Qelm_2"), cdQelm, 3, true);
    auto f = open();
    EXPECT_EQ(f->tsgChans->item(0, 5)->text(), QStringLiteral("OK"));
    EXPECT_EQ(f->tsgChans->item(1, 5)->text(), QStringLiteral("Conflict"));
    // The dialog is shown so that isVisible tells whether accept closed it.
    f->show();
    // While a conflict remains, accept shows the message and the dialog stays open.
    f->accept();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(prompts.told, QStringList{"There are some Devices are conflicting, please resolve"});
    f->SetChannelPort(1, 4);   // COM4 is not here: Not Available, but no conflict
    EXPECT_EQ(f->tsgChans->item(1, 5)->text(), QStringLiteral("Not Available"));
    // Not Available does not block closing; only a conflict does. The new port is then written to
    // the registry.
    f->accept();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(reg().ReadInteger(QStringLiteral("Comms\\Qelm_2"), QStringLiteral("Port"), 0), 4);
}

TEST_F(ChannelSetup, NewAndDeleteFollowTheDeviceTypes)
{
    auto f = open();
    // Keys are <type>_<n>, numbered separately for each type, so the second Qelm becomes Qelm_2.
    // Each new channel is written to the registry straight away, with its type's own Baud and an
    // EventChar value.
    f->NewChannel(cdGPS);
    f->NewChannel(cdQelm);
    f->NewChannel(cdQelm);
    ASSERT_EQ(f->Channels().size(), 3u);
    EXPECT_EQ(f->Channels()[0].Key, QStringLiteral("Comms\\GPS_1"));
    EXPECT_EQ(f->Channels()[2].Key, QStringLiteral("Comms\\Qelm_2"));
    EXPECT_EQ(reg().ReadByte(QStringLiteral("Comms\\GPS_1"), QStringLiteral("ComDevice"), 0), cdGPS);
    EXPECT_EQ(reg().ReadByte(QStringLiteral("Comms\\GPS_1"), QStringLiteral("Baud"), 0), 6) << "an instrument's own default";
    EXPECT_EQ(reg().ReadByte(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("Baud"), 0), 12);
    EXPECT_TRUE(reg().ValueExists(QStringLiteral("Comms\\GPS_1"), QStringLiteral("EventChar")));
    // Once a GPS channel exists, its New action is disabled. Qelm and Compass can be added again.
    for (QAction* a : f->NewActions) {
        if (a->text() == QLatin1String("GPS")) {
            EXPECT_FALSE(a->isEnabled());
        } else if (a->text() == QLatin1String("Qelm") || a->text() == QLatin1String("Compass")) {
            EXPECT_TRUE(a->isEnabled());
        }
    }
    EXPECT_FALSE(f->CanDelete(0)) << "the only GPS";
    EXPECT_FALSE(f->CanDelete(1)) << "not the last card link";
    // Of two Qelm channels only the later one can be deleted, and after that the remaining one
    // still cannot.
    EXPECT_TRUE(f->CanDelete(2));
    f->DeleteChannel(2);
    EXPECT_EQ(f->Channels().size(), 2u);
    // Deleting removes the channel's registry key as well as its row.
    EXPECT_FALSE(reg().KeyExists(QStringLiteral("Comms"), QStringLiteral("Qelm_2")));
    EXPECT_FALSE(f->CanDelete(1));
}

// A hub found on a USB port: asked once while the dialog is open; Yes makes the card and hub links.
TEST_F(ChannelSetup, AHubIsOfferedOnceAndItsLinksMade)
{
    // COM7 is interface 0 of serial MORVEL02 (code 02a, main port). COM9 is interface 1 of
    // MORVEL03 (code 03b, high-speed port).
    const QString mainDev = addHub(7, QStringLiteral("ttyUSB0"), QStringLiteral("MORVEL02"), 0);
    addHub(9, QStringLiteral("ttyUSB1"), QStringLiteral("MORVEL03"), 1);
    FakeSysfs::write(mainDev + QStringLiteral("/latency_timer"), QStringLiteral("16"));

    // The first session answers No.
    prompts.answers = {false};
    {
        auto f = open();
        EXPECT_EQ(prompts.asked, QStringList{"Morvel\\Zru detected on COM7.\nAuto Enable an \"Qelm\" device?"});
        // Refresh, poll, repaint and event processing each give the dialog a chance to ask again.
        // After a No it must not ask.
        f->RefreshStatus();
        f->Poll();
        f->update();
        TestSupport::pumpPending();
        EXPECT_EQ(prompts.asked.size(), 1) << "a No is final";
        EXPECT_TRUE(f->Channels().empty());
        f->reject();
    }

    prompts.asked.clear();
    prompts.answers = {true};
    // A No lasts only for that dialog. A new dialog asks again, and this time gets Yes.
    auto f = open();   // asked again after the dialog reopens
    ASSERT_EQ(prompts.asked.size(), 1);
    TestSupport::pumpPending();
    EXPECT_EQ(prompts.asked.size(), 1);
    const auto& c = f->Channels();
    // A Yes adds the main Qelm link on COM7 at baud 12, the high-speed link on COM9 and a second
    // Qelm on COM8 at baud 11, a port this test never added.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].ComDevice, cdQelm);
    EXPECT_EQ(c[0].Port, 7);
    EXPECT_EQ(c[0].Baud, 12);
    EXPECT_TRUE(c[0].Enabled);
    EXPECT_EQ(c[0].PortKind, pkMorvelMain);
    EXPECT_EQ(c[1].ComDevice, cdQuorNavRuvelHS);
    EXPECT_EQ(c[1].Port, 9);
    EXPECT_EQ(c[1].PortKind, pkMorvelHS);
    EXPECT_EQ(c[2].ComDevice, cdQelm);
    EXPECT_EQ(c[2].Port, 8);
    EXPECT_EQ(c[2].Baud, 11);
    // The Yes also lowers the main port's latency timer from 16 to 6.
    EXPECT_EQ(HiveTest::readBytes(mainDev + QStringLiteral("/latency_timer")).trimmed(), "6");
    f->accept();
    // The high-speed link is saved under its type name with the number 1.
    EXPECT_EQ(reg().ReadInteger(QStringLiteral("Comms\\QuorNavRuvelHS_1"), QStringLiteral("Port"), 0), 9);
}

TEST_F(ChannelSetup, PortsThatComeAreSeenByThePoll)
{
    addChannel(QStringLiteral("GPS_1"), cdGPS, 5, true);
    auto f = open();
    EXPECT_EQ(f->Channels()[0].Status, csNotAvailable);
    // The port appears after the dialog is open.
    addUart(5, QStringLiteral("ttyS4"));
    // Poll picks up the new port without reopening the dialog, and the channel's status moves from
    // Not Available to OK.
    f->Poll();
    EXPECT_EQ(f->Channels()[0].Status, csOK);
    EXPECT_TRUE(f->ComPorts().contains(5));
}

TEST_F(ChannelSetup, CardChannelSettingsAreStoredOnOkOnly)
{
    addChannel(QStringLiteral("Qelm_1"), cdQelm, 3, true);
    reg().WriteBool(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("ComUseEventChar"), true);
    reg().WriteByte(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("Baud"), 11);
    {
        TQelmSetupForm d(nullptr, QStringLiteral("Comms\\Qelm_1"), data->AppReg);
        EXPECT_TRUE(d.cbUseEventChar->isChecked()) << "the stored value, not unchecked";
        // The combo index is the stored baud code itself, so a stored 11 reads back as 11 and
        // index 13 is saved as 13.
        EXPECT_EQ(d.Baud(), 11);
        d.cbBaud->setCurrentIndex(12);
        d.cbUseEventChar->setChecked(false);
        // Cancelling discards both edits.
        d.reject();
    }
    EXPECT_EQ(reg().ReadByte(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("Baud"), 0), 11);
    EXPECT_TRUE(reg().ReadBool(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("ComUseEventChar"), false));
    {
        TQelmSetupForm d(nullptr, QStringLiteral("Comms\\Qelm_1"), data->AppReg);
        d.cbBaud->setCurrentIndex(13);
        d.seRxSleep->setValue(4);
        // OK writes the changed baud and receive sleep time. ComUseEventChar was not touched in
        // this session and stays true.
        d.accept();
    }
    EXPECT_EQ(reg().ReadByte(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("Baud"), 0), 13);
    EXPECT_EQ(reg().ReadInteger(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("ComRxSleepTime"), 0), 4);
    EXPECT_TRUE(reg().ReadBool(QStringLiteral("Comms\\Qelm_1"), QStringLiteral("ComUseEventChar"), false));
}
