#pragma once

// A console of its own for one instrument pane: the settings in a hive of their own under the
// console's path (or another program's root), an exchange, a tick list that ticks only when a test calls Tick, a clock at
// 5000 ms and a fixed local time, the environment node, and the parts a pane is made with; with
// a stand-in for the links on list 255 when asked for, keeping what the heads are sent and
// handing on what they say.

#include "core/con_exchange.h"
#include "core/registry_ctrl.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "platform/reg_tree.h"
#include "sensors/con_globals.h"
#include "shell/app_form_classes.h"
#include "shell/console_parts.h"
#include "support/recording_node.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace PaneConsoleFixture {

inline const QString PaneConsoleVelkorPath = QStringLiteral("\\SOFTWARE\\Brantel\\Velkor");

struct PaneConsole
{
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TBasicConExchange ex;
    TTimerList timers;
    QDateTime local;
    TTimeNow clock{nullptr, [] { return 5000u; }, [this] { return local; }};
    TConGlobals globals;

    // Root: the settings root of the program the pane belongs to.
    explicit PaneConsole(const QDateTime& Local = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)),
                         const QString& Root = PaneConsoleVelkorPath)
        : local(Local)
    {
        reg.SetRegPath(Root);
        timers.SetInterval(24 * 3600 * 1000);   // ticks only when a test calls Tick
    }
    PaneConsole(const PaneConsole&) = delete;
    PaneConsole& operator=(const PaneConsole&) = delete;

    TConsoleParts parts()
    {
        TConsoleParts p;
        p.Connection = &ex;
        p.Clock = &clock;
        p.Timers = &timers;
        p.RegCtrl = &reg;
        p.Globals = &globals;
        return p;
    }

    // A head's settings key: its name, node and priority 100, with its ranges and steps when
    // given.
    void headKey(const QString& Key, const QString& Name, TNodes Node, const QString& RangesDM = {},
                 const QString& Steps = {})
    {
        reg.WriteString(Key, QStringLiteral("Name"), Name);
        reg.WriteInteger(Key, QStringLiteral("Node"), Node);
        reg.WriteInteger(Key, QStringLiteral("Priority"), 100);
        if (!RangesDM.isEmpty())
            reg.WriteString(Key, QStringLiteral("RangesDM"), RangesDM);
        if (!Steps.isEmpty())
            reg.WriteString(Key, QStringLiteral("Steps"), Steps);
    }

    // A pane's form on this console as the shell makes one (its settings under RegPath, its
    // application AppKey), offscreen at a fixed size.
    template <class Form>
    std::unique_ptr<Form> showForm(const QString& RegPath, const QString& AppKey, int Width, int Height,
                                   bool Replaying = false)
    {
        auto form = std::make_unique<Form>(TAppFormArgs{nullptr, &reg, RegPath, AppKey, Replaying}, parts());
        form->resize(Width, Height);
        form->show();
        return form;
    }

    // A recording view handed the store, the application key and the head's key.
    template <class View>
    void give(View& V, const QString& AppKey, const QString& HeadKey)
    {
        V.Settings = &reg;
        V.Key = AppKey;
        V.HeadKey = HeadKey;
    }
};

// The same with the links' stand-in.
struct LinkedPaneConsole : PaneConsole
{
    TestSupport::TRecordingNode link{"link", NodeConsole, 128};   // the links' place

    explicit LinkedPaneConsole(const QDateTime& Local = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0)),
                               const QString& Root = PaneConsoleVelkorPath)
        : PaneConsole(Local, Root)
    {
        link.SetConnection(&ex);
        link.SetActive(true);
    }

    // A message from a head, as a link hands it to the head's list.
    void deliver(const TConMsg& m) { ex.Send(&link, m.view().Tx(), false, m); }
};

} // namespace PaneConsoleFixture
