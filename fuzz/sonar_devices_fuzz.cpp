// Messages the card hands on from the small devices beside a sonar: the hand controller's data
// and the card's status on list 253, and the mini attitude sensor's configuration, version and
// data replies on its own list. Each message goes to both, as a stream may hold either. The
// first byte sets the scene (the sensor master or passive, first-object-only delivery, the
// watchdogs between messages, logging).

#include "core/con_exchange.h"
#include "core/con_vusk.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "sonar/con_mini_att_sen.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

namespace {

const QString SensorKey = QStringLiteral("Heads\\AttSen");

using Rig = Fuzz::ExchangeRig;   // the card and links listen at its link node

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();
    rig->Begin(scene & 8);

    Registry::RegHive hive;   // the sensor writes its block back: a fresh store each input
    TRegistryCtrl reg{nullptr, &hive};
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.WriteInteger(SensorKey, QStringLiteral("Priority"), (scene & 1) ? 128 : 0);

    TConMiniAttSen sensor;
    sensor.RegCtrl = &reg;
    sensor.Key = SensorKey;
    rig->Attach(sensor);
    size_t readings = 0;
    sensor.OnMiniAttData = [&readings](TConMiniAttSen*, std::span<const uint8_t> d) {
        FUZZ_CHECK(d.size() <= 0xFFFF);
        ++readings;
    };
    sensor.SetActive(true);

    TConVusk vusk;
    rig->Attach(vusk);
    int events = 0;
    vusk.OnVuskKnob = [&events](TConVusk*, TPotCodes, int) { ++events; };
    vusk.OnVuskKey = [&events](TConVusk*, TButCodes) { ++events; };
    vusk.OnVuskKeyUp = [&events](TConVusk*, TButCodes) { ++events; };
    vusk.OnVuskKeyState = [&events](TConVusk*, TButCodeSet, TButCodeSet, TButCodeSet) { ++events; };
    vusk.SetActive(true);
    vusk.TakeControl();

    const bool firstOnly = scene & 2;
    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView v(p, held);
        rig->ex.Send(&rig->link, TConVusk::VuskNode, firstOnly, v);
        rig->ex.Send(&rig->link, sensor.Node(), firstOnly, v);
        if (scene & 4) {
            sensor.TimerTick(nullptr);
            vusk.TimerTick(nullptr);
        }
    });

    FUZZ_CHECK(sensor.ParamsMsg().Length() == TConMiniAttSen::ParamsMsgSize);
    rig->End({&vusk, &sensor});
    return 0;
}
