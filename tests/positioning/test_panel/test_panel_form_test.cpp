// The test panel's widgets offscreen on a real positioning node: the modem buttons read the
// edit and show the band they chose, the "Plot" boxes leave a channel's series empty, a double
// click on the modem chart hides the channel chart, and the "Test" box shows the group.

#include "positioning/test_panel/quor_nav_test_panel_form.h"
#include "positioning/test_panel/test_panel_rig.h"
#include "positioning/usbl_synth.h"
#include "core/byte_order.h"
#include "sim/sim_head.h"
#include "sim/sim_head_node.h"
#include "support/widget_events.h"

#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QLineSeries>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using namespace TestPanelRig;

// The form is built on the rig's host and positioning node, so clicks on the widgets can be
// checked against the real node.
class PositioningTestPanelForm : public ::testing::Test, public PanelRig
{
protected:
    std::unique_ptr<TQuorNavTestPanelForm> form;

    TQuorNavTestPanelForm& show()
    {
        // The panel is started with default settings, and the form is given a size and shown. The
        // isVisible checks in these tests depend on the form being shown.
        form = std::make_unique<TQuorNavTestPanelForm>(host);
        form->Panel().Start();
        form->Panel().ApplySettings(TQuorNavTestPanelSettings{});
        form->resize(900, 500);
        form->show();
        return *form;
    }
    // The form is released in the derived destructor, which runs before PanelRig's, so the form
    // goes while the node it points at still exists.
    ~PositioningTestPanelForm() override { form.reset(); }
};

TEST_F(PositioningTestPanelForm, ModemButtonsReadTheEditAndShowTheBand)
{
    TQuorNavTestPanelForm& f = show();
    QPushButton* png = f.findChild<QPushButton*>(QStringLiteral("bt_TestTxRx"));
    QPushButton* rng = f.findChild<QPushButton*>(QStringLiteral("bt_ModemRng"));
    ASSERT_TRUE(png && rng);
    // With the edit empty, the button sends its own word and a newline, the band stays wide, and
    // the mode read-out stays Nav.
    png->click();
    EXPECT_EQ(nav->ModemText(), QStringLiteral("png\n"));
    EXPECT_FALSE(f.Box(TBox::Khz4BW)->isChecked());
    EXPECT_EQ(f.Label(TLabel::ModemMode)->text(), QStringLiteral("Nav"));
    f.ModemEdit()->setText(QStringLiteral("ab"));
    // Text in the edit is sent as typed, with no newline. It switches the node to the 4 kHz band
    // and the read-out to Modem.
    png->click();
    EXPECT_EQ(nav->ModemText(), QStringLiteral("ab"));
    EXPECT_TRUE(f.Box(TBox::Khz4BW)->isChecked());
    EXPECT_TRUE(nav->kHz4BandWidth());
    EXPECT_EQ(f.Label(TLabel::ModemMode)->text(), QStringLiteral("Modem"));
    f.ModemEdit()->clear();
    // A cleared edit falls back to the button's own word.
    rng->click();
    EXPECT_EQ(nav->ModemText(), QStringLiteral("rng\n"));

    // The operator's own click on the box reaches the node.
    f.Box(TBox::Khz4BW)->click();
    EXPECT_FALSE(nav->kHz4BandWidth());
}

TEST_F(PositioningTestPanelForm, AnUntickedPlotBoxLeavesItsSeriesEmpty)
{
    TQuorNavTestPanelForm& f = show();
    // Clicking Plot2 unticks the second channel (index 1) before any block arrives.
    f.Box(TBox::Plot2)->click();
    ASSERT_FALSE(f.Panel().PlotChannels()[1]);
    giveVersion(6);
    std::vector<std::array<int16_t, 4>> s(200);
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = {int16_t(k), int16_t(-int(k)), int16_t(2 * k), int16_t(3 * k)};
    const QByteArray raw = UsblSynth::rawBlock(UsblSynth::BlockShape{}, s);
    // The hook passes the node's block header to the panel, which is the path from the node to the
    // charts.
    nav->OnRawHsData = [&](TConQuorNav*, const TQuorNavRawBlock& Hdr, const uint8_t*) { f.Panel().RawHsData(Hdr); };
    deliverBlock(std::vector<uint8_t>(raw.begin(), raw.end()));
    EXPECT_EQ(f.ChannelSeries(0)->count(), 200);
    EXPECT_EQ(f.ChannelSeries(1)->count(), 0);
    EXPECT_EQ(f.ChannelSeries(2)->count(), 200);
    EXPECT_EQ(f.ChannelSeries(3)->at(7), QPointF(7, 21));
    EXPECT_TRUE(f.Label(TLabel::RawHsData)->text().startsWith(QStringLiteral("SampleOffset ")));
}

