#include "shell/pane_form_kit.h"

#include "core/registry_ctrl.h"
#include "core/timer_list.h"
#include "shell/basic_app_form.h"
#include "shell/data_mod.h"
#include "widgets/aled.h"
#include "widgets/basic_colours.h"
#include "widgets/head_controls.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace PaneForm {

QVBoxLayout* NewBarColumn(QWidget* Form, QToolBar* Bar)
{
    auto* column = new QVBoxLayout(Form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Bar);
    return column;
}

QToolButton* AddSetupButton(QToolBar* Bar, const char* Name, std::function<void()> Click)
{
    auto* b = new QToolButton(Bar);
    b->setObjectName(QLatin1String(Name));
    b->setText(QStringLiteral("Setup"));
    QObject::connect(b, &QToolButton::clicked, b, [Click = std::move(Click)] { Click(); });
    Bar->addWidget(b)->setText(QStringLiteral("Setup"));
    return b;
}

TALed* AddMasterLed(QToolBar* Bar, TTimerList* Timers, std::function<void()> Click)
{
    auto* led = new TALed(Bar);
    led->setObjectName(QStringLiteral("ledMaster"));
    led->SetTimerList(Timers);
    led->OnClick = [Click = std::move(Click)](QObject*) { Click(); };
    Bar->addWidget(led)->setText(QStringLiteral("Head LED"));
    return led;
}

THeadBooImgPanel* AddFrequencyPanel(QToolBar* Bar)
{
    auto* p = new THeadBooImgPanel(Bar);
    p->setObjectName(QStringLiteral("bpFrequency"));
    p->setToolTip(QStringLiteral("Frequency Toggle"));
    p->setFixedSize(72, 22);
    p->DispProp.BooParam = QStringLiteral("Frequency");
    p->DispProp.Format = QStringLiteral("%s");
    if (DataMod)
        p->SetImageList(DataMod->BoolImages);
    Bar->addWidget(p)->setText(QStringLiteral("Frequency"));
    return p;
}

TImgPanel* AddAuxPanel(QToolBar* Bar, QAction*& Item)
{
    auto* p = new TImgPanel(Bar);
    p->setObjectName(QStringLiteral("ipAuxData"));
    p->setFixedSize(80, 22);
    Item = Bar->addWidget(p);
    Item->setText(QStringLiteral("Aux Data"));
    Item->setVisible(false);
    return p;
}

void ShowMaster(TALed* Led, bool CanSend, bool Paused)
{
    TBasicAppForm::SetMasterLed(Led, CanSend);
    Led->SetBlinking(Paused);
}

void SetRangeFormat(THeadSpinPanel* Range, const QString& Format)
{
    Range->DispProp.Format = Format;
    Range->LinkProp();
}

void ShowAuxData(TImgPanel* Panel, QAction* Item, bool Show, const QString& Text)
{
    Panel->SetCaption(Text);
    Item->setVisible(Show);
}

TColourMenus AddColourMenus(QMenu* Menu, TBasicColours& Colours, std::function<void(int Index)> Select)
{
    TColourMenus m;
    m.Colours = Menu->addMenu(QStringLiteral("Colours"));
    QMenu* colours = m.Colours;
    QObject::connect(colours, &QMenu::aboutToShow, colours, [colours, &Colours, Select = std::move(Select)] {
        Colours.FillSchemeMenu(colours, Select);
        Colours.UpdateSchemeMenu(colours);
    });
    m.Setup = Menu->addAction(QStringLiteral("Colour Setup"));
    QObject::connect(m.Setup, &QAction::triggered, m.Setup, [&Colours] { Colours.ShowSetup(); });
    return m;
}

void AddPopupItems(QMenu* Menu, std::span<const char* const> Captions, std::span<QAction*> Items,
                   const std::function<void(int Index)>& Click)
{
    for (size_t i = 0; i < Captions.size() && i < Items.size(); ++i) {
        QAction* a = Menu->addAction(QLatin1String(Captions[i]));
        a->setCheckable(true);
        QObject::connect(a, &QAction::triggered, a, [Click, i] { Click(int(i)); });
        Items[i] = a;
    }
}

void AttachStoredScheme(TBasicColours& Colours, TRegistryCtrl* Reg, bool HasRegistry, const QString& Key)
{
    if (Reg)
        Colours.AttachRegistry(Reg, HasRegistry ? Reg->ReadInteger(Key, QStringLiteral("ColourScheme"), 0) : 0);
}

void ShowVuskPanel(QWidget* Panel, const QWidget* Picture, bool Show)
{
    if (Show) {
        Panel->move(Picture->x(), Picture->y());
        Panel->raise();
    }
    Panel->setVisible(Show);
}

bool CursorOn(const QWidget* W, const QPoint& At)
{
    return W->isVisible() && W->rect().contains(W->mapFromGlobal(At));
}

bool CursorOnAny(std::initializer_list<const QWidget*> Ws)
{
    const QPoint at = QCursor::pos();
    for (const QWidget* w : Ws)
        if (CursorOn(w, at))
            return true;
    return false;
}

bool HintSuppressed(const QWidget* Form, QObject* Watched, const QEvent* E, bool ShowHints)
{
    return E->type() == QEvent::ToolTip && !ShowHints && Watched->isWidgetType()
           && (Watched == Form || Form->isAncestorOf(static_cast<QWidget*>(Watched)));
}

TTimerClient* NewTicker(QObject* Owner, TTimerList* Timers, std::function<void()> Tick)
{
    auto* t = new TTimerClient(Owner, [Tick = std::move(Tick)](QObject*) { Tick(); });
    t->SetTimerList(Timers);
    t->SetEnabled(Timers != nullptr);
    return t;
}

} // namespace PaneForm
