#pragma once

// The fixture of the WdmLink tests: a card link on an exchange over the simulated card, with
// its settings in a hive of its own, and objects that record what it delivers.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "links/con_qelm_wdm.h"
#include "platform/reg_tree.h"
#include "sim/sim_qelm_card.h"
#include "support/pump.h"
#include "support/recording_node.h"
#include "support/test_msg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace WdmTest {

using TestSupport::TRecordingNode;

inline QByteArray bytesOf(const TConMsgView& m)
{
    return QByteArray(reinterpret_cast<const char*>(m.data()), m.Length());
}

// A driver that answers the version and records the start record: for the ISA bus, which the
// simulated card is not on, and for drivers too old to use.
struct ScriptedBackend : TQelmDriverBackend
{
    uint32_t versions = 3;
    QByteArray start;
    QString opened;
    std::unique_ptr<TQelmDriver> Open(const QString& Path) override
    {
        struct Driver : TQelmDriver
        {
            ScriptedBackend* b;
            explicit Driver(ScriptedBackend* b) : b(b) {}
            bool Ioctl(uint32_t Code, std::span<const uint8_t> In, std::span<uint8_t> Out, uint32_t& Returned) override
            {
                Returned = 0;
                if (Code == QelmIoctl::Versions && Out.size() >= 4) {
                    LE::put32(Out.data(), b->versions);
                    Returned = 4;
                } else if (Code == QelmIoctl::Start) {
                    b->start = QByteArray(reinterpret_cast<const char*>(In.data()), qsizetype(In.size()));
                }
                return true;
            }
            QString ErrorText() const override { return {}; }
        };
        opened = Path;
        return std::make_unique<Driver>(this);
    }
};

} // namespace WdmTest

class WdmLink : public ::testing::Test
{
protected:
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TSimQelmCard card{2, std::nullopt};
    std::vector<std::unique_ptr<WdmTest::TRecordingNode>> nodes;
    TConQelmWdm link{true};

    WdmLink()
    {
        reg.WriteInteger(QStringLiteral("System"), QStringLiteral("Irq"), 10);
        link.RegCtrl = &reg;
        link.Key = QStringLiteral("System");
        link.SetConnection(&ex);
        link.SetDriverBackend(&card);
    }
    ~WdmLink() override { link.SetActive(false); }

    // An object on list nd that records what the link delivers there.
    WdmTest::TRecordingNode& listen(TNodes nd, TPriority prio = 0)
    {
        nodes.push_back(std::make_unique<WdmTest::TRecordingNode>(nd, prio));
        nodes.back()->SetConnection(&ex);
        nodes.back()->SetActive(true);
        return *nodes.back();
    }
    bool open()
    {
        link.SetActive(true);
        return link.Active() && card.Started();
    }
    // Unplugs the hand controller just after an answer, so none is on its way meanwhile.
    void unplugBetweenAnswers(WdmTest::TRecordingNode& master)
    {
        const int seen = master.Count(mtVuskData);
        ASSERT_TRUE(TestSupport::pumpUntil([&] { return master.Count(mtVuskData) > seen; }));
        card.UnplugVusk();
    }
    std::vector<QByteArray> lanWritten()
    {
        std::vector<QByteArray> out;
        for (const TConMsg& m : card.TakeLanWritten())
            out.push_back(WdmTest::bytesOf(m));
        return out;
    }
};

