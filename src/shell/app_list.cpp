#include "shell/app_list.h"

#include "links/app_comms_server.h"
#include "shell/v4_splitter_panel.h"

void TAppList::Add(TBasicAppForm* Form)
{
    forms.append(Form);
    Form->OnNodePos = [this](TBasicAppForm*, const TAppCmdNodePos& Pos) {
        if (Server)
            Server->NotifyNodePos(Pos);
    };
    Form->OnAux = [this](TBasicAppForm*, const TAppCmdAuxString& Rec) {
        if (Server)
            Server->NotifyAuxString(Rec);
    };
    Form->OnCursorReport = [this](TBasicAppForm*, const TAppCmdCursor& Rec) {
        if (Server)
            Server->NotifyCursor(Rec);
    };
}

void TAppList::SetNodePos(const TAppCmdNodePos& Pos)
{
    for (const QPointer<TBasicAppForm>& f : forms)
        if (f && f->SetNodePos(Pos))
            return;
}

bool TAppList::GetNodePos(TAppCmdNodePos& Pos)
{
    for (const QPointer<TBasicAppForm>& f : forms)
        if (f && f->GetNodePos(Pos))
            return true;
    return false;
}

void TAppList::Clear()
{
    forms.clear();
    Current = 0;
    Zoomed = false;
}

TBasicAppForm* TAppList::GetApp(int Index) const
{
    return ValidIndex(Index) ? forms[Index].data() : nullptr;
}

void TAppList::SaveAll()
{
    for (const QPointer<TBasicAppForm>& f : forms)
        if (f)
            f->SaveSettings();
}

void TAppList::ActivateFirst()
{
    Current = 0;
    if (TBasicAppForm* f = GetApp(0))
        f->Activate();
}

TQXSplitterPane* TAppList::GetPane(int Index) const
{
    const TBasicAppForm* f = GetApp(Index);
    return f ? f->Pane.data() : nullptr;
}

void TAppList::setPaneVisible(int Index, bool Visible)
{
    if (TQXSplitterPane* p = GetPane(Index))
        p->setVisible(Visible);
}

void TAppList::Cycle()
{
    const int n = Count();
    if (n < 2)
        return;
    int next = (Current + 1) % n;
    if (const TBasicAppForm* f = GetApp(next); f && f->AppKey() == QLatin1String("Blank"))
        next = (Current + 2) % n;
    if (Zoomed)
        setPaneVisible(Current, false);
    Current = next;
    if (TBasicAppForm* f = GetApp(Current))
        f->Activate();
    if (Zoomed)
        setPaneVisible(Current, true);
}

void TAppList::ToggleZoom()
{
    if (Count() < 2)
        return;
    if (Zoomed) {
        for (int i = 0; i < Count(); ++i)
            if (TQXSplitterPane* p = GetPane(i); p && p->isHidden())
                p->show();
    } else {
        Current = IndexOfActive();
        for (int i = 0; i < Count(); ++i)
            if (i != Current)
                setPaneVisible(i, false);
    }
    Zoomed = !Zoomed;
    if (OnZoom)
        OnZoom(this, Zoomed);
}

void TAppList::GetAppKeys(QStringList* List) const
{
    if (!List)
        return;
    List->clear();
    for (const QPointer<TBasicAppForm>& f : forms)
        if (f)
            List->append(f->AppKey());
}

int TAppList::IndexOfActive() const
{
    for (int i = 0; i < Count(); ++i)
        if (forms[i] && forms[i]->BarsMerged())
            return i;
    return 0;
}

int TAppList::GetColour(int Index) const
{
    TBasicAppForm* f = GetApp(Index);
    return f ? f->GetColour() : 0;
}

void TAppList::GetColours(int Index, QString& Names) const
{
    Names.clear();
    if (TBasicAppForm* f = GetApp(Index))
        f->GetColours(Names);
}

void TAppList::SetColour(int Index, int Scheme)
{
    if (TBasicAppForm* f = GetApp(Index))
        f->SetColour(Scheme);
}

void TAppList::DesignColour(int Index)
{
    if (TBasicAppForm* f = GetApp(Index))
        f->DesignColour();
}
