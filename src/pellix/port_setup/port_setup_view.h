#pragma once

// What the Port Setup logic asks of its dialog.

#include <QString>

namespace Pellix {

struct TPortSetupValues;

class TPortSetupView
{
public:
    virtual ~TPortSetupView() = default;

    virtual void SetOkEnabled(bool Enabled) = 0;
    // The card group's three ports: shown, and read back into the fields the dialog shows.
    virtual void ShowPorts(const TPortSetupValues& Values) = 0;
    virtual void ReadPorts(TPortSetupValues& Values) const = 0;
    // The aux output port: its state, port number text and output type; Enabled false greys
    // the group (no channels).
    virtual void ShowAux(bool Enabled, bool Open, const QString& PortText, int AuxType) = 0;
    virtual void ShowAuxPort(const QString& PortText) = 0;
    virtual void FocusAux() = 0;
    // An error notice with OK.
    virtual void ShowError(const QString& Text) = 0;
};

} // namespace Pellix
