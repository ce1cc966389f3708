#pragma once

// What every recording pane view keeps, whatever the pane: the store and keys it hands the
// pane, the messages the pane reports, and its calls by name. A pane's own recording view
// derives from these over the pane's view interface and adds what only that pane shows. Header
// only: the support library links none of the panes' libraries.

#include "links/app_command_records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TRegistryCtrl;

namespace TestSupport {

template <class View>
class TRecordingPaneView : public View
{
public:
    // --- what the pane is given ---------------------------------------------------------------
    TRegistryCtrl* Settings = nullptr;
    QString Key;
    QString HeadKey;
    bool Replaying = false;

    // --- every call by name, and what it reported -------------------------------------------
    QStringList Calls;
    QStringList Messages;
    int count(const QString& Call) const { return int(Calls.count(Call)); }

    TRegistryCtrl* PaneSettings() const override { return Settings; }
    QString PaneKey() const override { return Key; }
    QString PaneHeadKey() const override { return HeadKey; }
    bool PaneReplaying() const override { return Replaying; }
    void PaneMessage(const QString& Text) override { Messages << Text; }
};

// A view of a pane over a head the operator drives: the keys it hands on, the Vusk panel, the
// master's LED and the range's format, each call kept by name.
template <class View>
class TRecordingHeadPaneView : public TRecordingPaneView<View>
{
public:
    std::vector<uint8_t> Keys;
    bool VuskPanelShown = false;
    bool MasterCanSend = false;
    bool MasterPaused = false;
    QString RangeFormat;

    void PaneKeyPressed(uint8_t K) override { Keys.push_back(K); }
    void ShowVuskPanel(bool Show) override
    {
        this->Calls << QStringLiteral("ShowVuskPanel");
        VuskPanelShown = Show;
    }
    void ShowMaster(bool CanSend, bool Paused) override
    {
        this->Calls << QStringLiteral("ShowMaster");
        MasterCanSend = CanSend;
        MasterPaused = Paused;
    }
    void SetRangeFormat(const QString& Format) override
    {
        this->Calls << QStringLiteral("SetRangeFormat");
        RangeFormat = Format;
    }
};

// The same for a pane that also shows the head's aux text and hands it on.
template <class View>
class TRecordingAuxPaneView : public TRecordingHeadPaneView<View>
{
public:
    bool AuxShown = false;
    QString AuxText;
    std::vector<TAppCmdAuxString> Aux;

    void PaneAux(const TAppCmdAuxString& A) override { Aux.push_back(A); }
    void ShowAuxData(bool Show, const QString& Text) override
    {
        this->Calls << QStringLiteral("ShowAuxData");
        AuxShown = Show;
        AuxText = Text;
    }
};

} // namespace TestSupport