TEST_F(PositioningTestPanelForm, DoubleClickOnTheModemChartTogglesTheChannelChart)
{
    TQuorNavTestPanelForm& f = show();
    ASSERT_TRUE(f.ScopeChart()->isVisible());
    QWidget* modem = f.ModemChart()->viewport();
    // Each double click on the modem chart flips the channel chart, so two clicks bring it back.
    ShellTest::mouse(modem, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(f.ScopeChart()->isVisible());
    ShellTest::mouse(modem, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(f.ScopeChart()->isVisible());
}

TEST_F(PositioningTestPanelForm, TheTestBoxShowsTheGroupAndTheModeBoxDrivesTheSensor)
{
    TQuorNavTestPanelForm& f = show();
    QCheckBox* test = f.ShowRawDataBox();
    test->show();
    // With the host's defaults (service mode, not replaying), the box starts ticked.
    ASSERT_TRUE(test->isChecked());
    test->click();
    // Unticking hides the form itself and stops the node's raw logging.
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(nav->LogRaw);
    test->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(nav->LogRaw);

    // The sensor mode starts at index 1. Choosing 4 sends mode 4 in the sensor's first parameter
    // byte and sets the processor's calibration mode to 4.
    EXPECT_EQ(f.SensorModeBox()->currentIndex(), 1);
    f.SensorModeBox()->setCurrentIndex(4);
    EXPECT_EQ(f.Panel().Sensor().Params()[0], 4);
    EXPECT_EQ(f.Panel().Processor().CalMode(), 4);

    // Leaving service mode hides and unticks the box and hides the form.
    f.Panel().ServiceModeChanged(false);
    EXPECT_FALSE(test->isVisible());
    EXPECT_FALSE(test->isChecked());
    EXPECT_FALSE(f.isVisible());
}

// The simulated sensor answers in its own layout (four leading bytes, the command, the
// channels); what it sent is what the read-out shows.
TEST_F(PositioningTestPanelForm, SimulatedSensorReadingsShowTheirCommandAndChannels)
{
    // The simulated sensor sits on the rig's exchange and clock, runs synchronously, and sends one
    // line per tick in the attitude sensor's layout.
    TSimHeadNode sim{SensorNr};
    sim.Synchronous = true;
    sim.TimeNow = &keys.clock;
    sim.Head().SetLinesPerTick(1);
    sim.Head().SetMiniAttSensor(true);
    sim.SetConnection(&keys.ex);
    sim.SetActive(true);

    TQuorNavTestPanelForm& f = show();
    f.Box(TBox::TempCorrect)->setChecked(false);   // the channels as they came
    QLabel* dbg1 = f.Label(TLabel::Dbg1);
    ASSERT_NE(dbg1, nullptr);
    // Ticks at most 20 times, stopping as soon as the read-out has text.
    for (int i = 0; i < 20 && dbg1->text().isEmpty(); ++i)
        sim.tick();
    ASSERT_FALSE(dbg1->text().isEmpty()) << "no reading reached the panel";

    const auto& sent = f.Panel().Sensor().LastData();
    // Reads channel k as a signed little-endian 16-bit value from the bytes the sensor actually
    // sent.
    const auto ch = [&](int k) { return int(int16_t(LE::get16(sent.data() + TSimHead::MiniAttChannelsAt + 2 * k))); };
    EXPECT_EQ(sent[TSimHead::MiniAttCommandAt], 1);   // "RunRaw", the mode the panel gave it
    EXPECT_EQ(dbg1->text(), QString::asprintf("Cmd:%d   Grv X=%d Y=%d Z=%d    Mag X=%d Y=%d Z=%d  Gyro X=%d Y=%d Z=%d",
                                              int(sent[TSimHead::MiniAttCommandAt]), ch(0), ch(1), ch(2), ch(3), ch(4),
                                              ch(5), ch(6), ch(7), ch(8)));
    // The panel must hold all twelve channels, not only the nine the read-out shows.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(f.Panel().SensorChannels()[size_t(k)], ch(k)) << k;
    sim.SetActive(false);
}

} // namespace
