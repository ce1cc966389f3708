/*
 * Drives a TRegistryCtrlV4 over an in-memory RegHive to check how settings start and move between
 * files. The first Loaded() writes the shipped defaults resource to a file in the data folder and
 * imports it; later starts keep an existing root; defaults that fail to parse are refused whole;
 * numbered saved configurations round-trip. The fixture points XDG_DATA_HOME at a temporary folder
 * and sets the application name, so every ConfigFileName resolves under data/<program name>/.
 * Other tests cover 16-bit .reg exports, the current application and access-filtered application
 * list, window placement on screen, the icon file, configuration names and the build step that
 * joins .reg fragments.
 */
#include "shell/registry_ctrl_v4.h"

#include "platform/hive_codec.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "support/hive_test_util.h"
#include "support/scoped_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using HiveTest::readBytes;
using HiveTest::writeBytes;
using Registry::Root;

namespace {

// The settings root relative to HKEY_CURRENT_USER, without the leading backslash that SetRegPath
// takes; hive-level checks append a subkey such as "\\Log" to it.
const QString RootPath = QStringLiteral("SOFTWARE\\Brantel\\Velkor");

// Reads the defaults embedded as a Qt resource, or returns an empty array when it cannot be
// opened, so the first test's header assertion fails instead of the test crashing.
QByteArray shippedDefaults()
{
    QFile f(QStringLiteral(":/V4Registry"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the bytes of a UTF-16 little-endian .reg file: the FF FE byte-order mark followed by the
// text in that encoding.
QByteArray utf16File(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    return out + Registry::toUtf16le(text);
}

// A fresh console: its own hive, data folder and program name.
class SettingsRoot : public ::testing::Test
{
protected:
    // Each test gets a fresh folder, and with it a fresh data path. HostInfo is fixed so the LOCAL
    // location value is predictable, and ServiceMode reads the fixture's service flag on every
    // call, so a test can flip it between calls.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        oldName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Velkor"));
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        reg.HostInfo = [] { return TLocalHostInfo{QStringLiteral("HOST"), QStringLiteral("10.1.2.3")}; };
        reg.ServiceMode = [this] { return service; };
    }
    // The application name is process-wide, so it is put back for the tests that follow.
    void TearDown() override { QCoreApplication::setApplicationName(oldName); }

    // Reads a string under the root; key is empty for the root itself or starts with a backslash
    // for a subkey.
    QString text(const QString& key, const QString& name)
    {
        return HiveTest::text(hive, RootPath + key, name);
    }
    // An application exists as a key under Apps with an Access byte, which GetAppList filters on.
    void makeApp(const QString& name, int access)
    {
        reg.WriteByte(QStringLiteral("Apps\\") + name, QStringLiteral("Access"), uint8_t(access));
    }

    // Members are destroyed in reverse order, so the controller and hive go before the environment
    // setting and the temporary folder.
    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    QString oldName;
    Registry::RegHive hive;
    // The null first argument and the fixture's hive make every read and write land in the
    // in-memory hive.
    TRegistryCtrlV4 reg{nullptr, &hive};
    bool service = false;
};

} // namespace

TEST_F(SettingsRoot, FirstStartWritesAndImportsTheDefaults)
{
    const QByteArray defaults = shippedDefaults();
    // The shipped text uses "Software" while RootPath uses "SOFTWARE"; the checks below expect its
    // keys under RootPath, so the import matches key names without regard to case.
    ASSERT_TRUE(defaults.startsWith("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor]\r\n"));

    reg.Loaded();

    EXPECT_TRUE(reg.RegistryLoaded());
    EXPECT_EQ(reg.ConfigFileName(0), dir.filePath(QStringLiteral("data/Velkor/Velkor.reg")));
    EXPECT_EQ(readBytes(reg.ConfigFileName(0)), defaults);
    // The LOCAL address matches HostInfo's, so it comes from the host, not from the shipped text.
    EXPECT_EQ(text(QStringLiteral("\\Locations"), QStringLiteral("LOCAL")), QStringLiteral("10.1.2.3"));
    for (const char* key : {"Apps", "Charts", "Colours", "Comms", "GPS", "Heads", "Locations", "Log",
                            "NavV4", "Overlay", "Printers", "SavedConfigs", "Sidebar", "Simulator",
                            "Sound", "System", "TextBoxes", "Utilities", "Video"})
        EXPECT_TRUE(hive.keyExists(Root::CurrentUser, RootPath + QLatin1Char('\\') + QLatin1String(key))) << key;
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Log"), QStringLiteral("LogSafetyMargin"), -1), 10);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Log"), QStringLiteral("AutoLogUseBase"), false));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Apps"), QStringLiteral("CurrentApp")));
}

