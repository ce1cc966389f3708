#include "positioning/attitude/attitude_pane.h"

#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sensors/con_attitude.h"

namespace AttitudePane {

double PitchOf(const TAttData& Data)
{
    return Data.Pitch1000 / 1000.0;
}

double RollOf(const TAttData& Data)
{
    return Data.Roll1000 / 1000.0;
}

QString AngleText(double Degrees)
{
    return QString::number(Degrees, 'f', 1);
}

} // namespace AttitudePane

TAttitudePane::TAttitudePane(TAttitudePaneView& View, const TConsoleParts& Parts)
    : view(View), parts(Parts), client(std::make_unique<TConAttitudeClient>())
{
    TConAttitudeClient& c = *client;
    c.setObjectName(QStringLiteral("ConAttitudeClient"));
    c.TimeNow = parts.Clock;
    c.TimerList = parts.Timers;
    c.SetConnection(parts.Connection);
    c.OnAttitudeData = [this](TConAttitudeClient*, const TAttData& Data) { AttitudeData(Data); };
}

TAttitudePane::~TAttitudePane()
{
    Stop();
    client->OnAttitudeData = nullptr;
}

void TAttitudePane::Start()
{
    TConAttitudeClient& c = *client;
    c.Key = view.PaneHeadKey();
    c.RegCtrl = view.PaneSettings();
    c.SetActive(true);
}

void TAttitudePane::Stop()
{
    client->SetActive(false);
}

void TAttitudePane::AttitudeData(const TAttData& Data)
{
    const double pitch = AttitudePane::PitchOf(Data), roll = AttitudePane::RollOf(Data);
    view.ShowAttitude(pitch, roll, 0);
    view.ShowPitch(AttitudePane::AngleText(pitch));
    view.ShowRoll(AttitudePane::AngleText(roll));
}

void TAttitudePane::AttitudeClientAlive(int Node)
{
    view.PaneMessage(QStringLiteral("Alive From Head %1").arg(Node));
}
