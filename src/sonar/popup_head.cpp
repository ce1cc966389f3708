/*
 * Binds a head popup's controls to its head once the form has loaded, then sets Ready so change
 * handlers may run.
 */
#include "sonar/popup_head.h"

#include "core/con_head.h"
#include "widgets/head_controls.h"

TfrmPopupHead::TfrmPopupHead(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Head(qobject_cast<TConHead*>(Data))
{
    Ready = false;
}

void TfrmPopupHead::Loaded()
{
    TfrmPopup::Loaded();
    if (Head)
        LinkControls();
    Ready = true;
}

void TfrmPopupHead::LinkControls()
{
    for (THeadCheckbox* c : findChildren<THeadCheckbox*>()) {
        // Bit and Boolean checkboxes are handed the head before LinkProp; other head checkboxes
        // are linked without it.
        if (auto* bit = qobject_cast<THeadBitCheckbox*>(c))
            bit->DispProp.SetControl(Head);
        else if (auto* boo = qobject_cast<THeadBooCheckbox*>(c))
            boo->DispProp.SetControl(Head);
        c->LinkProp();
    }
    for (THeadSpinPanel* s : findChildren<THeadSpinPanel*>()) {
        s->DispProp.SetControl(Head);
        s->LinkProp();
    }
}
