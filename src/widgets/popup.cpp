/*
 * Implements the settings popups and the slots that hold them. A popup notes its designed size in
 * Loaded and keeps its owner's point current through snapAndStore after every move. It rolls in
 * timer steps, and Release ends it. A TPopupSlot opens its form through Open and tracks it with a
 * QPointer that clears on deletion. It stores the position, enable flag and open state under the
 * names SetName builds.
 */
#include "widgets/popup.h"

#include "core/registry_ctrl.h"
#include "widgets/float_spin_edit.h"
#include "widgets/form_placement.h"

#include <QCloseEvent>
#include <QMainWindow>

namespace {

constexpr int SnapDistance = 20;
constexpr int RollStep = 80;
constexpr int RolledWidth = 100;
constexpr int RollNarrowFrom = 180;
constexpr int RollStepMs = 15;
constexpr int DockedWidth = 204;

} // namespace

TfrmPopup::TfrmPopup(QWidget* Owner, QObject*) : TfrmChildForm(Owner)
{
    Ready = true;
    AllowRollUp = true;
    rolledUp = false;
    rollTimer.setInterval(RollStepMs);
    connect(&rollTimer, &QTimer::timeout, this, &TfrmPopup::rollStep);
}

void TfrmPopup::Loaded()
{
    // Read after the descendant has built its controls, so unrolling returns to the full designed
    // size and not to the empty base form.
    designed = ClientSize();
    ResetSpinEdits();
}

void TfrmPopup::Release()
{
    hide();
    if (DockPanel)
        DockPanel->close();
    else
        deleteLater();
}

void TfrmPopup::ResetSpinEdits()
{
    for (QObject* o : children())
        if (auto* spin = qobject_cast<TFloatSpinEdit*>(o))
            spin->ResetValue();
}

void TfrmPopup::PlaceAt(QWidget* Form, const QPoint& Posn)
{
    Form->setGeometry(Posn.x(), Posn.y(), Form->width(), Form->height());
}

void TfrmPopup::setVisible(bool visible)
{
    // Only a change from hidden to shown goes through KeepInsideParent, so repeated show calls
    // leave a placed popup where it is.
    if (visible && !isVisible())
        KeepInsideParent(this);
    TfrmChildForm::setVisible(visible);
}

void TfrmPopup::CaptionDoubleClicked()
{
    SetRolledUp(!rolledUp);
}

void TfrmPopup::SetRolledUp(bool Value)
{
    // A repeated request, or a popup that may not roll, changes nothing; otherwise the timer runs
    // rollStep every 15 ms until the target size is reached.
    if (!AllowRollUp || Value == rolledUp)
        return;
    rolledUp = Value;
    // rollStep reads rolledUp at each tick, so reversing during a roll turns the animation around
    // from the current size.
    rollTimer.start();
}

// One step of the roll animation: 80 pixels a step.
void TfrmPopup::rollStep()
{
    // Rolling up a 300 x 250 client gives 220 x 170, 140 x 90, 100 x 10, then 100 x 0, and the
    // timer stops. The width falls by 80 only from 180 up; below that it goes straight to 100.
    QSize c = ClientSize();
    if (rolledUp) {
        if (c.height() <= 0 && c.width() <= RolledWidth) {
            rollTimer.stop();
            return;
        }
        c.setHeight(std::max(c.height() - RollStep, 0));
        c.setWidth(c.width() >= RollNarrowFrom ? c.width() - RollStep : RolledWidth);
        SetClientSize(c);
        if (c.height() <= 0 && c.width() <= RolledWidth)
            rollTimer.stop();
    } else {
        // Unrolling grows each side by up to 80 a tick, capped at the designed size. Once full,
        // the popup is snapped again, since the larger size may now cross the parent's edge.
        if (c.height() >= designed.height() && c.width() >= designed.width()) {
            rollTimer.stop();
            snapAndStore();
            return;
        }
        c.setHeight(std::min(c.height() + RollStep, designed.height()));
        c.setWidth(std::min(c.width() + RollStep, designed.width()));
        SetClientSize(c);
        if (c.height() >= designed.height() && c.width() >= designed.width()) {
            rollTimer.stop();
            snapAndStore();
        }
    }
}

void TfrmPopup::moveEvent(QMoveEvent* e)
{
    TfrmChildForm::moveEvent(e);
    snapAndStore();
}

void TfrmPopup::snapAndStore()
{
    // setGeometry below moves the popup, which can reach moveEvent and this method again; the flag
    // stops that second pass.
    if (moving)
        return;
    moving = true;
    QWidget* p = parentWidget();
    if (isVisible() && p && !DockPanel) {
        QRect r = geometry();
        bool snapped = false;
        // With a parent 800 wide and a popup 200 wide, a left edge at 12 snaps to 0. At x 590 the
        // right edge, 790, passes 780, so the popup moves to 600.
        if (r.left() < SnapDistance) {
            r.moveLeft(0);
            snapped = true;
        }
        if (r.top() < SnapDistance) {
            r.moveTop(0);
            snapped = true;
        }
        if (r.x() + r.width() > p->width() - SnapDistance) {
            r.moveLeft(p->width() - r.width());
            snapped = true;
        }
        if (r.y() + r.height() > p->height() - SnapDistance) {
            r.moveTop(p->height() - r.height());
            snapped = true;
        }
        if (snapped && r != geometry())
            setGeometry(r);
    }
    if (PosnRef)
        *PosnRef = pos();
    moving = false;
}

