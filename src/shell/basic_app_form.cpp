#include "shell/basic_app_form.h"

#include "core/registry_ctrl.h"
#include "shell/main_window_host.h"
#include "widgets/aled.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>

namespace {

QPointer<TBasicAppForm> activeAppForm;

} // namespace

TBasicAppForm::TBasicAppForm(QWidget* Owner, TRegistryCtrl* Reg, const QString& RegPath, const QString& AppKey,
                             bool Replaying)
    : QWidget(Owner), appKey(AppKey), regPath(RegPath), replaying(Replaying)
{
    if (Reg) {
        const QString head = Reg->ReadString(RegPath, QStringLiteral("Head"), QString());
        if (!head.isEmpty())
            headKey = QStringLiteral("Heads\\") + head;
    }
    // A press anywhere in the pane makes it the active one.
    qApp->installEventFilter(this);
}

TBasicAppForm::~TBasicAppForm()
{
    unmerge();
    if (activeAppForm == this)
        activeAppForm = nullptr;
}

TBasicAppForm* TBasicAppForm::ActiveAppForm()
{
    return activeAppForm.data();
}

void TBasicAppForm::VuskKey(QObject*, uint8_t Key)
{
    if (TMainWindowHost* host = MainWindowHost())
        host->HandleVuskKey(Key);
}

bool TBasicAppForm::HasRegistry() const
{
    return RegCtrl && !regPath.isEmpty();
}

void TBasicAppForm::DoAppMessage(const QString& Text)
{
    if (OnAppMessage)
        OnAppMessage(this, Text);
}

void TBasicAppForm::SendNodePos(const TAppCmdNodePos& Pos)
{
    if (OnNodePos)
        OnNodePos(this, Pos);
}

void TBasicAppForm::SendAux(const TAppCmdAuxString& Rec)
{
    if (OnAux)
        OnAux(this, Rec);
}

void TBasicAppForm::SendCursorReport(const TAppCmdCursor& Rec)
{
    if (OnCursorReport)
        OnCursorReport(this, Rec);
}

void TBasicAppForm::SetMasterLed(TALed* Led, bool IsMaster)
{
    if (!Led)
        return;
    Led->SetTrueColor(IsMaster ? QColor(0, 255, 0) : QColor(255, 255, 0));
    Led->SetValue(true);
}

void TBasicAppForm::Activate()
{
    if (activeAppForm && activeAppForm != this)
        activeAppForm->Deactivate();
    activeAppForm = this;
    if (OnActivated)
        OnActivated();
    if (barsMerged || !AppBar || !MainBar)
        return;
    MainBar->setUpdatesEnabled(false);
    AppBar->hide();
    const QList<QAction*> items = AppBar->actions();
    for (int i = 0; i < items.size(); ++i) {
        const QList<QAction*> now = MainBar->actions();
        const int at = i + MergePosition;
        if (at < now.size())
            MainBar->insertAction(now[at], items[i]);
        else
            MainBar->addAction(items[i]);
        merged << items[i];
    }
    MainBar->setUpdatesEnabled(true);
    barsMerged = true;
}

void TBasicAppForm::Deactivate()
{
    unmerge();
}

void TBasicAppForm::unmerge()
{
    if (!barsMerged)
        return;
    if (MainBar) {
        MainBar->setUpdatesEnabled(false);
        for (const QPointer<QAction>& a : merged)
            if (a)
                MainBar->removeAction(a);
        MainBar->setUpdatesEnabled(true);
    }
    merged.clear();
    barsMerged = false;
}

void TBasicAppForm::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (!painted) {
        painted = true;
        AfterFirstPaint();
    }
}

bool TBasicAppForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        (watched == this || isAncestorOf(static_cast<QWidget*>(watched))))
        Activate();
    // A form its opaque children cover whole (its bar merged into the main menu) is never sent a
    // paint of its own: the first paint of one of them is the form's.
    if (!painted && e->type() == QEvent::Paint && watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        painted = true;
        AfterFirstPaint();
    }
    return false;
}
