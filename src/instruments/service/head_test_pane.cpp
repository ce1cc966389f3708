/*
 * Drives the head test pane. The constructor sends the test controller's configuration and test
 * replies to BBUser and Test, and TServiceHeadNodes gives that same controller the console parts
 * and its alive events. Start shows the frequency, sets the start gains, activates the controller
 * and clears the chart. The operator handlers clamp values before they become controller fields.
 * Test turns each reply into a dB line and detection points, and redraws only what differs from
 * what is shown.
 */
#include "instruments/service/head_test_pane.h"

#include "core/byte_order.h"
#include "core/program_image.h"
#include "core/sonar_units.h"
#include "instruments/service/con_test.h"

#include <algorithm>
#include <cmath>

namespace HeadTestPane {

QString AxisLabel(int N)
{
    // Integer division: N 100 gives ms 50 and the label "50", while N 102 gives 51 and no label.
    const int ms = N / 2;
    return ms % 50 == 0 ? QString::number(ms) : QString();
}

QString CursorText(double X, double Y, uint32_t WindowUs)
{
    // X is rounded to a sample index first; X 250 with a 20000 us window gives 250 * 20000 / 1000
    // / 500 = 10, so "T=10 ms".
    const double t = std::nearbyint(std::nearbyint(X) * double(WindowUs) / 1000.0 / 500.0);
    return QStringLiteral("T=%1 ms, A=%2 Db").arg(qint64(t)).arg(qint64(std::nearbyint(Y)));
}

int DetectIndex(uint32_t Ticks)
{
    // Microseconds over 1000, times 2, truncated: a detection at 125000 us lands on index 250.
    return int(std::trunc(double(AdTicksToUs(Ticks)) / 1000.0 * 2.0));
}

} // namespace HeadTestPane

// heads is built from *con in this list, so con must stay declared before heads or heads would get
// an unmade controller.
THeadTestPane::THeadTestPane(THeadTestPaneView& View, const TConsoleParts& Parts)
    : view(View), con(std::make_unique<TConTest>()), heads(View, *con, Parts)
{
    con->OnBBUser = [this](TConHead*, TNodes, const TUserCfg& Cfg) { BBUser(Cfg); };
    con->OnTest = [this](TConTest*, TNodes, const TTestReplyRec& Rec) { Test(Rec); };
}

THeadTestPane::~THeadTestPane()
{
    Stop();
    con->OnBBUser = nullptr;
    con->OnTest = nullptr;
}

void THeadTestPane::Start()
{
    view.ShowFrequency(int(con->GetTxFrequency(0) / 1000));
    setGains(HeadTestPane::StartGainL, HeadTestPane::StartGainR);
    con->SetActive(true);
    started = true;
    QVector<QPointF> empty;
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        empty.append(QPointF(i, HeadTestPane::EmptyDb));
    shownDb = empty;
    shownDetects.clear();
    view.ShowDb(empty);
    view.ShowDetects({});
}

void THeadTestPane::Stop()
{
    // The flag lets both the form and this destructor call Stop; only the first call deactivates.
    if (!started)
        return;
    started = false;
    con->SetActive(false);
}

int THeadTestPane::Chan() const
{
    return con->GetChan2() ? 1 : 0;
}

void THeadTestPane::Alive(int Node) { heads.Alive(Node); }
void THeadTestPane::NodeChosen(int Index) { heads.NodeChosen(Index); }

void THeadTestPane::BBUser(const TUserCfg& Cfg)
{
    if (ImageTypeOf(con->VersionInfo().Version) != TConServiceHead::ScanImageType)
        return;
    view.EnableGainR(Cfg.Bytes[76] > 1);
    view.ShowFrequency(LE::get16(Cfg.Bytes.data() + HeadTest::CfgKHz1At));
    // A zero second frequency means no second channel: Chan2 is switched off if it was on, and the
    // box is disabled and unchecked.
    const bool two = LE::get16(Cfg.Bytes.data() + HeadTest::CfgKHz2At) != 0;
    if (!two && con->GetChan2())
        con->SetChan2(false);
    view.EnableChan2(two, two && con->GetChan2());
}

void THeadTestPane::Chan2Clicked(bool Checked)
{
    con->PushAutoSend();
    con->SetChan2(Checked);
    const int kHz = con->CfgFrequencyKHz(Chan());
    view.ShowFrequency(kHz);
    FrequencyChanged(kHz);
    con->PopAutoSend();
}

void THeadTestPane::FrequencyChanged(int KHz)
{
    // Clamped to 10..2000 kHz and sent in Hz: 5 becomes 10000 and 2500 becomes 2000000.
    con->SetTxFrequency(Chan(), uint32_t(std::clamp(KHz, HeadTestPane::MinKHz, HeadTestPane::MaxKHz)) * 1000);
}

void THeadTestPane::TvgClicked(bool On) { con->SetTvgOn(On); }
void THeadTestPane::TxClicked(bool On) { con->SetTxOn(On); }

void THeadTestPane::setGains(int L, int R)
{
    con->PushAutoSend();
    con->SetGainL(uint8_t(std::clamp(L, 0, 255)));
    con->SetGainR(uint8_t(std::clamp(R, 0, 255)));
    con->PopAutoSend();
    view.ShowGains(con->GetGainL(), con->GetGainR());
}

// The bars run upside down: position 45 gives gain 210.
void THeadTestPane::GainsMoved(int PositionL, int PositionR) { setGains(255 - PositionL, 255 - PositionR); }
void THeadTestPane::GainPanelDoubleClick() { setGains(0, 0); }
void THeadTestPane::GainCaptionDoubleClick() { setGains(HeadTestPane::PanelGainL, HeadTestPane::PanelGainR); }

void THeadTestPane::MouseAt(double X, double Y)
{
    view.ShowCursor(HeadTestPane::CursorText(X, Y, con->GetWindow()));
}

void THeadTestPane::Test(const TTestReplyRec& Rec)
{
    QVector<QPointF> db;
    db.reserve(HeadTest::SampleCount);
    for (int i = 0; i < HeadTest::SampleCount; ++i)
        db.append(QPointF(i, SampleToDb(Rec.Samples[size_t(i)])));
    if (db != shownDb) {
        shownDb = db;
        view.ShowDb(db);
    }
    QVector<QPointF> detects;
    // A zero time is an empty detection slot; an index of SampleCount or more is dropped, so
    // Samples is never read past its end.
    for (const uint32_t t : Rec.Detects) {
        if (t == 0)
            continue;
        const int index = HeadTestPane::DetectIndex(t);
        if (index < HeadTest::SampleCount)
            detects.append(QPointF(index, SampleToDb(Rec.Samples[size_t(index)])));
    }
    if (detects != shownDetects) {
        shownDetects = detects;
        view.ShowDetects(detects);
    }
}
