// The Attitude pane on a recording view and as a form offscreen: records reaching node 60 through
// the console's exchange turn into the horizon and the two texts; short records are dropped; the
// pane stops listening when it goes; RegisterPositioning puts the form in the form-class table.

#include "positioning/attitude/attitude_form.h"
#include "positioning/attitude/attitude_pane.h"
#include "positioning/register_positioning.h"
#include "sensors/con_attitude.h"
#include "support/head_fixture.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"
#include "widgets/compass_display.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The key the pane's attitude client is expected to carry, both on the rig and when a form reads
// its Head setting.
const QString AttitudeHeadKey = QStringLiteral("Heads\\Att 60");
const QString AttitudePanePath = QStringLiteral("Apps\\Attitude\\Attitude");
// The node every test record comes from; the alive text below expects it printed as 60.
constexpr TNodes AttitudeNode = TConAttitudeClient::DefaultNode;

// Keeps what the pane pushes to the view instead of drawing it, so a test can read back each
// horizon update and the latest pitch and roll texts.
class TRecordingAttitudeView : public TestSupport::TRecordingPaneView<TAttitudePaneView>
{
public:
    struct TShown
    {
        double Pitch, Roll, Compass;
    };
    // One entry per accepted record; its size is how the tests count updates.
    std::vector<TShown> Attitudes;
    QString Pitch, Roll;

    void ShowAttitude(double P, double R, double C) override { Attitudes.push_back({P, R, C}); }
    void ShowPitch(const QString& Text) override { Pitch = Text; }
    void ShowRoll(const QString& Text) override { Roll = Text; }
};

// An attitude record from the sensor on node 60, PayloadBytes of it (18 whole).
TConMsg attitudeRecord(int32_t Roll1000, int32_t Pitch1000, int PayloadBytes = HeadRec::AttSize)
{
    std::vector<uint8_t> full(HeadRec::AttSize, 0);
    LE::put32(full.data(), 36000000);
    // Roll and pitch are in thousandths of a degree, little-endian at offsets 10 and 14. Negative
    // values go in as their two's-complement bit pattern.
    LE::put32(full.data() + 10, uint32_t(Roll1000));
    LE::put32(full.data() + 14, uint32_t(Pitch1000));
    // The record is filled at full size and then cut. For example, a 14-byte payload still holds
    // roll but has no pitch.
    full.resize(size_t(PayloadBytes));
    return HeadFixture::fromHead(mtAttitudeData, full, SeqSingle, AttitudeNode);
}

struct AttitudeRig
{
    PaneConsoleFixture::LinkedPaneConsole console;
    TRecordingAttitudeView view;
    std::unique_ptr<TAttitudePane> pane;

    AttitudeRig()
    {
        // The view and the registry entries are given to the console before the pane is built from
        // the console's parts. Start then makes the client active, as the first test checks.
        console.give(view, AttitudePanePath, AttitudeHeadKey);
        pane = std::make_unique<TAttitudePane>(view, console.parts());
        pane->Start();
    }
};

TEST(AttitudePane, RecordsShowAsHorizonAndTexts)
{
    struct Case
    {
        int32_t Roll1000, Pitch1000;
        const char *Roll, *Pitch;
    };
    // Texts are rounded to one decimal: -1540 gives -1.54 and "-1.5", 1049 gives "1.0", -1051
    // gives "-1.1", and 179999 gives "180.0".
    const Case cases[] = {
        {-1540, 2260, "-1.5", "2.3"},
        {0, 0, "0.0", "0.0"},
        {179999, -89950, "180.0", "-90.0"},
        {1049, -1051, "1.0", "-1.1"},
    };
    AttitudeRig r;
    EXPECT_EQ(r.pane->AttitudeClient().Key, AttitudeHeadKey);
    EXPECT_TRUE(r.pane->AttitudeClient().Active());
    for (const Case& c : cases) {
        r.console.deliver(attitudeRecord(c.Roll1000, c.Pitch1000));
        ASSERT_FALSE(r.view.Attitudes.empty());
        const auto& shown = r.view.Attitudes.back();
        // The horizon gets the unrounded value, Pitch1000 / 1000; only the texts are rounded.
        EXPECT_DOUBLE_EQ(shown.Pitch, c.Pitch1000 / 1000.0) << c.Pitch;
        EXPECT_DOUBLE_EQ(shown.Roll, c.Roll1000 / 1000.0) << c.Roll;
        EXPECT_EQ(shown.Compass, 0);
        EXPECT_EQ(r.view.Pitch, QLatin1String(c.Pitch));
        EXPECT_EQ(r.view.Roll, QLatin1String(c.Roll));
    }
    // Exactly one horizon update per delivered record.
    EXPECT_EQ(r.view.Attitudes.size(), std::size(cases));
}

