#include "shell/pane_logic_kit.h"

#include "core/con_node.h"
#include "core/con_vusk.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "shell/console_parts.h"
#include "shell/head_pane_view.h"
#include "widgets/basic_colours.h"

#include <QPoint>
#include <QString>

#include <utility>

void AttachToPane(TConNode& Node, const TAppPaneView& View, const TConsoleParts& Parts)
{
    Node.RegCtrl = View.PaneSettings();
    Node.TimeNow = Parts.Clock;
    Node.TimerList = Parts.Timers;
    Node.SetConnection(Parts.Connection);
}

void AttachVusk(TConVusk& Vusk, const TConsoleParts& Parts, std::function<void(uint8_t Knob, int Change)> Knob,
                std::function<void(uint8_t Key)> Key)
{
    Vusk.setObjectName(QStringLiteral("VuskClient"));
    Vusk.SetConnection(Parts.Connection);
    Vusk.OnVuskKnob = [Knob = std::move(Knob)](TConVusk*, TPotCodes K, int Change) { Knob(uint8_t(K), Change); };
    Vusk.OnVuskKey = [Key = std::move(Key)](TConVusk*, TButCodes K) { Key(uint8_t(K)); };
}

void KeepColourScheme(TBasicColours& Colours, QObject* Owner, const TAppPaneView& View)
{
    Colours.AddListener(Owner, [&Colours, &View](QObject*) {
        TRegistryCtrl* reg = View.PaneSettings();
        const QString key = View.PaneKey();
        if (reg && !key.isEmpty())
            reg->WriteInteger(key, QStringLiteral("ColourScheme"), Colours.CurrentIndex());
    });
}

TPaneSaveStore PaneSaveStore(const TAppPaneView& View)
{
    TPaneSaveStore s{View.PaneSettings(), View.PaneKey()};
    if (s.Key.isEmpty() || View.PaneReplaying())
        s.Reg = nullptr;
    return s;
}

void WriteAppSetupForm(TRegistryCtrl& Reg, const QString& Key, bool Visible, bool Enable, const QPoint& Posn,
                       bool WithEnable)
{
    Reg.WriteBool(Key, QStringLiteral("AppSetupFormVisible"), Visible);
    if (WithEnable)
        Reg.WriteBool(Key, QStringLiteral("AppSetupFormEnable"), Enable);
    Reg.WritePoint(Key, QStringLiteral("AppSetupFormPosn"), Posn);
}