void TfrmPopup::closeEvent(QCloseEvent* e)
{
    TfrmChildForm::closeEvent(e);
    // A close that the base or a descendant refused leaves the popup alive.
    if (e->isAccepted())
        Release();
}

QDockWidget* TfrmPopup::makeDockPanel(QMainWindow* Owner)
{
    auto* panel = new QDockWidget(Owner);
    // Closing the panel then deletes it, and with it the popup set as its widget.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable |
                       QDockWidget::DockWidgetMovable);
    panel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    return panel;
}

void TfrmPopup::dock(TfrmPopup* f, QDockWidget* panel, QMainWindow* Owner, QPoint* Posn, bool Show)
{
    f->SetCaptionShown(false);
    f->setAutoFillBackground(false);
    panel->setWidget(f);
    panel->setWindowTitle(f->windowTitle());
    QDockWidget* first = nullptr;
    // Only direct, non-floating panels in the right area count, and the first one found gets the
    // new panel split below it.
    for (QDockWidget* d : Owner->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (d != panel && Owner->dockWidgetArea(d) == Qt::RightDockWidgetArea && !d->isFloating()) {
            first = d;
            break;
        }
    }
    if (first)
        Owner->splitDockWidget(first, panel, Qt::Vertical);
    else
        Owner->addDockWidget(Qt::RightDockWidgetArea, panel);
    Owner->resizeDocks({panel}, {DockedWidth}, Qt::Horizontal);
    f->PosnRef = Posn;
    f->DockPanel = panel;
    panel->setVisible(Show);
}

void TfrmPopup::OpenDockedPopup(TfrmPopup* Form, QMainWindow* Owner, QPoint* Posn, bool Show)
{
    QDockWidget* panel = makeDockPanel(Owner);
    dock(Form, panel, Owner, Posn, Show);
}

// --- TPopupSlot ------------------------------------------------------------------------------

TPopupSlot::~TPopupSlot()
{
    Free();
}

void TPopupSlot::SetName(const QString& Name)
{
    SetNames(Name + QStringLiteral("FormPosn"), Name + QStringLiteral("FormVisible"), Name + QStringLiteral("FormEnable"));
}

void TPopupSlot::SetNames(const QString& PosnName, const QString& VisibleName, const QString& EnableName)
{
    posnName = PosnName;
    visibleName = VisibleName;
    enableName = EnableName;
}

void TPopupSlot::Bind(const TPopupClassOpener& Class, QObject* Data)
{
    Open = [&Class, Data](QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form) {
        if (Class)
            Class(Data, Owner, Posn, Form);
    };
}

bool TPopupSlot::Visible() const
{
    return form && form->isVisible();
}

TfrmPopup* TPopupSlot::Form() const
{
    return form.data();
}

void TPopupSlot::Show(bool Value, const QPointer<QWidget>& Parent)
{
    if (!Value) {
        if (form)
            form->Release();
        return;
    }
    // An open form is left alone, and without a parent nothing opens unless NeedsParent is False.
    if (!form && Open && (Parent || !NeedsParent))
        Open(Parent.data(), &Posn, form);
}

void TPopupSlot::MoveTo(const QPoint& P)
{
    Posn = P;
    if (form)
        TfrmPopup::PlaceAt(form, P);
}

void TPopupSlot::Free()
{
    // The QPointer is null once the form was deleted elsewhere, and deleting null does nothing.
    delete form.data();
}

void TPopupSlot::Load(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix)
{
    if (!posnName.isEmpty())
        Posn = Reg.ReadPoint(Key, Prefix + posnName, QPoint(0, 0));
    Enable = Reg.ReadBool(Key, Prefix + enableName, true);
}

void TPopupSlot::Save(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix) const
{
    if (!posnName.isEmpty())
        Reg.WritePoint(Key, Prefix + posnName, Posn);
    Reg.WriteBool(Key, Prefix + enableName, Enable);
    Reg.WriteBool(Key, Prefix + visibleName, Visible());
}

bool TPopupSlot::SavedVisible(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix) const
{
    return Reg.ReadBool(Key, Prefix + visibleName, false);
}

void TPopupSlot::Restore(TRegistryCtrl& Reg, const QString& Key, const QPointer<QWidget>& Parent, const QString& Prefix)
{
    if (SavedVisible(Reg, Key, Prefix))
        Show(true, Parent);
}
