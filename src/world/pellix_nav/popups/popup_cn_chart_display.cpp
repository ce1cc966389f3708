/*
 * Builds the chart display popup: a labelled spin box for the snail trail length, wired to a setup
 * object. The setup holds the chart world taken from the data object and, when the opener is a
 * chart display host, that host. Spin box changes count only after Loaded sets Ready. Values shown
 * back are written with the spin box's signals blocked, so they never return as clicks.
 */
#include "world/pellix_nav/popups/popup_cn_chart_display.h"

#include "world/chart_world/chart_world_model.h"
#include "world/pellix_nav/popups/cn_chart_display_host.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

TCN_D3DWorldModel* worldOf(QObject* Data)
{
    auto* world = qobject_cast<TCN_D3DWorldModel*>(Data);
    Q_ASSERT_X(!Data || world, "TfrmCNPopupChartDisplay", "the data object is not the chart world");
    return world;
}

// The window that opened the popup, when it keeps a trail length of its own.
TCNChartDisplayHost* hostOf(QWidget* Owner)
{
    return dynamic_cast<TCNChartDisplayHost*>(Owner);
}

} // namespace

// When the owner is not a host, both the host interface and the owner widget are passed as null.
TfrmCNPopupChartDisplay::TfrmCNPopupChartDisplay(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), setup(*this, worldOf(Data), hostOf(Owner), hostOf(Owner) ? Owner : nullptr)
{
    // Until Loaded sets Ready, value changes reach the setup but are ignored there.
    Ready = false;
    setObjectName(QStringLiteral("TfrmCNPopupChartDisplay"));
    setWindowTitle(QStringLiteral("frmCNPopupChartDisplay"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    Label1 = new QLabel(QStringLiteral("Chart Snail Length"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    seSnailPoints = new QSpinBox(this);
    seSnailPoints->setObjectName(QStringLiteral("seSnailPoints"));
    seSnailPoints->setRange(CNChartDisplaySetup::MinSnailLength, CNChartDisplaySetup::MaxSnailLength);
    seSnailPoints->setToolTip(QStringLiteral("Number of Rings"));
    // A typed length counts once it is entered, not digit by digit: each change rebuilds the trails.
    seSnailPoints->setKeyboardTracking(false);
    Label1->setBuddy(seSnailPoints);
    connect(seSnailPoints, &QSpinBox::valueChanged, this, [this](int Value) { setup.SnailPointsClicked(Value, Ready); });
    column->addWidget(seSnailPoints);

    setup.Refresh();
    adjustSize();
    // The client size leaves out the caption strip that the top margin made room for.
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
    const QSignalBlocker b(seSnailPoints);
    seSnailPoints->setValue(Points);
}
