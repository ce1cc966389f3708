#pragma once

// TAttitudePane: what the Attitude application's pane does, apart from its widgets. It listens to
// the console's attitude sensor on node 60 through a passive client and shows each record's pitch
// and roll as a horizon and two texts. It keeps no settings and sends nothing. Whatever shows goes
// through TAttitudePaneView.

#include "core/head_records.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"

#include <QString>

#include <memory>

class TConAttitudeClient;

namespace AttitudePane {

// A record's angles in degrees: pitch at payload offset 14, roll at 10, thousandths of a degree.
double PitchOf(const TAttData& Data);
double RollOf(const TAttData& Data);
// One decimal ("-1.5").
QString AngleText(double Degrees);

} // namespace AttitudePane

class TAttitudePaneView : public TAppPaneView
{
public:
    // The horizon and compass strip, in degrees.
    virtual void ShowAttitude(double Pitch, double Roll, double Compass) = 0;
    virtual void ShowPitch(const QString& Text) = 0;
    virtual void ShowRoll(const QString& Text) = 0;
};

class TAttitudePane
{
public:
    TAttitudePane(TAttitudePaneView& View, const TConsoleParts& Parts);
    ~TAttitudePane();   // stops
    TAttitudePane(const TAttitudePane&) = delete;
    TAttitudePane& operator=(const TAttitudePane&) = delete;

    TConAttitudeClient& AttitudeClient() { return *client; }

    // After the widgets exist: the client takes the head's key and the store and listens.
    void Start();
    void Stop();

    void AttitudeData(const TAttData& Data);
    // "Alive From Head n" for the main window; nothing calls it on its own.
    void AttitudeClientAlive(int Node);

private:
    TAttitudePaneView& view;
    TConsoleParts parts;
    std::unique_ptr<TConAttitudeClient> client;
};
