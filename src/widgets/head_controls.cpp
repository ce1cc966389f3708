/*
 * Binds tool-bar panels, a sector pie, a colour bar and check boxes to head parameters through
 * display bindings. Each constructor gives its binding a callback that refreshes the control from
 * the parameter. Loaded or LinkProp links the bindings first and then calls Update. User actions
 * (spin steps, clicks, drags) write to the parameter, and the control changes only when the
 * binding's callback fires. Controls that use two bindings act only while both are linked.
 */
#include "widgets/head_controls.h"

#include "core/int_format.h"

#include <QMouseEvent>

// --- THeadSpinPanel --------------------------------------------------------------------------

THeadSpinPanel::THeadSpinPanel(QWidget* parent)
    : TSpinImgPanel(parent), DispProp([this](const QString& Text) {
          // Each notification sets the caption to the text the binding passes, then tells
          // OnChanged.
          SetCaption(Text);
          if (OnChanged)
              OnChanged(this);
      })
{
}

void THeadSpinPanel::LinkProp()
{
    DispProp.Link();
    DispProp.Update();
}

void THeadSpinPanel::Spin(int Button)
{
    // Button 1 adds the Increment and any other button subtracts it; unbound, nothing is written
    // but the base class still handles the button.
    if (TIntProp* p = DispProp.Prop())
        p->SetValue(p->GetValue() + (Button == 1 ? Increment() : -Increment()));
    TSpinImgPanel::Spin(Button);
}

// --- THeadBooImgPanel ------------------------------------------------------------------------

THeadBooImgPanel::THeadBooImgPanel(QWidget* parent)
    : TImgPanel(parent), DispProp([this](bool) {
          // The caption uses the parameter's own text rather than the Boolean that the
          // notification passes; a Format that FormatText cannot apply shows as Conv Err.
          const QString text = DispProp.Prop()->GetText();
          SetCaption(DispProp.Format.isEmpty() ? text
                                               : FormatText(DispProp.Format, text).value_or(QStringLiteral("Conv Err")));
          if (OnChanged)
              OnChanged(this);
      })
{
}

void THeadBooImgPanel::Loaded()
{
    DispProp.Link();
    DispProp.Update();
}

void THeadBooImgPanel::mouseReleaseEvent(QMouseEvent* e)
{
    TImgPanel::mouseReleaseEvent(e);
    // Only a left-button release inside the panel counts, so a press dragged off the panel does
    // nothing; OnClick runs before the toggle, even when unbound.
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    if (OnClick)
        OnClick(this);
    if (TBooProp* p = DispProp.Prop())
        p->SetValue(!p->GetValue());
}

// --- THeadPanelWidDir ------------------------------------------------------------------------

THeadPanelWidDir::THeadPanelWidDir(QWidget* parent)
    : TPanelWidDir(parent), WidProp([this](const QString&) { followHead(); }),
      DirProp([this](const QString&) { followHead(); })
{
}

void THeadPanelWidDir::Loaded()
{
    // Both bindings are linked before either Update, so the first notification already finds the
    // pair linked in followHead.
    WidProp.Link();
    DirProp.Link();
    WidProp.Update();
    DirProp.Update();
}

void THeadPanelWidDir::followHead()
{
    // The raw values, not the display values; an unchanged pair is no change.
    if (WidProp.IsLinked() && DirProp.IsLinked())
        SetWidthDir(WidProp.Prop()->GetValue(), DirProp.Prop()->GetValue());
}

// --- THeadColBar -----------------------------------------------------------------------------

THeadColBar::THeadColBar(QWidget* parent)
    : TColBar(parent), AdSpanProp([this](const QString&) { followHead(); }),
      AdLowProp([this](const QString&) { followHead(); })
{
    SetBaseSpan(20, 50);
}

void THeadColBar::Loaded()
{
    TColBar::Loaded();
    AdLowProp.Link();
    AdSpanProp.Link();
    AdLowProp.Update();
    AdSpanProp.Update();
}

void THeadColBar::Scroll(int NewBase, int NewSpan)
{
    // Unbound or half bound, the drag still scrolls the bar but writes nothing to the head.
    if (AdLowProp.IsLinked() && AdSpanProp.IsLinked()) {
        AdLowProp.Prop()->SetValue(NewBase);
        AdSpanProp.Prop()->SetValue(NewSpan);
    }
    TColBar::Scroll(NewBase, NewSpan);
}

void THeadColBar::followHead()
{
    if (AdLowProp.IsLinked() && AdSpanProp.IsLinked())
        SetBaseSpan(AdLowProp.Prop()->GetValue(), AdSpanProp.Prop()->GetValue());
}

// --- check boxes -----------------------------------------------------------------------------

THeadCheckbox::THeadCheckbox(QWidget* parent) : QCheckBox(parent) {}

Qt::CheckState THeadCheckbox::State() const
{
    // The result is only ever Checked or Unchecked.
    return bound() && boundState() ? Qt::Checked : Qt::Unchecked;
}

void THeadCheckbox::SetState(Qt::CheckState State)
{
    // Anything but Checked, partially checked included, writes false; unbound, nothing is written.
    if (bound())
        write(State == Qt::Checked);
}

void THeadCheckbox::nextCheckState()
{
    // The box changes only by the notification of the write.
    if (bound())
        write(!boundState());
}

void THeadCheckbox::showBound(bool On)
{
    setCheckState(On ? Qt::Checked : Qt::Unchecked);
    if (OnChanged)
        OnChanged(this);
}

THeadBitCheckbox::THeadBitCheckbox(QWidget* parent)
    : THeadCheckbox(parent), DispProp([this](uint8_t, bool On) { showBound(On); })
{
}

void THeadBitCheckbox::LinkProp()
{
    DispProp.Link();
    // The box takes the bound state as soon as it is linked, which is unchecked when the name did
    // not bind.
    setCheckState(State());
    DispProp.Update();
}

bool THeadBitCheckbox::boundState() const
{
    // The base calls this only after bound() holds, so Prop() is linked here.
    return DispProp.Prop()->GetBit(DispProp.BitNumber());
}

void THeadBitCheckbox::write(bool On)
{
    DispProp.Prop()->SetBit(DispProp.BitNumber(), On);
}

THeadBooCheckbox::THeadBooCheckbox(QWidget* parent)
    : THeadCheckbox(parent), DispProp([this](bool On) { showBound(On); })
{
}

void THeadBooCheckbox::LinkProp()
{
    DispProp.Link();
    setCheckState(State());
    DispProp.Update();
}

bool THeadBooCheckbox::boundState() const
{
    return DispProp.Prop()->GetValue();
}

void THeadBooCheckbox::write(bool On)
{
    DispProp.Prop()->SetValue(On);
}