// The first Loaded creates the root; once it exists, the defaults file is no longer imported.
TEST_F(SettingsRoot, SecondStartImportsNothing)
{
    reg.Loaded();
    reg.WriteInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), 5);
    // Even a changed defaults file is left alone while the root exists.
    ASSERT_TRUE(writeBytes(reg.ConfigFileName(0),
                           "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Log]\r\n"
                           "\"MaxSize\"=dword:00000009\r\n"));

    // A second controller over the same hive stands in for a restart; it copies the path and
    // HostInfo but leaves ServiceMode unset.
    TRegistryCtrlV4 second{nullptr, &hive};
    second.SetRegPath(reg.RegPath());
    second.HostInfo = reg.HostInfo;
    second.Loaded();
    EXPECT_TRUE(second.RegistryLoaded());
    EXPECT_EQ(second.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), -1), 5);
}

// A damaged hive is set aside and the console starts empty: it gets the defaults.
TEST_F(SettingsRoot, DamagedHiveGetsTheDefaults)
{
    // The hex value "zz" cannot be parsed, so opening the hive file sets it aside (corruptPath is
    // non-empty) and leaves the hive without the root, sending Loaded down the first-start path.
    const QString hivePath = dir.filePath(QStringLiteral("Velkor.hive"));
    ASSERT_TRUE(writeBytes(hivePath, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=hex:zz\r\n"));
    Registry::HiveFile file(hive);
    ASSERT_TRUE(file.open(hivePath));
    ASSERT_FALSE(file.corruptPath().isEmpty());

    reg.Loaded();
    EXPECT_TRUE(reg.RegistryLoaded());
    EXPECT_TRUE(hive.keyExists(Root::CurrentUser, RootPath + QStringLiteral("\\Log")));
    file.close();
}

TEST_F(SettingsRoot, DefaultsThatDoNotParseAreRefusedWhole)
{
    // Loaded has not run yet to create the data folder, so it is made here before a bad file takes
    // the place of the shipped defaults.
    QDir().mkpath(QFileInfo(reg.ConfigFileName(0)).absolutePath());
    ASSERT_TRUE(writeBytes(reg.ConfigFileName(0),
                           "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n"
                           "\"Caption\"=\"x\"\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Log]\r\n"
                           "\"Blob\"=hex:0g\r\n"));
    QString shown;
    reg.OnError = [&](TRegistryCtrlV4*, const QString& t) { shown = t; };

    // The error counts lines from one: header 1, blank 2, root section 3, Caption 4, blank 5, Log
    // section 6, the bad Blob 7. The Caption before it is not kept either.
    reg.Loaded();

    EXPECT_FALSE(reg.RegistryLoaded());
    EXPECT_TRUE(HiveTest::isEmpty(hive));
    EXPECT_TRUE(shown.contains(reg.ConfigFileName(0))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QLatin1String("line 7"))) << qPrintable(shown);
    // LastError holds the same message that was passed to OnError.
    EXPECT_EQ(reg.LastError(), shown);
}

TEST_F(SettingsRoot, SavedConfigurationRoundTrip)
{
    reg.Loaded();
    reg.WriteString(QStringLiteral("Apps\\Survey"), QStringLiteral("AppConfig"), QStringLiteral("V(1,2)"));
    reg.WriteInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), 123);
    // Slot 3 is written as 8-bit text because every name and value fits in one byte.
    ASSERT_TRUE(reg.SaveConfig(3));
    const QByteArray saved = readBytes(reg.ConfigFileName(3));
    EXPECT_TRUE(saved.startsWith("REGEDIT4\r\n")) << "8-bit text";
    EXPECT_TRUE(reg.ConfigExists(3));
    EXPECT_FALSE(reg.ConfigExists(4));

    reg.WriteInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), 7);
    // DeleteKeyTree takes a full path with a leading backslash, unlike the relative keys the Write
    // calls take.
    reg.DeleteKeyTree(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor\\Apps\\Survey"));
    reg.WriteString(QStringLiteral("Later"), QStringLiteral("Kept"), QStringLiteral("yes"));
    // LoadConfig imports on top of the hive: the changed value and the deleted key come back, and
    // the key added since stays.
    ASSERT_TRUE(reg.LoadConfig(3));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), -1), 123);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Apps\\Survey"), QStringLiteral("AppConfig"), {}), QStringLiteral("V(1,2)"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Later"), QStringLiteral("Kept"), {}), QStringLiteral("yes"))
        << "an import adds and overwrites, it removes nothing";

    // Slot 0 is the defaults file and slot 9 lies past the eighth, the last one ConfigNames
    // accepts; both are refused.
    EXPECT_FALSE(reg.SaveConfig(0));
    EXPECT_FALSE(reg.SaveConfig(9));
}