TEST(AttitudePane, ShortRecordsAreDroppedAndNothingIsSent)
{
    AttitudeRig r;
    r.console.deliver(attitudeRecord(1000, 2000));
    const size_t shown = r.view.Attitudes.size();
    // Each cut is dropped, including 14 bytes, which would hold roll, and a payload one byte short
    // of the whole record.
    for (int payload : {0, 10, 14, HeadRec::AttSize - 1}) {
        r.console.deliver(attitudeRecord(-5000, -6000, payload));
        EXPECT_EQ(r.view.Attitudes.size(), shown) << "message of " << ConMsgHeaderSize + payload << " bytes";
    }
    // After the drops, the texts still show the last record that was taken.
    EXPECT_EQ(r.view.Pitch, "2.0");
    EXPECT_EQ(r.view.Roll, "1.0");
    r.console.deliver(attitudeRecord(-5000, -6000));   // 33 bytes: taken
    EXPECT_EQ(r.view.Roll, "-5.0");
    EXPECT_EQ(r.view.Pitch, "-6.0");
    // The pane only listens, so the link's outgoing messages stay empty.
    EXPECT_TRUE(r.console.link.Messages().empty()) << "a listener sends nothing";
}

TEST(AttitudePane, StoppedPaneHearsNothingAndAliveTextNamesTheNode)
{
    AttitudeRig r;
    // After Stop, a delivered record reaches no view.
    r.pane->Stop();
    r.console.deliver(attitudeRecord(1000, 2000));
    EXPECT_TRUE(r.view.Attitudes.empty());
    r.pane->AttitudeClientAlive(AttitudeNode);
    EXPECT_EQ(r.view.Messages, QStringList{"Alive From Head 60"});
    // Destroying the pane after Stop must not fail. The later delivery must find no listener left
    // pointing at the freed pane.
    r.pane.reset();   // stopping twice is harmless
    r.console.deliver(attitudeRecord(1000, 2000));
}

TEST(AttitudePane, FormIsRegisteredAndShowsRecords)
{
    // RegisterPositioning fills the form-class table, so the atAttitude entry must be set and must
    // build a real attitude form.
    RegisterPositioning();
    PaneConsoleFixture::LinkedPaneConsole console;
    const TAppFormClass& make = AppFormClasses()[atAttitude];
    ASSERT_TRUE(make);
    std::unique_ptr<TBasicAppForm> made(make(TAppFormArgs{nullptr, &console.reg, AttitudePanePath,
                                                           QStringLiteral("Attitude"), false}));
    EXPECT_TRUE(qobject_cast<TbaAttitudeForm*>(made.get())) << "not a placeholder";
    made.reset();

    // The Head setting is written before the form is shown, so the form's head key and its pane's
    // client key agree.
    console.reg.WriteString(AttitudePanePath, QStringLiteral("Head"), QStringLiteral("Att 60"));
    auto form = console.showForm<TbaAttitudeForm>(AttitudePanePath, QStringLiteral("Attitude"), 400, 300);
    EXPECT_EQ(form->Pane().AttitudeClient().Key, form->HeadKey());
    console.deliver(attitudeRecord(-1540, 2260));
    TAttitudeDisplay* disp = form->AttitudeDisplay();
    EXPECT_DOUBLE_EQ(disp->Pitch(), 2.26);
    EXPECT_DOUBLE_EQ(disp->Roll(), -1.54);
    EXPECT_EQ(disp->Compass(), 0);
    EXPECT_EQ(form->PitchText()->text(), "2.3");
    EXPECT_EQ(form->RollText()->text(), "-1.5");
    const TAttitudeLook& look = disp->Look();
    // With nothing else set in the registry, the display uses these colours and has both compass
    // and pitch/roll on.
    EXPECT_EQ(look.SkyColor, QColor(0, 0, 255));
    EXPECT_EQ(look.GroundColor, QColor(128, 128, 0));
    EXPECT_EQ(look.TickColor, QColor(255, 0, 0));
    EXPECT_TRUE(look.CompassOn && look.PitchRollOn);
    EXPECT_GT(disp->width(), form->PitchText()->width()) << "the display takes the pane";
    form.reset();
    // After the form is destroyed, delivery must reach nothing.
    console.deliver(attitudeRecord(1000, 1000));   // the form's listener is gone
}

} // namespace
