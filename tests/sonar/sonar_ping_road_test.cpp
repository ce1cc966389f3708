// The road of a ping from the head controller through the Sonar pane to the picture: the
// controller's one parse goes with the line, and the ship's fix comes from the pane's parts. The
// road takes the ping as it is handed: it asks the head for no parse of its own.

#include "core/sonar_processor.h"
#include "sensors/con_globals.h"
#include "sonar/son_plot_widget.h"
#include "sonar/sonar_form.h"
#include "sonar/sonar_pane_tools.h"
#include "sonar/sonar_ping_road.h"
#include "son_plot_fixture.h"
#include "sonar_head_fixture.h"
#include "sonar_tools_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace SonarHeadFixture;

namespace {

// A filter that passes every ping on and notes how it came.
class PassingFilter : public TSonarFilterTool
{
public:
    explicit PassingFilter(std::function<void(const TSonarPing&)> See) : see(std::move(See)) {}
    bool FilterOn() const override { return true; }
    bool DetectOn() const override { return false; }
    bool RectOnDetect() const override { return false; }
    void FilterPing(const TSonarPing& Ping) override
    {
        see(Ping);
        OnFilter(Ping, true);
    }
    void SetLockout(int) override {}
    void SetTotalRotation(float) override {}

private:
    std::function<void(const TSonarPing&)> see;
};

class SonarPingRoad : public ::testing::Test
{
protected:
    TConGlobals console;   // the console's own: no fix
    TConGlobals navigation;
    Rig rig;
    std::unique_ptr<TbaSonarForm> form;
    int seen = 0, parsedAsTheControllerDid = 0;

    SonarPingRoad()
    {
        rig.reg.WriteString(AppKey, QStringLiteral("Head"), QStringLiteral("Sonar"));
        navigation.ProcessGPS("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    }
    ~SonarPingRoad() override
    {
        form.reset();
        SonarToolFactories() = TSonarToolFactories();
    }

    void open()
    {
        SonarToolFactories().Filter = [this](QObject*) {
            return std::make_unique<PassingFilter>([this](const TSonarPing& p) {
                ++seen;
                const TSonarProcessor& parse = form->Pane().SonClient().SonarProcessor();
                parsedAsTheControllerDid += p.Parsed() && p.Whole() && p.data() == parse.Line()
                                            && p.SampleBytes() == parse.SampleBytes() && p.Ship.has_value();
            });
        };
        TSonarPaneParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        parts.Globals = &navigation;
        form = std::make_unique<TbaSonarForm>(TAppFormArgs{nullptr, &rig.reg, AppKey, QStringLiteral("Sonar"), false},
                                              parts);
        form->resize(300, 260);
        form->show();
    }

    const TSonarPingRec* anyStoredPing()
    {
        for (int slot = 0; slot < ScanSteps; ++slot)
            if (const TSonarPingRec* rec = form->PlotWidget().Plot().Ping(slot))
                return rec;
        return nullptr;
    }
};

} // namespace

TEST_F(SonarPingRoad, PictureTakesTheControllersParseAndTheShipOfThePanesParts)
{
    ASSERT_FALSE(console.GPSPositionItem().Valid);
    ASSERT_EQ(&TConGlobals::Current(), &console);
    open();
    ASSERT_TRUE(rig.tickUntil([&] { return seen >= 3; }, 60));
    EXPECT_EQ(parsedAsTheControllerDid, seen) << "every ping goes on as the controller parsed it";

    const TSonarPingRec* rec = anyStoredPing();
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->PosValid) << "the fix of the pane's navigation, not the console's";
    EXPECT_DOUBLE_EQ(rec->Position.Lat, navigation.GPSLatitude());
    EXPECT_DOUBLE_EQ(rec->Position.Lon, navigation.GPSLongitude());
    EXPECT_DOUBLE_EQ(rec->Heading, 84.4);   // the course, without a heading

    // The cursor's position over a ping shows in the grid the pane's navigation asks for.
    TSonPlot& plot = form->PlotWidget().Plot();
    QString latitude, longitude;
    for (int y = 0; y < plot.ClientHeight() && latitude.isEmpty(); y += 2)
        for (int x = 0; x < plot.ClientWidth() && latitude.isEmpty(); x += 2) {
            plot.MouseMove(x, y);
            plot.GetCursorGeoText(latitude, longitude);
        }
    ASSERT_FALSE(latitude.isEmpty()) << "no pixel over a stored ping";
    navigation.GPS.LLtoEN = true;
    QString easting, northing;
    plot.GetCursorGeoText(easting, northing);
    EXPECT_NE(easting, latitude);
    EXPECT_NE(northing, longitude);
}

TEST_F(SonarPingRoad, TheHandedPingGoesOnAsItCameTheHeadParsesNothing)
{
    // The head never sees the line: a ping that reached the tools parsed can only carry the
    // parse it was handed with.
    std::vector<TSonarPing> filtered;
    SonarToolFactories().Filter = [&](QObject*) {
        return std::make_unique<PassingFilter>([&](const TSonarPing& p) { filtered.push_back(p); });
    };
    TConSonar head;
    TSonPlot plot;
    SonarTest::plainPicture(plot);
    const TNavigationShip ship(&navigation);
    TSonarPingRoad road(head, plot, nullptr, true);
    road.Ship = &ship;

    TConMsg line = SonarToolsFixture::toolPing(1600, TestSupport::Bytes(40, 90));
    TSonarProcessor parser;
    ASSERT_TRUE(parser.Process(line));
    parser.ParseRecords();
    const TSonarPing parsed(line.view(), parser);
    ASSERT_TRUE(parsed.Whole());

    struct Case {
        const char* name;
        TSonarPing ping;
    };
    // A bare line goes on bare: the picture parses a copy of its own.
    const Case cases[] = {{"parsed", parsed}, {"bare", TSonarPing(line.view())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filtered.clear();
        plot.ClearPings(false);
        road.Ping(c.ping);
        ASSERT_EQ(filtered.size(), 1u);
        const TSonarPing& p = filtered[0];
        EXPECT_EQ(p.data(), line.data()) << "the handed line, not a copy";
        EXPECT_EQ(p.Parsed(), c.ping.Parsed());
        for (int type = 1; type <= HeadData::RecordTypes; ++type)
            EXPECT_EQ(p.RecordOffset(type), c.ping.RecordOffset(type)) << type;
        ASSERT_TRUE(p.Ship.has_value());
        EXPECT_DOUBLE_EQ(p.Ship->Position.Lat, navigation.GPSLatitude()) << "the road's ship";
        int stored = 0;
        for (int slot = 0; slot < ScanSteps; ++slot)
            stored += plot.Ping(slot) != nullptr;
        EXPECT_EQ(stored, 1);
    }
}
