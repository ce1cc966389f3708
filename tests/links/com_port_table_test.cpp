#include "links/com_port_table.h"
#include "serial_port_fixture.h"
#include "support/hive_test_util.h"

#include <QDir>
#include <QFile>

namespace {

void makeDir(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

void link(const QString& target, const QString& path)
{
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

QString comms(TestSupport::PortTableScope& p, const QString& name)
{
    return HiveTest::text(p.hive, QStringLiteral("SOFTWARE\\Brantel\\Velkor\\Comms"), name);
}

} // namespace

TEST_F(SerialPort, PortTableMapsNumbersToDevices)
{
    TComPortTable& t = ports.table();
    EXPECT_EQ(t.DevicePath(7), ports.path(QStringLiteral("dev/ttyS6")));
    EXPECT_EQ(t.DevicePath(1), ports.path(QStringLiteral("dev/ttyS0")));
    EXPECT_TRUE(t.DevicePath(0).isEmpty());
    EXPECT_TRUE(t.DevicePath(256).isEmpty());

    ASSERT_TRUE(t.SetDevicePath(7, QStringLiteral("/tmp/x/link")));
    EXPECT_EQ(t.DevicePath(7), QStringLiteral("/tmp/x/link"));
    EXPECT_EQ(comms(ports, QStringLiteral("COM7")), QStringLiteral("/tmp/x/link"));
    EXPECT_FALSE(t.SetDevicePath(0, QStringLiteral("/x")));

    ASSERT_TRUE(t.SetDevicePath(7, QString()));
    EXPECT_EQ(t.DevicePath(7), ports.path(QStringLiteral("dev/ttyS6")));

    // Without a store the plain mapping still holds, and nothing can be stored.
    TComPortTable bare;
    EXPECT_EQ(bare.DevicePath(3), QStringLiteral("/dev/ttyS2"));
    EXPECT_FALSE(bare.SetDevicePath(3, QStringLiteral("/x")));
}

TEST_F(SerialPort, EnumComPortsNumbersNewAdaptersAndKeepsTheirNumbers)
{
    const QString sys = ports.path(QStringLiteral("sys"));
    const QString dev = ports.path(QStringLiteral("dev"));
    const QString byId = ports.path(QStringLiteral("by-id"));
    makeDir(sys + "/ttyS0/device/driver");   // a real UART: COM1
    makeDir(sys + "/ttyS1");                 // a UART slot without hardware: not listed
    makeDir(sys + "/tty0");                  // a virtual console: not listed
    makeDir(sys + "/ttyUSB0/device/driver");
    makeDir(dev);
    makeDir(byId);
    touch(dev + "/ttyS0");
    touch(dev + "/ttyUSB0");
    touch(dev + "/ttyACM0");
    link(dev + "/ttyUSB0", byId + "/usb-FTDI_A-if00-port0");
    link(dev + "/ttyACM0", byId + "/usb-Other_B-if00");
    touch(ports.path(QStringLiteral("pty7")));
    TComPortTable& t = ports.table();
    t.SetDevicePath(7, ports.path(QStringLiteral("pty7")));
    t.SetDevicePath(9, ports.path(QStringLiteral("gone")));   // an adapter that is unplugged

    // The adapters take the first numbers that neither a present port nor an entry holds; the
    // tty behind a by-id link is not listed a second time.
    EXPECT_EQ(t.EnumPorts(), (QList<int>{1, 2, 3, 7}));
    EXPECT_EQ(comms(ports, "COM2"), byId + "/usb-FTDI_A-if00-port0");
    EXPECT_EQ(comms(ports, "COM3"), byId + "/usb-Other_B-if00");
    EXPECT_EQ(t.DevicePath(2), byId + "/usb-FTDI_A-if00-port0");

    // Unplugged, the adapter keeps its number; a new adapter does not take it.
    QFile::remove(byId + "/usb-FTDI_A-if00-port0");
    QDir(sys + "/ttyUSB0").removeRecursively();
    EXPECT_EQ(t.EnumPorts(), (QList<int>{1, 3, 7}));
    touch(dev + "/ttyUSB1");
    link(dev + "/ttyUSB1", byId + "/usb-New_C-if00-port0");
    EXPECT_EQ(t.EnumPorts(), (QList<int>{1, 3, 4, 7}));

    // Plugged again (under another tty name), it is COM2 again.
    link(dev + "/ttyUSB0", byId + "/usb-FTDI_A-if00-port0");
    EXPECT_EQ(t.EnumPorts(), (QList<int>{1, 2, 3, 4, 7}));

    QStringList names;
    EnumComPorts(names, false);
    EXPECT_EQ(names, (QStringList{"COM1", "COM2", "COM3", "COM4", "COM7"}));
    EnumComPorts(names, true);
    EXPECT_EQ(names, (QStringList{"1", "2", "3", "4", "7"}));
}

TEST_F(SerialPort, EnumComPortsWithoutStoreListsOnlyNumberedPorts)
{
    const QString sys = ports.path(QStringLiteral("sys"));
    const QString byId = ports.path(QStringLiteral("by-id"));
    makeDir(sys + "/ttyS2/device/driver");
    makeDir(byId);
    touch(ports.path(QStringLiteral("adapter")));
    link(ports.path(QStringLiteral("adapter")), byId + "/usb-X");
    TComPortTable& t = ports.table();
    t.SetRegistry(nullptr);
    EXPECT_EQ(t.EnumPorts(), (QList<int>{3}));
}
