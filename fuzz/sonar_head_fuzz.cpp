// Messages from a scanning sonar head (or a sidescan head) as the links deliver them to its
// controller registered on an exchange: data lines, configuration and version replies, aux
// text, a peer master's commands. Every line the controller hands on goes, as the Sonar pane
// sends it, to a small picture, the ping filter with target detection and the interpolator.
// The first byte sets the scene (master or passive, logging, sidescan, the watchdog between
// messages, a responder ping asked for, tools on or off, the line as acoustic zoom data).

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "fuzz_head.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "sonar/con_responder.h"
#include "sonar/con_sidescan.h"
#include "sonar/son_plot.h"
#include "sonar/sonar_filter.h"
#include "sonar/sonar_interpolator.h"
#include "support/recording_logger.h"
#include "support/recording_node.h"

#include <memory>

namespace {

constexpr TNodes HeadNode = 2;
const QString HeadKey = QStringLiteral("Heads\\Sonar");

struct Rig : Fuzz::ExchangeRig
{
    TSonPlot plot;   // small, so each ping is cheap; made once, as its tables take a while

    Rig()
    {
        plot.BearMarkOn = false;
        plot.SetRangeLabelsOn(false);   // labels need fonts, hence a GUI application
        plot.SetClientSize(21, 21);
        plot.Loaded();
    }
};

// The head's settings as a fresh install holds them; made anew for each input, since the
// controller writes back what it learnt.
void writeHeadKey(TRegistryCtrl& reg, bool master)
{
    reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
    reg.WriteInteger(HeadKey, QStringLiteral("Node"), HeadNode);
    reg.WriteInteger(HeadKey, QStringLiteral("Priority"), master ? 100 : 0);
    reg.WriteString(HeadKey, QStringLiteral("RangesDM"), QStringLiteral("50,100,200,300,3000"));
    reg.WriteString(HeadKey, QStringLiteral("Steps"), QStringLiteral("32,16,8,4"));
    reg.WriteString(HeadKey, QStringLiteral("TxPulse"), QStringLiteral("40,400,10,30"));
    reg.WriteString(HeadKey, QStringLiteral("BinsPerMetre"), QStringLiteral("10,20,40,80"));
    reg.WriteInteger(HeadKey, QStringLiteral("MaxBins"), 800);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static Rig* rig = new Rig;
    Fuzz::Input in(data, size);
    const uint8_t scene = in.u8();
    rig->Begin(scene & 2);

    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    writeHeadKey(reg, scene & 1);

    // The filter and interpolator on as the scene says; the picture empty again.
    TSonPlot& plot = rig->plot;
    plot.ClearPings(false);
    TSonarFilter filter;
    filter.SetFilterOn(scene & 32);
    filter.SetDetectOn(scene & 32);
    filter.Threshold = 40;
    TSonarInterpolator interp;
    interp.InterpolateOn = scene & 64;
    interp.SetMaxGap(64);
    const bool acoZoom = scene & 128;
    filter.OnFilter = [&](TSonarFilter*, const TSonarPing& m) { plot.AddPing(m, true, acoZoom); };
    interp.OnInterpolate = [&](TSonarInterpolator*, const TSonarPing& m, bool paint) {
        FUZZ_CHECK(m.valid());
        plot.AddPing(m, paint, acoZoom);
    };

    std::unique_ptr<TConSonar> sonar;
    if (scene & 16)
        sonar = std::make_unique<TConSidescan>();
    else
        sonar = std::make_unique<TConSonar>();
    sonar->RegCtrl = &reg;
    sonar->Key = HeadKey;
    rig->Attach(*sonar);
    sonar->OnPing = [&](TConSonar*, TNodes, const TSonarPing& ping) {
        FUZZ_CHECK(ping.valid());
        if (filter.FilterOn())
            filter.FilterPing(ping);
        else if (interp.InterpolateOn)
            interp.Interpolate(ping);
        else
            plot.AddPing(ping, true, acoZoom);
    };
    sonar->SetActive(true);
    sonar->SetScreenBins(8);
    interp.SetHeadSteps(sonar->Steps);

    TConResponder responder;
    responder.Node = HeadNode;
    responder.Connection = &rig->ex;

    Fuzz::ForEachMessage(in, [&](const uint8_t* p, size_t held) {
        const TConMsgView v(p, held);
        rig->ex.Send(&rig->link, HeadNode, false, v);
        if (scene & 8)
            sonar->TimerTick(nullptr);   // the watchdog between messages
        if (scene & 4)
            responder.Ping();
    });

    plot.DrawFrame();   // the pings waiting for their frame are this input's
    rig->End({sonar.get()});
    return 0;
}
