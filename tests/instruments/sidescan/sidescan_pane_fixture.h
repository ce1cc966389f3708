#pragma once

// A Sidescan pane's view that keeps what the pane showed and reported, so the pane's logic runs
// without its form; and a rig that runs a pane on an exchange with its settings in a hive of its
// own: the sidescan head on node 30, a stand-in for the links on list 255, a 40 x 20 waterfall.

#include "instruments/sidescan/side_plot.h"
#include "instruments/sidescan/sidescan_form.h"
#include "instruments/sidescan/sidescan_pane.h"
#include "side_line_fixture.h"
#include "support/head_fixture.h"
#include "support/pane_console_fixture.h"
#include "support/recording_pane_view.h"
#include "widgets/son_cols.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace SidescanPaneFixture {

class TRecordingSidescanView : public TestSupport::TRecordingAuxPaneView<TSidescanPaneView>
{
public:
    // --- what it showed -------------------------------------------------------------------------
    bool HeadControlsOn = false;
    int BarWidth = 8;

    void EnableHeadControls(bool Value) override { HeadControlsOn = Value; }
    int ColBarWidth() const override { return BarWidth; }
    void SetColBarWidth(int Width) override { BarWidth = Width; }
};

inline const QString SidescanAppKey = QStringLiteral("Apps\\Sidescan\\Sidescan");
inline const QString SidescanHeadKey = QStringLiteral("Heads\\Sidescan");
constexpr TNodes SidescanHeadNode = 30;
constexpr int SidescanPlotWidth = 40, SidescanPlotHeight = 20;

// An aux text from the head.
inline TConMsg sidescanAux(const QByteArray& Text)
{
    return TestSupport::auxText(SidescanHeadNode, Text);
}

// A pane on its own exchange; change the settings before start().
struct SidescanRig : PaneConsoleFixture::LinkedPaneConsole
{
    TSidePlot plot;
    TSonCols colours;
    TRecordingSidescanView view;
    std::unique_ptr<TSidescanPane> pane;
    std::unique_ptr<TbaSidescanForm> form;   // or a form, holding a pane and plot of its own
    int scrolls = 0;

    SidescanRig() : LinkedPaneConsole(QDateTime(QDate(2026, 12, 14), QTime(12, 0, 0)))
    {
        headKey(SidescanHeadKey, QStringLiteral("Sidescan"), SidescanHeadNode, QStringLiteral("100,200,500"));
        reg.WriteString(SidescanAppKey, QStringLiteral("Head"), QStringLiteral("Sidescan"));
        give(view, SidescanAppKey, SidescanHeadKey);
        plot.SetGlobals(&globals);
        plot.SetClientSize(SidescanPlotWidth, SidescanPlotHeight);
    }
    ~SidescanRig()
    {
        form.reset();
        pane.reset();
    }

    TSidescanPane& start()
    {
        pane = std::make_unique<TSidescanPane>(plot, colours, view, parts());
        pane->Start();
        // The pane's own scroll handler first, then the count.
        const TSideNotifyEvent mine = plot.OnScroll;
        plot.OnScroll = [this, mine](TSidePlot* p) {
            ++scrolls;
            if (mine)
                mine(p);
        };
        return *pane;
    }
    // The pane's form, offscreen at a fixed size.
    TbaSidescanForm& openForm(bool Replaying = false)
    {
        form = showForm<TbaSidescanForm>(SidescanAppKey, QStringLiteral("Sidescan"), 400, 300, Replaying);
        return *form;
    }
};

} // namespace SidescanPaneFixture
