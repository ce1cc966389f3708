#include "pellix/controller/pellix_start_fixture.h"
#include "core/registry_ctrl.h"
#include "platform/hive_codec.h"
#include "platform/reg_tree.h"
#include "shell/layout_string.h"
#include "shell/registry_ctrl_v4.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

// The sample settings Pellix's start script puts in its data folder, read as the program reads
// them, against the defaults Velkor ships: a log from either program carries the same head and
// card, so the other one replays it.

namespace {

const QString SampleRoot = QStringLiteral("Software\\Brantel\\Pellix");
const QString ShippedRoot = QStringLiteral("Software\\Brantel\\Velkor");

// The sample and the shipped defaults, each read into a hive of its own.
struct SampleHives
{
    SampleHives()
    {
        QString error;
        EXPECT_TRUE(RegEditImport(QStringLiteral(PELLIX_SAMPLE), &pellix, &error)) << qPrintable(error);
        QFile shipped(QStringLiteral(":/V4Registry"));
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly)) << "the shipped defaults are linked in";
        Registry::HiveError why;
        EXPECT_TRUE(Registry::HiveCodec::read(shipped.readAll(), velkor, &why)) << qPrintable(why.text());
        ok = !::testing::Test::HasFailure();
    }
    bool ok = false;

    Registry::RegKey* key(Registry::RegHive& hive, const QString& root, const QString& path)
    {
        return hive.openKey(Registry::Root::CurrentUser, root + u'\\' + path, false);
    }

    Registry::RegHive pellix;
    Registry::RegHive velkor;
};

// Type and bytes alike, so a dword written as text or a binary of another length shows.
void expectSameValue(const Registry::RegValue* mine, const Registry::RegValue* shipped, const QString& what)
{
    ASSERT_TRUE(mine) << qPrintable(what) << " is missing from the sample";
    ASSERT_TRUE(shipped) << qPrintable(what) << " is missing from the shipped defaults";
    EXPECT_EQ(mine->type, shipped->type) << qPrintable(what);
    EXPECT_EQ(mine->data, shipped->data) << qPrintable(what);
}

} // namespace

TEST_F(PellixStart, TheSampleCarriesVelkorsCardAndSystemValues)
{
    SampleHives h;
    ASSERT_TRUE(h.ok);
    auto& pellix = h.pellix;
    auto& velkor = h.velkor;
    const auto key = [&h](Registry::RegHive& hive, const QString& root, const QString& path) { return h.key(hive, root, path); };
    const struct
    {
        const char* key;
        const char* name;
    } cases[] = {
        {"Comms", "CardDriver"}, {"Comms", "SimSonarNode"}, {"System", "Irq"},
        {"System", "IoBase"},    {"System", "LanEnabled"},
    };
    for (const auto& c : cases) {
        const QString k = QString::fromLatin1(c.key), n = QString::fromLatin1(c.name);
        Registry::RegKey* mine = key(pellix, SampleRoot, k);
        Registry::RegKey* shipped = key(velkor, ShippedRoot, k);
        ASSERT_TRUE(mine && shipped) << c.key;
        expectSameValue(mine->value(n), shipped->value(n), k + u'\\' + n);
    }
    // Read through a store on Pellix's root, as its card group reads them.
    TRegistryCtrl store(nullptr, &pellix);
    store.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Pellix"));
    EXPECT_EQ(store.ReadString(QStringLiteral("Comms"), QStringLiteral("CardDriver"), QString()), QStringLiteral("Simulated"));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Comms"), QStringLiteral("SimSonarNode"), 0), 2);
}

TEST_F(PellixStart, TheSampleHeadIsVelkorsSonarOnItsOwnKeyAndPriority)
{
    SampleHives h;
    ASSERT_TRUE(h.ok);
    auto& pellix = h.pellix;
    auto& velkor = h.velkor;
    const auto key = [&h](Registry::RegHive& hive, const QString& root, const QString& path) { return h.key(hive, root, path); };
    Registry::RegKey* mine = key(pellix, SampleRoot, QStringLiteral("Heads\\Sonar 2"));
    Registry::RegKey* shipped = key(velkor, ShippedRoot, QStringLiteral("Heads\\Sonar"));
    ASSERT_TRUE(mine && shipped);
    EXPECT_EQ(mine->valueNames(), shipped->valueNames()) << "no value left out or added";
    for (const Registry::RegValue& v : shipped->values()) {
        if (v.name == QLatin1String("Priority"))
            continue;
        expectSameValue(mine->value(v.name), &v, QStringLiteral("Heads\\Sonar 2\\") + v.name);
    }
    TRegistryCtrl store(nullptr, &pellix);
    store.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Pellix"));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Heads\\Sonar 2"), QStringLiteral("Node"), 0), 2);
    EXPECT_EQ(store.ReadInteger(QStringLiteral("Heads\\Sonar 2"), QStringLiteral("Priority"), 0), 128);
    // Only the sample's own head: Velkor's key would be a second head on the same node.
    EXPECT_FALSE(key(pellix, SampleRoot, QStringLiteral("Heads\\Sonar")));
}

// Pellix never reads these: they let Velkor, replaying a Pellix log, open one Sonar pane on
// Pellix's head.
TEST_F(PellixStart, TheSampleNamesOneSonarApplicationOnItsHead)
{
    SampleHives h;
    ASSERT_TRUE(h.ok);
    auto& pellix = h.pellix;
    auto& velkor = h.velkor;
    const auto key = [&h](Registry::RegHive& hive, const QString& root, const QString& path) { return h.key(hive, root, path); };
    TRegistryCtrl store(nullptr, &pellix);
    store.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Pellix"));
    EXPECT_EQ(store.ReadString(QStringLiteral("Apps"), QStringLiteral("CurrentApp"), QString()), QStringLiteral("Single Sonar"));
    const QString layout = store.ReadString(QStringLiteral("Apps\\Single Sonar"), QStringLiteral("AppConfig"), QString());
    EXPECT_EQ(layout, QStringLiteral("1,2,Sonar,"));
    const TLayoutParse parsed = ParseLayout(layout);
    ASSERT_FALSE(parsed.Rejected()) << qPrintable(parsed.Error);
    ASSERT_TRUE(parsed.Tree);
    ASSERT_EQ(parsed.Tree->Panes.size(), 1u);
    EXPECT_EQ(parsed.Tree->Panes[0].PaneKey, QStringLiteral("Sonar"));

    Registry::RegKey* pane = key(pellix, SampleRoot, QStringLiteral("Apps\\Single Sonar\\Sonar"));
    ASSERT_TRUE(pane);
    const Registry::RegValue* appClass = pane->value(QStringLiteral("AppClass"));
    ASSERT_TRUE(appClass);
    EXPECT_EQ(appClass->type, uint32_t(Registry::REG_BINARY));
    EXPECT_EQ(appClass->data, QByteArray(1, '\x01')) << "the Sonar class, one byte as Velkor's panes";
    EXPECT_EQ(store.ReadString(QStringLiteral("Apps\\Single Sonar\\Sonar"), QStringLiteral("Head"), QString()),
              QStringLiteral("Sonar 2"));
    // As Velkor's own Sonar pane is classed.
    Registry::RegKey* velkorPane = key(velkor, ShippedRoot, QStringLiteral("Apps\\Sonar\\Sonar"));
    ASSERT_TRUE(velkorPane);
    expectSameValue(appClass, velkorPane->value(QStringLiteral("AppClass")), QStringLiteral("AppClass"));
}