TEST_F(SettingsRoot, MissingConfigurationLoadsTheShippedDefaults)
{
    ASSERT_FALSE(reg.ConfigExists(5));
    // With no file in slot 5, LoadConfig first copies the shipped text there and then imports it.
    ASSERT_TRUE(reg.LoadConfig(5));
    EXPECT_EQ(readBytes(reg.ConfigFileName(5)), shippedDefaults());
    EXPECT_TRUE(reg.RootExists());
}

// A program without shipped defaults imports its settings file when one stands in the data
// folder, and otherwise starts on an empty root; the shipped text is never written out.
TEST_F(SettingsRoot, ImportOnlyDefaultsWithoutTheirFileLeaveTheRootMissing)
{
    // With DefaultsImportOnly set, the shipped text is never written out. With no defaults file in
    // the folder, the root stays missing and this raises no error.
    reg.DefaultsImportOnly = true;
    QString shown;
    reg.OnError = [&](TRegistryCtrlV4*, const QString& t) { shown = t; };

    reg.Loaded();

    EXPECT_FALSE(reg.RootExists());
    EXPECT_TRUE(HiveTest::isEmpty(hive));
    EXPECT_FALSE(QFileInfo::exists(reg.ConfigFileName(0))) << "nothing written from the shipped text";
    EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown);
    EXPECT_TRUE(reg.LastError().isEmpty());

    // A missing saved configuration is an error, not a copy of the shipped text.
    EXPECT_FALSE(reg.LoadConfig(5));
    // The failed load creates no file in slot 5 and its error names the missing path.
    EXPECT_FALSE(QFileInfo::exists(reg.ConfigFileName(5)));
    EXPECT_TRUE(shown.contains(reg.ConfigFileName(5))) << qPrintable(shown);
    EXPECT_TRUE(HiveTest::isEmpty(hive));
}

TEST_F(SettingsRoot, ImportOnlyDefaultsAreImportedOnceWhenPresent)
{
    reg.DefaultsImportOnly = true;
    const QByteArray file = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Log]\r\n"
                            "\"MaxSize\"=dword:00000009\r\n";
    QDir().mkpath(QFileInfo(reg.ConfigFileName(0)).absolutePath());
    ASSERT_TRUE(writeBytes(reg.ConfigFileName(0), file));

    reg.Loaded();
    EXPECT_TRUE(reg.RegistryLoaded());
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), -1), 9);
    // LOCAL is added from HostInfo even though the file has no Locations section.
    EXPECT_EQ(text(QStringLiteral("\\Locations"), QStringLiteral("LOCAL")), QStringLiteral("10.1.2.3"));
    EXPECT_FALSE(hive.keyExists(Root::CurrentUser, RootPath + QStringLiteral("\\Apps"))) << "nothing of the shipped text";
    EXPECT_EQ(readBytes(reg.ConfigFileName(0)), file) << "the file is only read";

    // The root exists now: a later start keeps what the operator changed.
    reg.WriteInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), 5);
    // A restart with the root present does not import the file's 9 again.
    TRegistryCtrlV4 second{nullptr, &hive};
    second.SetRegPath(reg.RegPath());
    second.HostInfo = reg.HostInfo;
    second.DefaultsImportOnly = true;
    second.Loaded();
    EXPECT_EQ(second.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), -1), 5);
}

