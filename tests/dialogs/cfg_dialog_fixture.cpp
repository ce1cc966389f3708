#include "cfg_dialog_fixture.h"

#include "core/byte_order.h"
#include "core/con_msg.h"
#include "links/dialogs/cfg_dialog_registry.h"
#include "links/dialogs/register_cfg_dialogs.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace CfgTest {

QString DataPath(const QString& Name)
{
    return QDir(QStringLiteral(VELKOR_DIALOGS_DATA)).filePath(Name);
}

TUserCfg ReadBlock(const QString& Name)
{
    TUserCfg c;
    QFile f(DataPath(Name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no block file " << Name.toStdString();
        return c;
    }
    const QByteArray b = f.readAll();
    if (b.size() != int(c.Bytes.size())) {
        ADD_FAILURE() << Name.toStdString() << " holds " << b.size() << " bytes";
        return c;
    }
    std::copy(b.begin(), b.end(), c.Bytes.begin());
    return c;
}

void WriteBlock(const TUserCfg& Cfg, const QString& Name)
{
    QFile f(DataPath(Name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(Cfg.Bytes.data()), qint64(Cfg.Bytes.size()));
}

void ExpectGolden(const TUserCfg& Cfg, const QString& Name)
{
    if (qEnvironmentVariable("VELKOR_WRITE_GOLDEN") == QLatin1String("1")) {
        WriteBlock(Cfg, Name);
        return;
    }
    const TUserCfg golden = ReadBlock(Name);
    for (size_t i = 0; i < Cfg.Bytes.size(); ++i)
        EXPECT_EQ(int(Cfg.Bytes[i]), int(golden.Bytes[i])) << "byte " << i << " of " << Name.toStdString();
}

TUserCfg RandomBlock(uint32_t Seed, uint8_t HeadType, uint8_t Subtype)
{
    std::mt19937 gen(Seed);
    std::uniform_int_distribution<int> byte(0, 255);
    TUserCfg c;
    for (auto& b : c.Bytes)
        b = uint8_t(byte(gen));
    c.Bytes[TUserCfg::HeadTypeAt] = HeadType;
    if (HeadType == 15)
        c.Bytes[TUserCfg::GenericSubtypeAt] = Subtype;
    return c;
}

void ExpectRoundTrip(const std::function<void(TUserCfg&)>& LoadStore, uint8_t HeadType, uint8_t Subtype,
                     const std::vector<std::pair<int, int>>& Covered, int Seeds)
{
    for (int seed = 1; seed <= Seeds; ++seed) {
        const TUserCfg random = RandomBlock(uint32_t(seed), HeadType, Subtype);
        TUserCfg once = random;
        LoadStore(once);
        TUserCfg twice = once;
        LoadStore(twice);
        for (size_t i = 0; i < random.Bytes.size(); ++i) {
            EXPECT_EQ(int(twice.Bytes[i]), int(once.Bytes[i])) << "seed " << seed << ": byte " << i << " moves again";
            const bool covered = std::any_of(Covered.begin(), Covered.end(),
                                             [i](const auto& r) { return int(i) >= r.first && int(i) <= r.second; });
            if (!covered) {
                EXPECT_EQ(int(once.Bytes[i]), int(random.Bytes[i])) << "seed " << seed << ": byte " << i
                                                                      << " is no field's, yet it changed";
            }
        }
    }
}

TAllCfgDialogs::TAllCfgDialogs() : before(TCfgDialogRegistry::Instance().Names())
{
    RegisterCfgDialogs();
}

TAllCfgDialogs::~TAllCfgDialogs()
{
    TCfgDialogRegistry& reg = TCfgDialogRegistry::Instance();
    for (const QString& name : reg.Names())
        if (!before.contains(name))
            reg.Unregister(name);
}

TDialogHead::TDialogHead(const TUserCfg& Cfg, int FirmwareVersion, TNodes Node)
{
    Head.SetNode(Node);
    uint8_t rec[11] = {};
    LE::put32(rec, uint32_t(FirmwareVersion & 0xFF) | (uint32_t(Cfg.HeadType() & 0x0F) << 8));
    rec[10] = Node;
    TConMsg m(uint16_t(ConMsgHeaderSize + sizeof rec));
    m.setTx(Node);
    m.setRx(NodeConsole);
    m.setMsgType(mtVersionData);
    m.setSeq(SeqSingle);
    m.setNode(Node);
    m.setBytes(ConMsgHeaderSize, rec, sizeof rec);
    Head.HandleVersion(m.view());
    Head.SetUserCfg(Cfg);
}

} // namespace CfgTest
