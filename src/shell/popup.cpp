#include "shell/popup.h"

#include "core/registry_ctrl.h"
#include "shell/float_spin_edit.h"
#include "shell/form_placement.h"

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
    if (!AllowRollUp || Value == rolledUp)
        return;
    rolledUp = Value;
    rollTimer.start();
}

// One step of the roll animation: 80 pixels a step.
void TfrmPopup::rollStep()
{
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
    if (moving)
        return;
    moving = true;
    QWidget* p = parentWidget();
    if (isVisible() && p && !DockPanel) {
        QRect r = geometry();
        bool snapped = false;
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
    if (e->isAccepted())
        Release();
}

QDockWidget* TfrmPopup::makeDockPanel(QMainWindow* Owner)
{
    auto* panel = new QDockWidget(Owner);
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

void TPopupSlot::Load(TRegistryCtrl& Reg, const QString& Key, const QString& Name)
{
    Posn = Reg.ReadPoint(Key, Name + QStringLiteral("FormPosn"), QPoint(0, 0));
    Enable = Reg.ReadBool(Key, Name + QStringLiteral("FormEnable"), true);
    VisibleAtClose = Reg.ReadBool(Key, Name + QStringLiteral("FormVisible"), false);
}

void TPopupSlot::Save(TRegistryCtrl& Reg, const QString& Key, const QString& Name, bool Visible) const
{
    Reg.WritePoint(Key, Name + QStringLiteral("FormPosn"), Posn);
    Reg.WriteBool(Key, Name + QStringLiteral("FormEnable"), Enable);
    Reg.WriteBool(Key, Name + QStringLiteral("FormVisible"), Visible);
}
