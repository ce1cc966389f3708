/*
 * Builds a pane's on-screen hand controller and its tool-bar spin panels: each key panel carries
 * its index as its code and, on release, passes a left click to the shared callback, while
 * NewVuskPanel puts the read-outs and the keys into one row and hands the keys back to the caller.
 */
#include "shell/vusk_key_panel.h"

#include "shell/data_mod.h"
#include "widgets/head_controls.h"

#include <QHBoxLayout>
#include <QMouseEvent>

TVuskKeyPanel::TVuskKeyPanel(QWidget* parent, int Tag, const QString& Hint, std::function<void(int)> Click)
    : TImgPanel(parent), tag(Tag), click(std::move(Click))
{
    setToolTip(Hint);
    setFixedSize(24, 18);
}

void TVuskKeyPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // Only a left-button release inside the key fires, so pressing and then dragging off the key
    // cancels the click; with no callback the click is dropped.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && click)
        click(tag);
}

QWidget* NewVuskPanel(QWidget* Parent, std::initializer_list<QWidget*> ReadOuts, const TVuskKeyDefs& Defs,
                      const std::function<void(int)>& Click, std::array<QWidget*, VuskKeyCount>& Keys)
{
    auto* panel = new QWidget(Parent);
    panel->setObjectName(QStringLiteral("panVusk"));
    panel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    for (QWidget* w : ReadOuts) {
        // The read-outs are reparented, so from here the panel owns them.
        w->setParent(panel);
        row->addWidget(w);
    }
    for (int k = 0; k < VuskKeyCount; ++k) {
        // The key code is the loop index, so Defs[3] gives the key that sends 3.
        auto* p = new TVuskKeyPanel(panel, k, QLatin1String(Defs[size_t(k)].Hint), Click);
        p->setObjectName(QLatin1String(Defs[size_t(k)].Name));
        row->addWidget(p);
        Keys[size_t(k)] = p;
    }
    panel->adjustSize();
    panel->hide();
    return panel;
}

THeadSpinPanel* NewHeadSpinPanel(QWidget* Parent, const char* Name, const QString& Hint, const char* Param,
                                 const QString& Format, float Scale, float Offset)
{
    auto* p = new THeadSpinPanel(Parent);
    p->setObjectName(QLatin1String(Name));
    p->setToolTip(Hint);
    p->setFixedSize(72, 22);
    p->DispProp.IntParam = QLatin1String(Param);
    p->DispProp.Format = Format;
    p->DispProp.Scale = Scale;
    p->DispProp.Offset = Offset;
    // The spin images are set only when the data module exists; without it the panel has none.
    if (DataMod)
        p->SetImageList(DataMod->SpinImages);
    return p;
}
