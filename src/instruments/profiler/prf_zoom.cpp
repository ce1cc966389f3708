// TPrfZoom: the magnifier draws its plot's stores; it keeps only its own scale and origin.

#include "instruments/profiler/prf_plot.h"

TPrfZoom::TPrfZoom(TPrfPlot* Owner) : TBasicPrfPlot(nullptr), owner(Owner)
{
    // Its own shape when it has no layout yet.
    SetClientSize(10, 10);
}

TPrfZoom::~TPrfZoom() = default;

void TPrfZoom::Loaded()
{
    Colours = owner->Colours;
    TBasicPrfPlot::Loaded();
}

void TPrfZoom::ColoursChanged(QObject* Sender)
{
    (void)Sender;
    palette = owner->Palette();
    Bitmap().UpdateColorTable(palette);
    InvalidateAll();
}

const TPrfHeadStore& TPrfZoom::HeadStore(int Head) const
{
    return owner->HeadStore(Head);
}

std::array<QPoint, PrfStoreSize>* TPrfZoom::PointStore(int Head)
{
    (void)Head;
    return nullptr;   // always drawn whole: nothing to erase point by point
}

void TPrfZoom::CalcScale()
{
    dpToLp = owner->DpToLp() / std::max(owner->ZoomFactor(), 1);
    calcVisibleArea();
}

void TPrfZoom::Redraw()
{
    if (!IsLoaded() || !visible)
        return;
    headSize = owner->HeadSize();
    tickSize = owner->TickSize();
    nGrid = owner->NGrid();
    dotSize = owner->DotSize();
    units = owner->Units();
    pipe = owner->PipeInfo();
    roll = owner->RollInfo();
    rangeGridOn = rangeLabelsOn = false;
    TBasicPrfPlot::Redraw();
}

void TPrfZoom::SetVisible(bool Value)
{
    visible = Value;
}

void TPrfZoom::SetBounds(const QRect& R)
{
    bounds = R;
}

void TPrfZoom::MouseDown(Qt::MouseButton Button, QPoint P)
{
    if (Button == Qt::LeftButton)
        owner->ZoomDrag = true;
    owner->MouseDown(Button, P + bounds.topLeft());
}

void TPrfZoom::MouseMove(QPoint P)
{
    owner->MouseMove(P + bounds.topLeft());
}

void TPrfZoom::MouseUp(Qt::MouseButton Button, QPoint P)
{
    owner->MouseUp(Button, P + bounds.topLeft());
}
