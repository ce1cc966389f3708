#include "shell/pane_form.h"

#include "shell/data_mod.h"
#include "widgets/basic_colours.h"

#include <QMenu>

TConsoleParts ConsolePaneParts()
{
    return DataMod ? DataMod->Parts() : TConsoleParts();
}

TConsoleParts PartsWithFormStore(TConsoleParts Parts, const TAppFormArgs& Args)
{
    if (!Parts.RegCtrl)
        Parts.RegCtrl = Args.RegCtrl;
    return Parts;
}

TPaneFormBase::TPaneFormBase(const TAppFormArgs& Args)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying)
{
    RegCtrl = Args.RegCtrl;
}

void TPaneFormBase::SetColour(int Scheme)
{
    if (schemeColours)
        schemeColours->SelectScheme(Scheme);
    else
        TBasicAppForm::SetColour(Scheme);
}

void TPaneFormBase::GetColours(QString& Names)
{
    if (schemeColours)
        Names = schemeColours->SchemeNames().join(QLatin1Char(','));
    else
        TBasicAppForm::GetColours(Names);
}

int TPaneFormBase::GetColour()
{
    return schemeColours ? schemeColours->CurrentIndex() : TBasicAppForm::GetColour();
}

void TPaneFormBase::AttachColours(TBasicColours& Colours, QMenu* Menu, const std::function<void(int Index)>& Select)
{
    schemeColours = &Colours;
    PaneForm::AttachStoredScheme(Colours, RegCtrl, HasRegistry(), RegPath());
    Colours.FillSchemeMenu(Menu, Select);
}
