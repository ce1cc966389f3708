#include "shell/chan_info.h"
#include "shell/com_device_io.h"

#include "support/hive_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TChanInfo chan(uint8_t type, int port, bool enabled)
{
    TChanInfo c;
    c.ComDevice = type;
    c.Port = port;
    c.Enabled = enabled;
    return c;
}

TComDeviceInfo usb(int com, const QString& path)
{
    return {com, UsbSerialPortText, path};
}

// A sysfs tree of its own: tty devices that are USB interfaces of adapters, or built-in UARTs.
class FakeSysfs
{
public:
    FakeSysfs() { EXPECT_TRUE(dir.isValid()); }

    QString root() const { return dir.path(); }

    // A USB adapter's interface; returns the tty's device folder.
    QString addUsb(const QString& tty, const QString& vendor, const QString& serial, int iface,
                   const QString& product = QString())
    {
        const QString usbDev = root() + QStringLiteral("/devices/usb1/1-%1").arg(++usbCount);
        const QString ifDir = usbDev + QStringLiteral("/1-%1:1.%2").arg(usbCount).arg(iface);
        const QString devDir = ifDir + u'/' + tty;
        QDir().mkpath(devDir);
        write(usbDev + QStringLiteral("/idVendor"), vendor);
        write(usbDev + QStringLiteral("/serial"), serial);
        if (!product.isEmpty())
            write(usbDev + QStringLiteral("/product"), product);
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
        EXPECT_TRUE(HiveTest::writeBytes(path, text.toLatin1() + '\n')) << qPrintable(path);
    }

private:
    void link(const QString& tty, const QString& devDir)
    {
        const QString cls = root() + QStringLiteral("/class/tty/") + tty;
        QDir().mkpath(cls);
        EXPECT_TRUE(QFile::link(devDir, cls + QStringLiteral("/device")));
    }

    QTemporaryDir dir;
    int usbCount = 0;
};

} // namespace

TEST(ChannelSetup, UnitCodesFollowTheMarker)
{
    struct Case { const char* path; const char* marker; const char* code; };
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

TEST(ChannelSetup, PortKindsByDevice)
{
    const std::vector<TComDeviceInfo> devices = {
        {1, CommunicationsPortText, QString()},
        {2, QStringLiteral("USB Serial Device (CH340)"), QString()},
        {3, QStringLiteral("Bluetooth link"), QString()},
        usb(4, QStringLiteral("MORVEL00a#")), usb(5, QStringLiteral("MORVEL03b#")),
        usb(6, QStringLiteral("MORVEL09a#")), usb(7, QStringLiteral("ZRU02b#")),
        usb(8, QStringLiteral("ZRU03a#")), usb(9, QStringLiteral("FT12345a#")),
    };
    struct Case { int port; uint8_t status; uint8_t kind; };
    const Case cases[] = {
        {1, csOK, pkGeneric}, {2, csOK, pkUSB}, {3, csOK, pkGeneric}, {4, csOK, pkMorvelA},
        {5, csOK, pkMorvelHS}, {6, csOK, pkUSB}, {7, csOK, pkZruAux}, {8, csOK, pkUSB},
        {9, csOK, pkUSB}, {12, csAvailable, pkGeneric}, {12, csNotAvailable, pkNA},
    };
    for (const Case& c : cases) {
        TChanInfo ch = chan(cdGPS, c.port, true);
        ch.Status = c.status;
        EXPECT_EQ(PortKindOf(ch, devices), c.kind) << c.port;
    }
    EXPECT_EQ(PortKindText(pkMorvelHS), QStringLiteral("MorvelHS"));
    EXPECT_EQ(PortKindText(pkZruAux), QStringLiteral("ZruAux"));
}

TEST(ChannelSetup, StatusAgainstPortsAndOtherChannels)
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
    RefreshStatus(chans, {1, 3, 4}, {});
    const uint8_t expected[] = {csOK, csConflict, csAvailable, csNotAvailable, csNotAvailable, csOK, csOK};
    for (size_t i = 0; i < chans.size(); ++i)
        EXPECT_EQ(chans[i].Status, expected[i]) << i;
    EXPECT_EQ(ChanStatusText(csConflict), QStringLiteral("Conflict"));
    EXPECT_EQ(ChanStatusText(csNotAvailable), QStringLiteral("Not Available"));

    // Disabling the first hands COM3 to the second.
    chans[0].Enabled = false;
    RefreshStatus(chans, {1, 3, 4}, {});
    EXPECT_EQ(chans[0].Status, csAvailable);
    EXPECT_EQ(chans[1].Status, csOK);
}

