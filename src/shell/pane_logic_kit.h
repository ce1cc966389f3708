#pragma once

// Pieces every application's pane logic sets up the same way: its nodes on the console's parts,
// the hand controller, the colour scheme kept under the pane's key, and the settings save with
// the App Setup popup's keys. No widget header: the forms' half is pane_form_kit.h.

#include "core/registry_ctrl.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

class QObject;
class TAppPaneView;
class TBasicColours;
class TConNode;
class TConVusk;
struct TConsoleParts;

// Node runs on the pane's parts: View's store, the console's clock, ticks and exchange.
void AttachToPane(TConNode& Node, const TAppPaneView& View, const TConsoleParts& Parts);

// The hand controller ("VuskClient") on the console's exchange: a turned knob goes to Knob, a
// pressed key to Key. Its own destructor switches it off and takes it off the exchange.
void AttachVusk(TConVusk& Vusk, const TConsoleParts& Parts, std::function<void(uint8_t Knob, int Change)> Knob,
                std::function<void(uint8_t Key)> Key);

// Each scheme the operator picks in Colours is kept as "ColourScheme" under View's key (nothing
// without a store or key), for as long as Owner lives.
void KeepColourScheme(TBasicColours& Colours, QObject* Owner, const TAppPaneView& View);

// Where a pane saves its settings: its store and key; no store without a store or key, or while
// it replays a log, so that a replay leaves the operator's settings as they were.
struct TPaneSaveStore
{
    TRegistryCtrl* Reg = nullptr;
    QString Key;
};
TPaneSaveStore PaneSaveStore(const TAppPaneView& View);

// The App Setup popup under Key: open, offered, and where it opens. Without WithEnable the
// stored "AppSetupFormEnable" stays as it is (service mode offers the popup whatever it says).
void WriteAppSetupForm(TRegistryCtrl& Reg, const QString& Key, bool Visible, bool Enable, const QPoint& Posn,
                       bool WithEnable);

// The flags the App Setup popup edits, of a pane with one (the members
// TAppSetupPaneForm::HookAppSetup hooks, ShowHints and AppSetupFormEnable): the hints, then the
// popup open as the form says where it hooked the pane, else as the pane last kept it (a pane
// that keeps AppSetupFormVisible keeps what is written), offered, and where it opens.
template <class Pane>
void SaveAppSetupForm(Pane& P, TRegistryCtrl& Reg, const QString& Key, bool WithEnable)
{
    Reg.WriteBool(Key, QStringLiteral("ShowHints"), P.ShowHints);
    bool open = P.AppSetupVisible && P.AppSetupVisible();
    if constexpr (requires { P.AppSetupFormVisible = open; }) {
        if (!P.AppSetupVisible)
            open = P.AppSetupFormVisible;
        P.AppSetupFormVisible = open;
    }
    WriteAppSetupForm(Reg, Key, open, P.AppSetupFormEnable, P.AppSetupFormPosn, WithEnable);
}