TEST_F(SettingsRoot, ImportOnlyDefaultsThatDoNotParseAreRefusedWhole)
{
    reg.DefaultsImportOnly = true;
    QDir().mkpath(QFileInfo(reg.ConfigFileName(0)).absolutePath());
    const QByteArray bad = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor\\Log]\r\n"
                           "\"MaxSize\"=dword:00000009\r\n\"Blob\"=hex:0g\r\n";
    ASSERT_TRUE(writeBytes(reg.ConfigFileName(0), bad));
    QString shown;
    reg.OnError = [&](TRegistryCtrlV4*, const QString& t) { shown = t; };

    reg.Loaded();

    EXPECT_FALSE(reg.RegistryLoaded());
    EXPECT_TRUE(HiveTest::isEmpty(hive)) << "not a value of it taken";
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Log"), QStringLiteral("MaxSize"), -1), -1);
    EXPECT_TRUE(shown.contains(reg.ConfigFileName(0))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QLatin1String("line 5"))) << qPrintable(shown);
    EXPECT_EQ(readBytes(reg.ConfigFileName(0)), bad);
}

TEST_F(SettingsRoot, SixteenBitExportsBecomeEightBitWhenTheyFit)
{
    const QString file = dir.filePath(QStringLiteral("x.reg"));
    const QString fits = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n"
        "\"Caption\"=\"Caf\u00e9\"\r\n");
    ASSERT_TRUE(writeBytes(file, utf16File(fits)));
    // Every UTF-16 unit of "Café" fits in one byte (é is U+00E9), so the file is rewritten as
    // Latin-1 and the call returns true.
    EXPECT_TRUE(ConvertUnicodeRegFile(file));
    EXPECT_EQ(readBytes(file), fits.toLatin1());
    ASSERT_TRUE(RegEditImport(file, &hive));
    // An empty key reads the root.
    EXPECT_EQ(text({}, QStringLiteral("Caption")), QStringLiteral("Caf\u00e9"));

    // A unit beyond one byte would be lost: the file stays 16-bit and still imports.
    const QString wide = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Velkor]\r\n"
        "\"Caption\"=\"\u03a9 sonar\"\r\n");
    ASSERT_TRUE(writeBytes(file, utf16File(wide)));
    // Ω is U+03A9, beyond one byte, so the call returns false and leaves the file untouched.
    EXPECT_FALSE(ConvertUnicodeRegFile(file));
    EXPECT_EQ(readBytes(file), utf16File(wide));
    ASSERT_TRUE(RegEditImport(file, &hive));
    EXPECT_EQ(text({}, QStringLiteral("Caption")), QStringLiteral("\u03a9 sonar"));

    // 8-bit text stays byte for byte.
    const QByteArray narrow = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n";
    ASSERT_TRUE(writeBytes(file, narrow));
    EXPECT_FALSE(ConvertUnicodeRegFile(file));
    EXPECT_EQ(readBytes(file), narrow);

    // An export whose names need 16 bits is written as such and kept.
    reg.WriteString(QStringLiteral("#ROOT"), QStringLiteral("\u03a9"), QStringLiteral("v"));
    ASSERT_TRUE(reg.SaveDefaults());
    EXPECT_TRUE(readBytes(reg.ConfigFileName(0)).startsWith("\xFF\xFE"));
}