TEST(ChannelSetup, HubPortsFromTheUnitCodes)
{
    const std::vector<TComDeviceInfo> devices = {
        usb(7, QStringLiteral("MORVEL02a#")), usb(8, QStringLiteral("MORVEL02b#")),
        usb(9, QStringLiteral("MORVEL03b#")), {10, QStringLiteral("USB thing"), QStringLiteral("MORVEL02a#")},
    };
    EXPECT_EQ(HubMainPort(devices), 7);
    EXPECT_EQ(HubHsPort(devices), 9);
    EXPECT_EQ(HubMainPort({usb(4, QStringLiteral("ZRU02A#")), usb(5, QStringLiteral("ZRU02A#"))}), 5);
    EXPECT_EQ(HubMainPort({}), 0);
}

TEST(ChannelSetup, DeviceFactsFromSysfs)
{
    FakeSysfs sys;
    sys.addUsb(QStringLiteral("ttyUSB0"), QStringLiteral("0403"), QStringLiteral("MORVEL02"), 0);
    sys.addUsb(QStringLiteral("ttyUSB1"), QStringLiteral("0403"), QStringLiteral("MORVEL03"), 1);
    sys.addUsb(QStringLiteral("ttyUSB2"), QStringLiteral("1a86"), QStringLiteral("x"), 0, QStringLiteral("CH340"));
    sys.addUart(QStringLiteral("ttyS0"));
    TComDeviceIO io(sys.root());
    const std::vector<TComDeviceInfo> devices = io.List({
        {7, QStringLiteral("/dev/ttyUSB0")}, {9, QStringLiteral("/dev/ttyUSB1")},
        {5, QStringLiteral("/dev/ttyUSB2")}, {1, QStringLiteral("/dev/ttyS0")},
        {20, QStringLiteral("/dev/ttyUnknown")},
    });
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].Description, UsbSerialPortText);
    EXPECT_EQ(UnitCode(devices[0].DevicePath, QStringLiteral("morvel")), QStringLiteral("02a"));
    EXPECT_EQ(UnitCode(devices[1].DevicePath, QStringLiteral("morvel")), QStringLiteral("03b"));
    EXPECT_EQ(devices[2].Description, QStringLiteral("USB Serial Device (CH340)"));
    EXPECT_EQ(devices[3].Description, CommunicationsPortText);
    EXPECT_EQ(HubMainPort(devices), 7);
    EXPECT_EQ(HubHsPort(devices), 9);
    EXPECT_EQ(PortKindOf(chan(cdQelm, 7, true), devices), pkMorvelMain);
    EXPECT_EQ(PortKindOf(chan(cdQelm, 5, true), devices), pkUSB);
    EXPECT_EQ(PortKindOf(chan(cdQelm, 1, true), devices), pkGeneric);
}

TEST(ChannelSetup, LatencyTimerIsLoweredFromSixteen)
{
    FakeSysfs sys;
    const QString dev = sys.addUsb(QStringLiteral("ttyUSB0"), QStringLiteral("0403"), QStringLiteral("MORVEL02"), 0);
    const QString timer = dev + QStringLiteral("/latency_timer");
    TComDeviceIO io(sys.root());

    FakeSysfs::write(timer, QStringLiteral("16"));
    EXPECT_TRUE(io.FixLatency(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(HiveTest::readBytes(timer).trimmed(), "6");

    FakeSysfs::write(timer, QStringLiteral("2"));   // already set lower: left alone
    EXPECT_TRUE(io.FixLatency(QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(HiveTest::readBytes(timer).trimmed(), "2");

    FakeSysfs::write(timer, QStringLiteral("16"));
    ASSERT_TRUE(QFile::setPermissions(timer, QFile::ReadOwner));
    QString why;
    if (QFile(timer).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with the right to write a read-only file";
    EXPECT_FALSE(io.FixLatency(QStringLiteral("/dev/ttyUSB0"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(HiveTest::readBytes(timer).trimmed(), "16");
}
