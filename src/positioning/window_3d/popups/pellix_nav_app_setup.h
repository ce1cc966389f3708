#pragma once

// The "PellixNav Setup" popup does what the 2-D window's "Nav Setup" popup does (TQuorNavAppSetup)
// over the 3-D window: TPellixNavAppSetupLink is the 3-D window as that logic sees it, reached only
// while the window lives, with nothing to rebuild as the popup closes.

#include "positioning/popups/quor_nav_app_setup_host.h"

#include <QPointer>

class QObject;
struct TPellixNavAppSetupHost;

class TPellixNavAppSetupLink final : public TQuorNavAppSetupHost
{
public:
    // Host is the window; with Window (the same object as a QObject) it is reached only while
    // Window lives.
    explicit TPellixNavAppSetupLink(TPellixNavAppSetupHost* Host, QObject* Window = nullptr);

    TConQuorNav* QuorNavNode() override;
    bool ShowHint() const override;
    void SetShowHint(bool On) override;
    bool BeepOnPingOk() const override;
    void SetBeepOnPingOk(bool On) override;
    // The 3-D window has no PPI snail: nothing.
    void USBLPPIPlotSnailChange() override {}

private:
    TPellixNavAppSetupHost* live() const;

    TPellixNavAppSetupHost* host;
    QPointer<QObject> window;
    bool guarded;
};
