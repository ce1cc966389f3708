/*
 * Builds the chart display popup as one spin box column over a TCNChartDisplaySetup, and serves as
 * that setup's view. The data object is cast to the chart world. An owner that implements the host
 * interface is both the host and the watched QObject. Each edit reaches the setup together with
 * the Ready flag, which stays false until Loaded, so values that arrive while the popup is built
 * are not applied.
 */
#include "positioning/window_3d/popups/popup_cn_chart_display.h"

#include "positioning/popups/snail_length_edit.h"
#include "positioning/window_3d/popups/cn_chart_display_host.h"
#include "scene/chart_3d_world/chart_world_model.h"

#include <QSpinBox>
#include <QVBoxLayout>

namespace {

TCN_D3DWorldModel* worldOf(QObject* Data)
{
    auto* world = qobject_cast<TCN_D3DWorldModel*>(Data);
    // Q_ASSERT_X only acts in debug builds; in a release build a data object of another type
    // leaves the world null, and the setup then neither shows nor changes anything.
    Q_ASSERT_X(!Data || world, "TfrmCNPopupChartDisplay", "the data object is not the chart world");
    return world;
}

// The window that opened the popup, when it keeps a trail length of its own.
TCNChartDisplayHost* hostOf(QWidget* Owner)
{
    return dynamic_cast<TCNChartDisplayHost*>(Owner);
}

} // namespace

TfrmCNPopupChartDisplay::TfrmCNPopupChartDisplay(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), setup(*this, worldOf(Data), hostOf(Owner), hostOf(Owner) ? Owner : nullptr)
{
    Ready = false;
    setObjectName(QStringLiteral("TfrmCNPopupChartDisplay"));
    setWindowTitle(QStringLiteral("frmCNPopupChartDisplay"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    seSnailPoints = SnailLengthEdit::Add(this, column, CNChartDisplaySetup::MinSnailLength,
                                         CNChartDisplaySetup::MaxSnailLength,
                                         [this](int Value) { setup.SnailPointsClicked(Value, Ready); });

    // Runs after seSnailPoints exists, because ShowSnailPoints writes into it; Ready is still
    // false here, so a value that echoes back through the lambda is ignored.
    setup.Refresh();
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmCNPopupChartDisplay::~TfrmCNPopupChartDisplay() = default;

void TfrmCNPopupChartDisplay::Loaded()
{
    TfrmPopup::Loaded();
    Ready = true;
}

void TfrmCNPopupChartDisplay::ShowSnailPoints(int Points)
{
    SnailLengthEdit::Show(*seSnailPoints, Points);
}
