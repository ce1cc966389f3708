#include "pellix/nav_sentence/nav_tool_windows_host.h"

#include "pellix/nav_sentence/nav_readout_form.h"
#include "shell/tools/gps_form.h"

namespace Pellix {

TNavToolWindowsHost::TNavToolWindowsHost(QWidget* Owner, const TConsoleParts& Parts)
    : Logic(*this), owner(Owner), parts(Parts)
{
}

// The windows keep pointers into the logic's settings: they go first.
TNavToolWindowsHost::~TNavToolWindowsHost()
{
    for (QPointer<TfrmPopup>& f : forms)
        delete f.data();
}

TfrmNavReadout* TNavToolWindowsHost::Readout(TNavReadout Readout) const
{
    return qobject_cast<TfrmNavReadout*>(Form(ToolOf(Readout)));
}

bool TNavToolWindowsHost::NavToolVisible(TNavTool Tool) const
{
    // Shown, though the main window may not be yet.
    const TfrmPopup* f = Form(Tool);
    return f && !f->isHidden();
}

void TNavToolWindowsHost::OpenNavTool(TNavTool Tool, QPoint* Posn, int* Size)
{
    QPointer<TfrmPopup>& form = forms[size_t(Tool)];
    if (form) {
        form->Release();
        form = nullptr;
    }
    TfrmPopup* f = nullptr;
    switch (Tool) {
    case TNavTool::GPS:
        f = new TfrmGPS(owner, parts);
        break;
    case TNavTool::Course:
        f = new TfrmNavCourse(owner);
        break;
    case TNavTool::Depth:
        f = new TfrmNavDepth(owner);
        break;
    case TNavTool::Speed:
        f = new TfrmNavSpeed(owner);
        break;
    }
    if (auto* r = qobject_cast<TfrmNavReadout*>(f))
        r->SizeRef = Size;
    form = f;
    f->Loaded();
    // A read-out is a window of its own: placed by its frame, as its position is read back.
    if (f->isWindow())
        f->move(Posn ? *Posn : QPoint());
    else
        TfrmPopup::PlaceAt(f, Posn ? *Posn : QPoint());
    f->PosnRef = Posn;
    f->show();
}

void TNavToolWindowsHost::ReleaseNavTool(TNavTool Tool)
{
    QPointer<TfrmPopup>& form = forms[size_t(Tool)];
    if (!form)
        return;
    // No longer the logic's: it may outlive this call until its events are handled.
    form->PosnRef = nullptr;
    if (auto* r = qobject_cast<TfrmNavReadout*>(form.data()))
        r->SizeRef = nullptr;
    form->Release();
    form = nullptr;
}

void TNavToolWindowsHost::ShowNavText(TNavReadout Readout, const QString& Text)
{
    if (TfrmNavReadout* r = this->Readout(Readout))
        r->ShowText(Text);
}

}  // namespace Pellix
