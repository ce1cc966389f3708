#pragma once

// Bathy controllers as one console holds them: the master of node 40 with a head of image type
// 2 or 4 behind it, a peer below it, and an observer in the peers' place that keeps what the
// master shares. The targets hand messages to the master or to the peer and check what must
// hold after each: nothing of the profile exchange reaches a link, no request comes from the
// master and no column from the peer, every column is whole and one of eight, one message
// sets off at most one pull of eight columns, and the profile stays inside its rows.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "instruments/bathy/bathy_profile.h"
#include "instruments/bathy/con_bathy.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"

#include <iterator>
#include <memory>
#include <vector>

namespace BathyFuzz {

constexpr TNodes HeadNode = 40;
inline const QString MasterKey = QStringLiteral("Heads\\Bathy 40");
inline const QString PeerKey = QStringLiteral("Heads\\Bathy 40 Peer");

// The types a byte picks from: the bathy messages first, then what a head sends besides.
constexpr uint8_t Types[] = {mtBathyParams, mtBathyData, mtBathyInfo, mtBathyProfile, mtSendBathyProfileReq,
                             mtSendBathyProfile, mtBBUserData, mtVersionData, mtAlive};

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    Fuzz::ExchangeRig ex;
    TConGlobals globals;
    TestSupport::TRecordingNode obs{"obs", HeadNode, 1};
    std::unique_ptr<TConBathy> master, peer;

    explicit Rig(uint8_t scene)
    {
        reg.WriteInteger(MasterKey, QStringLiteral("Node"), HeadNode);
        reg.WriteInteger(MasterKey, QStringLiteral("Priority"), 100);
        reg.WriteInteger(PeerKey, QStringLiteral("Node"), HeadNode);
        reg.WriteInteger(PeerKey, QStringLiteral("Priority"), 50);
        ex.Begin(scene & 1);
        master = make(MasterKey);
        obs.SetConnection(&ex.ex);
        obs.SetActive(true);
        // The head's version and configuration: image type 2 or 4, fields from the scene.
        std::vector<uint8_t> ver(11, 0);
        LE::put32(ver.data(), 5u | (uint32_t((scene & 2) ? 4 : 2) << 8));
        toMaster(head(mtVersionData, ver));
        std::vector<uint8_t> cfg(250, 0);
        for (size_t i = 46; i < cfg.size(); ++i)
            cfg[i] = uint8_t(scene * (i + 1));
        toMaster(head(mtBBUserData, cfg));
        peer = make(PeerKey);
        master->DepthAlarmEnable = scene & 4;
    }
    ~Rig()
    {
        peer->SetActive(false);
        master->SetActive(false);
        obs.SetActive(false);
        ex.End({});
    }

    std::unique_ptr<TConBathy> make(const QString& key)
    {
        auto b = std::make_unique<TConBathy>();
        b->RegCtrl = &reg;
        b->Key = key;
        b->Globals = &globals;
        ex.Attach(*b);
        b->SetActive(true);
        FUZZ_CHECK(b->Active());
        return b;
    }

    static TConMsg head(uint8_t type, const std::vector<uint8_t>& payload)
    {
        TConMsg m(uint16_t(ConMsgHeaderSize + payload.size()));
        m.setTx(HeadNode);
        m.setRx(NodeConsole);
        m.setMsgType(type);
        m.setSeq(SeqSingle);
        m.setNode(HeadNode);
        m.setBytes(ConMsgHeaderSize, payload.data(), payload.size());
        return m;
    }
    void toMaster(const TConMsg& m) { ex.ex.Send(&ex.link, HeadNode, true, m.view()); }

    // A message of the input: its type byte picks one of Types.
    static std::vector<uint8_t> retype(const uint8_t* p, size_t held)
    {
        std::vector<uint8_t> b(p, p + held);
        if (b.size() > size_t(ConMsgOffset::MsgType))
            b[ConMsgOffset::MsgType] = Types[b[ConMsgOffset::MsgType] % std::size(Types)];
        return b;
    }

    size_t columnsShared() const
    {
        size_t n = 0;
        for (const TConMsg& m : obs.Messages())
            n += m.MsgType() == mtSendBathyProfile;
        return n;
    }

    // Hands one message to Target and checks what must hold after it.
    void deliver(TConBathy& Target, const uint8_t* p, size_t held)
    {
        const std::vector<uint8_t> bytes = retype(p, held);
        const size_t before = columnsShared();
        Target.Write(TConMsgView(bytes.data(), bytes.size()));
        for (const TConMsg& m : ex.link.Messages()) {
            FUZZ_CHECK(m.view().valid());
            FUZZ_CHECK(m.MsgType() != mtBathyProfile && m.MsgType() != mtSendBathyProfileReq &&
                       m.MsgType() != mtSendBathyProfile);
            if (m.MsgType() == mtBathyParams)
                FUZZ_CHECK(m.Length() == BathyMsg::ParamsMsgSize);
        }
        for (const TConMsg& m : obs.Messages()) {
            FUZZ_CHECK(m.MsgType() != mtSendBathyProfileReq);
            if (m.MsgType() == mtSendBathyProfile) {
                FUZZ_CHECK(m.Length() == BathyMsg::ColumnMsgSize);
                FUZZ_CHECK(m.u8(BathyMsg::ColumnIndexAt) < BathyMsg::ColumnCount);
                FUZZ_CHECK(m.u16(BathyMsg::ColumnTopAt) <= BathyMsg::MaxRow);
            }
        }
        FUZZ_CHECK(columnsShared() - before <= size_t(BathyMsg::ColumnCount));
        for (const TConBathy* b : {master.get(), peer.get()}) {
            FUZZ_CHECK(b->ProfileTop() >= 0 && b->ProfileTop() <= BathyMsg::MaxRow);
            FUZZ_CHECK(b->AwaitedColumn() >= -1 && b->AwaitedColumn() < BathyMsg::ColumnCount);
            FUZZ_CHECK(b->DensityMode() <= bmMeasured && b->BarometerMode() <= bmMeasured &&
                       b->LocVOSMode() <= bmMeasured);
        }
        FUZZ_CHECK(peer->ParamDQTempN() != 0 && peer->ParamDQPressN() != 0);
        obs.Clear();
        ex.link.Clear();
    }
};

} // namespace BathyFuzz
