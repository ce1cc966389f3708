/*
 * Shows the head's compass readings in a popup that sets the sonar's CompassAux callback. Each aux
 * message goes to the popup's own TCompassProcessor. Every field flagged in the resulting record
 * updates its label, the compass card and the attitude picture, and resets that field's freshness
 * count. A TTimerClient on the sonar's timer list runs Tick, which turns the LED off and counts
 * freshness down, greying labels that reach zero. The destructor stops the timer and clears the
 * callback.
 */
#include "sonar/popup_sonar_compass.h"

#include "core/timer_list.h"
#include "sonar/con_sonar.h"
#include "widgets/aled.h"
#include "widgets/compass_display.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

// The u16 count follows the message header, and the text follows the count.
constexpr int AuxCountAt = ConMsgHeaderSize, AuxTextAt = ConMsgHeaderSize + 2;
enum { Heading, Pitch, Roll };

} // namespace

TfrmPopupSonarCompass::TfrmPopupSonarCompass(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Sonar(qobject_cast<TConSonar*>(Data))
{
    setWindowTitle(QStringLiteral("Aux Compass"));
    auto* grid = new QGridLayout(this);
    const char* names[] = {"Heading", "Pitch", "Roll"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(names[i]), this), i, 0);
        panels[size_t(i)] = new QLabel(QStringLiteral("N/A"), this);
        grid->addWidget(panels[size_t(i)], i, 1);
    }
    panHeading = panels[Heading];
    panPitch = panels[Pitch];
    panRoll = panels[Roll];
    Led = new TALed(this);
    grid->addWidget(Led, 0, 2);
    CompassCard = new TCompassDisplay(this);
    TCompassLook look = CompassCard->Look();
    look.View = cvHalf;
    CompassCard->SetLook(look);
    grid->addWidget(CompassCard, 3, 0, 1, 3);
    Attitude = new TAttitudeDisplay(this);
    TAttitudeLook att = Attitude->Look();
    att.CompassOn = false;
    att.PitchRollOn = true;
    Attitude->SetLook(att);
    grid->addWidget(Attitude, 4, 0, 1, 3);

    timer = new TTimerClient(this, [this](QObject*) { Tick(); });
    if (Sonar) {
        timer->SetTimerList(Sonar->TimerList);
        if (!Sonar->CompassCalFile().isEmpty())
            SetCalFile(Sonar->CompassCalFile());
        // One popup at a time receives aux messages; constructing another replaces this callback.
        Sonar->CompassAux = [this](const TConMsgView& Msg) { UpdateAux(Msg); };
    }
    timer->SetEnabled(true);
}

TfrmPopupSonarCompass::~TfrmPopupSonarCompass()
{
    timer->SetEnabled(false);
    // Cleared so the sonar does not call into a destroyed popup.
    if (Sonar)
        Sonar->CompassAux = {};
}

void TfrmPopupSonarCompass::SetCalFile(const QString& FileName)
{
    Processor.LoadMiniAttCalibration(FileName);
}

void TfrmPopupSonarCompass::UpdateAux(const TConMsgView& Msg)
{
    // Messages too short to reach the text are dropped before the count is read.
    if (!Msg.valid() || Msg.Length() < AuxTextAt)
        return;
    // The count is limited to the bytes present; a count of 40 with only 10 bytes after the count
    // reads 10.
    const size_t count = std::min<size_t>(Msg.u16(AuxCountAt), size_t(Msg.Length() - AuxTextAt));
    Processor.ProcessSentence(Msg.data() + AuxTextAt, count, Msg.Time());
    const TCompassRec& r = Processor.Rec;
    if (r.Flags & TCompassRec::HeadingBit) {
        showValue(Heading, r.Heading);
        CompassCard->SetCompass(r.Heading);
        Attitude->SetCompass(r.Heading);
    }
    if (r.Flags & TCompassRec::PitchBit) {
        showValue(Pitch, r.Pitch);
        Attitude->SetPitch(r.Pitch);
    }
    if (r.Flags & TCompassRec::RollBit) {
        showValue(Roll, r.Roll);
        Attitude->SetRoll(r.Roll);
    }
    const bool any = r.Flags & (TCompassRec::HeadingBit | TCompassRec::PitchBit | TCompassRec::RollBit);
    Led->SetTrueColor(any ? QColor(0, 255, 0) : QColor(Qt::red));
    // Lit on every accepted message; the next Tick turns it off, so it blinks at the message rate.
    Led->SetValue(true);
}

void TfrmPopupSonarCompass::showValue(int Which, double Value)
{
    QLabel* p = panels[size_t(Which)];
    p->setText(QString::asprintf("%.1f\u00B0", Value));
    // An empty style sheet removes the grey left by Tick.
    p->setStyleSheet(QString());
    fresh[size_t(Which)] = Freshness;
}

void TfrmPopupSonarCompass::Tick()
{
    Led->SetValue(false);
    for (size_t i = 0; i < panels.size(); ++i) {
        // Starting from Freshness (3), ticks take the count to 2, 1 and 0, and the fourth tick
        // with no new value turns the label grey.
        if (fresh[i] == 0)
            panels[i]->setStyleSheet(QStringLiteral("color: grey"));
        else
            --fresh[i];
    }
}