TEST_F(SettingsRoot, CurrentApplication)
{
    int changes = 0;
    // OnChangeApp fires on every SetCurrentApp, including names that are refused.
    reg.OnChangeApp = [&](QObject*) { ++changes; };
    makeApp(QStringLiteral("Sonar"), 1);
    reg.WriteByte(QStringLiteral("Apps\\Sonar\\Pane1"), QStringLiteral("AppClass"), 1);

    reg.SetCurrentApp(QStringLiteral("Nowhere"));
    EXPECT_EQ(changes, 1);
    // An unknown application writes no CurrentApp value.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Apps"), QStringLiteral("CurrentApp")));

    reg.SetCurrentApp(QStringLiteral("Sonar\\Pane1"));   // a pane is no application
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(reg.CurrentApp().isEmpty());

    // The lower-case name is accepted and kept as given, so the Apps lookup ignores case; the pane
    // count comes from the single Pane1 key.
    reg.SetCurrentApp(QStringLiteral("sonar"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(reg.CurrentApp(), QStringLiteral("sonar"));
    EXPECT_EQ(reg.CurrentAppPaneCount(), 1);
    EXPECT_EQ(reg.GetPaneAppClass(QStringLiteral("Sonar"), QStringLiteral("Pane1")), 1);
    // A missing pane reports class 0.
    EXPECT_EQ(reg.GetPaneAppClass(QStringLiteral("Sonar"), QStringLiteral("Pane2")), 0);
}

TEST_F(SettingsRoot, ApplicationListByAccessAndServiceMode)
{
    makeApp(QStringLiteral("Bathy"), 0);
    makeApp(QStringLiteral("Service"), 5);
    makeApp(QStringLiteral("Sonar"), 1);
    makeApp(QStringLiteral("Hidden"), 4);
    makeApp(QStringLiteral("Test"), 3);

    // An application is listed when its Access byte has every mask bit set and, outside service
    // mode, lacks the 4 bit. Example, mask 1 and no service: Sonar (1) and Test (3) pass, Service
    // (5) is dropped for its 4 bit, Bathy (0) lacks bit 1. Mask 0 passes any byte, and mask 2
    // keeps only Test (3).
    struct Case { bool service; uint8_t mask; QStringList expected; };
    const Case cases[] = {
        {false, 1, {"Sonar", "Test"}},
        {true, 1, {"Service", "Sonar", "Test"}},
        {false, 0, {"Bathy", "Sonar", "Test"}},
        {true, 0, {"Bathy", "Hidden", "Service", "Sonar", "Test"}},
        {true, 2, {"Test"}},
    };
    for (const Case& c : cases) {
        service = c.service;
        // The stale entry checks that the list is replaced, not appended to; results come sorted
        // by name.
        QStringList list{QStringLiteral("stale")};
        reg.GetAppList(&list, c.mask);
        EXPECT_EQ(list, c.expected) << c.service << " mask " << int(c.mask);
    }
    service = false;
    QStringList apps;
    reg.GetApps(&apps);
    // GetApps gives the same list as mask 1 outside service mode.
    EXPECT_EQ(apps, (QStringList{"Sonar", "Test"}));
    reg.GetAppList(nullptr, 1);   // no list: nothing happens
}

TEST_F(SettingsRoot, WindowPlacementIsKeptUsable)
{
    const QSize screen(1920, 1080);
    reg.SaveWindowPlacement(QStringLiteral("Sonar"), QRect(-30, 40, 5, 300), wsMinimized);
    TAppPlacement p = reg.LoadWindowPlacement(QStringLiteral("Sonar"), screen, QStringLiteral("Velkor"));
    // A window off the left edge moves to x 0, and its width of 5 is raised to the smallest width,
    // 20; a minimised state comes back as normal, and the caption falls back to the one passed in.
    EXPECT_EQ(p.Bounds, QRect(0, 40, 20, 300));
    EXPECT_EQ(p.State, wsNormal);
    EXPECT_EQ(p.Caption, QStringLiteral("Velkor"));

    reg.SaveWindowPlacement(QStringLiteral("Sonar"), QRect(1800, 100, 800, 600), wsMaximized);
    p = reg.LoadWindowPlacement(QStringLiteral("Sonar"), screen, QStringLiteral("Velkor"));
    // The right edge, 1800 + 800 = 2600, passes 1920, so x becomes 1920 − 800 = 1120.
    EXPECT_EQ(p.Bounds, QRect(1120, 100, 800, 600)) << "moved back onto the screen";
    EXPECT_EQ(p.State, wsMaximized);


    // A Caption value at the root takes the place of the default caption.
    reg.WriteString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), QStringLiteral("Survey console"));
    EXPECT_EQ(reg.LoadWindowPlacement(QStringLiteral("Sonar"), screen, QStringLiteral("Velkor")).Caption,
              QStringLiteral("Survey console"));
}

TEST_F(SettingsRoot, FirstStartWindowFitsTheScreen)
{
    // No stored placement: three quarters of the free area, centred in it.
    const struct
    {
        QSize screen;
        QRect available;
        QRect expected;
    } cases[] = {
        {{1280, 1024}, {}, {160, 128, 960, 768}},
        {{1920, 1080}, {0, 0, 1920, 1040}, {240, 130, 1440, 780}},    // a panel at the bottom
        {{1280, 1024}, {64, 30, 1216, 994}, {216, 154, 912, 745}},    // panels at the left and top
        {{20, 20}, {}, {0, 0, 20, 20}},                               // never below the smallest window
    };
    for (const auto& c : cases) {
        const TAppPlacement p = reg.LoadWindowPlacement(QStringLiteral("Never"), c.screen, QStringLiteral("Velkor"),
                                                        c.available);
        EXPECT_EQ(p.Bounds, c.expected) << c.screen.width() << "x" << c.screen.height();
        EXPECT_EQ(p.State, wsNormal);
    }

    // A stored placement keeps its own size, however small.
    reg.SaveWindowPlacement(QStringLiteral("Sonar"), QRect(10, 10, 100, 100), wsNormal);
    // A stored placement that fits is neither scaled nor centred.
    EXPECT_EQ(reg.LoadWindowPlacement(QStringLiteral("Sonar"), {1280, 1024}, {}, {0, 0, 1280, 1000}).Bounds,
              QRect(10, 10, 100, 100));
}

