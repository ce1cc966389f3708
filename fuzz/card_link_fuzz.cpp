// What the interface card's driver hands the card link: LAN messages, serial channel messages
// with their announced lengths, hand-controller records, status bytes and SDLC frames, each read
// when the driver signals its event. The driver here answers every read from the input.
//
// Input: events, each an index byte (1..12 as the driver thread posts them); every read the
// event makes takes a 16-bit count and that many bytes (at most what the read asks for).

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "fuzz_support.h"
#include "links/con_qelm_wdm.h"
#include "platform/reg_tree.h"
#include "support/recording_node.h"

#include <cstring>

namespace {

class FuzzDriver : public TQelmDriver
{
public:
    Fuzz::Input* in = nullptr;

    bool Ioctl(uint32_t Code, std::span<const uint8_t>, std::span<uint8_t> Out, uint32_t& Returned) override
    {
        Returned = 0;
        if (Code == QelmIoctl::Versions) {
            LE::put32(Out.data(), 2);   // the least driver version the link takes
            Returned = 4;
            return true;
        }
        if (Out.empty())
            return true;   // writes and the start record
        if (!in || in->empty())
            return false;   // a driver with nothing to say fails the call
        const QByteArrayView b = in->take(std::min<size_t>(in->u16(), Out.size()));
        std::memcpy(Out.data(), b.data(), size_t(b.size()));
        Returned = uint32_t(b.size());
        return true;
    }
    QString ErrorText() const override { return QStringLiteral("no more input"); }
};

class FuzzBackend : public TQelmDriverBackend
{
public:
    FuzzDriver* last = nullptr;
    std::unique_ptr<TQelmDriver> Open(const QString&) override
    {
        auto d = std::make_unique<FuzzDriver>();
        last = d.get();
        return d;
    }
};

struct Rig
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    FuzzBackend backend;
    std::vector<std::unique_ptr<TestSupport::TRecordingNode>> heads;

    Rig()
    {
        reg.SetRegPath(QStringLiteral("\\Software\\Fuzz"));
        reg.WriteInteger(QStringLiteral("Card"), QStringLiteral("Irq"), 5);
        // Something on every node, so every delivery reaches a receiver.
        for (int nd = 1; nd < 255; ++nd) {
            heads.push_back(std::make_unique<TestSupport::TRecordingNode>(TNodes(nd), 100));
            heads.back()->SetConnection(&ex);
            heads.back()->SetActive(true);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    Fuzz::Input in(data, size);
    const uint8_t opts = in.u8();

    TConQelmWdm link(opts & 1);
    link.RegCtrl = &rig->reg;
    link.Key = QStringLiteral("Card");
    link.EnSdlc = opts & 2;
    link.OnSdlcData = [](TConQelmWdm*, const TConMsgView& m) { FUZZ_CHECK(m.valid()); };
    link.SetDriverBackend(&rig->backend);
    link.SetConnection(&rig->ex);
    link.SetActive(true);
    FUZZ_CHECK(link.IsOpen());
    rig->backend.last->in = &in;

    while (!in.empty()) {
        link.WndProc(TConQelmWdm::UM_DrvEvent, in.u8() % 13, 0);
        uint32_t adc = 0;
        link.ReadAdc(adc);
    }
    for (const auto& h : rig->heads) {
        for (const TConMsg& m : h->Messages())
            FUZZ_CHECK(m.view().valid() && m.Length() <= TConQelmWdm::MaxLanMessage);
        h->Clear();
    }
    link.SetActive(false);
    link.SetConnection(nullptr);
    return 0;
}
