// Messages reaching the master of a Doppler log's node: data records whole and cut, parameter
// records, the head's version and configuration (of other subtypes too), alives. Every record
// goes through the processor in the pane's order. The first byte sets the scene (logging,
// acceptance filter, the configuration's subtype); the configuration's record comes from it as
// well, so clocks and reference frequencies of 0 turn up.
//
// After each message: whatever went down is whole, a parameter message is 100 bytes, and the
// processor's velocity, position, altitude and per-beam values are finite.

#include "core/registry_ctrl.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "instruments/doppler/con_doppler.h"
#include "instruments/doppler/doppler_processor.h"
#include "platform/reg_tree.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr TNodes DopplerFuzzNode = 70;
const QString DopplerFuzzKey = QStringLiteral("Heads\\Doppler");

constexpr uint8_t DopplerFuzzTypes[] = {mtDopplerData, mtDopplerParams, mtBBUserData, mtVersionData, mtAlive};

TConMsg dopplerFuzzHead(uint8_t type, const std::vector<uint8_t>& payload)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload.size()));
    m.setTx(DopplerFuzzNode);
    m.setRx(NodeConsole);
    m.setMsgType(type);
    m.setSeq(SeqSingle);
    m.setNode(DopplerFuzzNode);
    m.setBytes(ConMsgHeaderSize, payload.data(), payload.size());
    return m;
}

bool dopplerFuzzFinite(const TDopplerProcessor::TBeamValues& v)
{
    for (double x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

struct DopplerFuzzRig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    Fuzz::ExchangeRig ex;
    TDopplerProcessor proc;
    std::unique_ptr<TConDoppler> node;
    bool filter = false;

    explicit DopplerFuzzRig(uint8_t scene)
    {
        reg.WriteInteger(DopplerFuzzKey, QStringLiteral("Node"), DopplerFuzzNode);
        reg.WriteInteger(DopplerFuzzKey, QStringLiteral("Priority"), 128);
        ex.Begin(scene & 1);
        filter = scene & 2;
        node = std::make_unique<TConDoppler>();
        node->RegCtrl = &reg;
        node->Key = DopplerFuzzKey;
        node->OnParams = [this](TConHead*, TNodes) { proc.UpdateParams(node->Params()); };
        node->OnDopData = [this](TConDoppler*, const TDopplerData& d) { process(d); };
        ex.Attach(*node);
        node->SetActive(true);
        FUZZ_CHECK(node->Active());

        std::vector<uint8_t> ver(11, 0);
        LE::put32(ver.data(), 5u | (15u << 8));
        toNode(dopplerFuzzHead(mtVersionData, ver));
        std::vector<uint8_t> cfg(250, 0);
        for (size_t i = 47; i < cfg.size(); ++i)
            cfg[i] = uint8_t(scene * (i + 1));
        const uint8_t subtypes[] = {7, 8, 23, 0};
        cfg[46] = subtypes[(scene >> 2) & 3];
        toNode(dopplerFuzzHead(mtBBUserData, cfg));
        proc.UpdateParams(node->Params());
    }
    ~DopplerFuzzRig() { ex.End({node.get()}); }

    void toNode(const TConMsg& m) { ex.ex.Send(&ex.link, DopplerFuzzNode, true, m.view()); }

    // The pane's order for one record, 200 ms on.
    void process(const TDopplerData& d)
    {
        proc.SetData(d);
        if (filter)
            proc.AcceptanceFilter();
        proc.ProcessBeams();
        proc.TakeBeamVelocities();
        Eigen::Vector3d v;
        proc.SolveVelocity(true, proc.SolveInput(), v, proc.BeamSummary().Quality2s());
        proc.Velocity = v;
        proc.Position += v * 0.2;
        proc.CalcAltitude();
        double shift = 0, vel = 0;
        for (int i = 0; i < TDopplerProcessor::BeamCount; ++i)
            if (TDopplerProcessor::CalcShift(node->Params(), d.Ticks1(i), d.Cycles1(i), shift, vel))
                FUZZ_CHECK(std::isfinite(shift) && std::isfinite(vel));
    }

    void deliver(const uint8_t* p, size_t held)
    {
        std::vector<uint8_t> b(p, p + held);
        if (b.size() > size_t(ConMsgOffset::MsgType))
            b[ConMsgOffset::MsgType] = DopplerFuzzTypes[b[ConMsgOffset::MsgType] % std::size(DopplerFuzzTypes)];
        node->Write(TConMsgView(b.data(), b.size()));
        for (const TConMsg& m : ex.link.Messages()) {
            FUZZ_CHECK(m.view().valid());
            if (m.MsgType() == mtDopplerParams)
                FUZZ_CHECK(m.Length() == DopplerMsg::ParamsMsgSize);
        }
        FUZZ_CHECK(proc.Velocity.allFinite() && proc.Position.allFinite() && std::isfinite(proc.MeanAltitude));
        FUZZ_CHECK(dopplerFuzzFinite(proc.Vel1()) && dopplerFuzzFinite(proc.Vel2()) && dopplerFuzzFinite(proc.Sigma2()) &&
                   dopplerFuzzFinite(proc.Quality1()) && dopplerFuzzFinite(proc.Altitude()));
        ex.link.Clear();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    DopplerFuzzRig rig(in.u8());
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) { rig.deliver(p, held); });
    return 0;
}