TEST_F(SettingsRoot, IconFileMustExist)
{
    const QString icon = dir.filePath(QStringLiteral("v.png"));
    ASSERT_TRUE(writeBytes(icon, "png"));
    reg.SetIconFile(icon);
    EXPECT_EQ(reg.IconFile(), icon);
    // A path to a missing file is ignored, so the earlier icon and its root Icon value stay.
    reg.SetIconFile(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(reg.IconFile(), icon);
    EXPECT_EQ(reg.ReadString(QStringLiteral("#ROOT"), QStringLiteral("Icon"), {}), icon);

    reg.LoadWindowPlacement(QStringLiteral("Sonar"), QSize(800, 600), {});
    EXPECT_EQ(reg.IconFile(), icon);
    QFile::remove(icon);
    // LoadWindowPlacement checks the icon again and clears it once the file is gone.
    reg.LoadWindowPlacement(QStringLiteral("Sonar"), QSize(800, 600), {});
    EXPECT_TRUE(reg.IconFile().isEmpty());
}

TEST_F(SettingsRoot, ConfigNames)
{
    reg.SetConfigName(1, QStringLiteral("Harbour"));
    reg.SetConfigName(8, QStringLiteral("Deep"));
    // Only slots 1 to 8 take names; 9 is ignored and 0 has none.
    reg.SetConfigName(9, QStringLiteral("none"));
    EXPECT_EQ(reg.GetConfigName(1), QStringLiteral("Harbour"));
    EXPECT_EQ(reg.GetConfigName(8), QStringLiteral("Deep"));
    EXPECT_TRUE(reg.GetConfigName(0).isEmpty());
    EXPECT_TRUE(reg.GetConfigName(9).isEmpty());
    // A numbered slot's file adds its number to the program name.
    EXPECT_EQ(reg.ConfigFileName(8), dir.filePath(QStringLiteral("data/Velkor/Velkor8.reg")));
}

// The build joins the fragments: one header, sections kept apart, the root section first.
TEST_F(SettingsRoot, FragmentsAreJoinedIntoOneText)
{
    const QString a = dir.filePath(QStringLiteral("00_a.reg"));
    const QString b = dir.filePath(QStringLiteral("10_b.reg"));
    const QString out = dir.filePath(QStringLiteral("V4Registry"));
    ASSERT_TRUE(writeBytes(a, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor]\n\"Caption\"=\"V\"\n"));
    ASSERT_TRUE(writeBytes(b, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Comms]\r\n\"X\"=dword:00000001"));
    // Runs the build's assembly script in CMake script mode with OUT and FRAGMENTS; success needs
    // a normal exit with code 0 within 60 seconds.
    const auto assemble = [&](const QStringList& fragments) {
        QProcess p;
        p.start(QStringLiteral(CMAKE_EXE),
                {QStringLiteral("-DOUT=") + out, QStringLiteral("-DFRAGMENTS=") + fragments.join(QLatin1Char(';')),
                 QStringLiteral("-P"), QStringLiteral(ASSEMBLE_DEFAULTS_SCRIPT)});
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };

    ASSERT_TRUE(assemble({b, a}));   // name order, whatever order they come in
    // Fragments are sorted by file name. The output keeps one header, turns LF into CRLF, adds the
    // missing final newline to b and puts one blank line between sections.
    EXPECT_EQ(readBytes(out),
              QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor]\r\n\"Caption\"=\"V\"\r\n"
                         "\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Comms]\r\n\"X\"=dword:00000001\r\n"));
    ASSERT_TRUE(RegEditImport(out, &hive));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Comms"), QStringLiteral("X"), 0), 1);
    // X lands only under Comms, so the sections stayed apart.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("#ROOT"), QStringLiteral("X")));

    EXPECT_FALSE(assemble({b})) << "the root section must come first";
    ASSERT_TRUE(writeBytes(b, "[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor\\Comms]\n"));
    // b lacks the REGEDIT4 header, so the join fails even though a still sorts first.
    EXPECT_FALSE(assemble({a, b})) << "every fragment is a whole REGEDIT4 file";
}
