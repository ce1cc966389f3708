#include "shell/blank_dock_form.h"

#include <QMainWindow>
#include <QVBoxLayout>

TbaBlankDockForm::TbaBlankDockForm(const TAppFormArgs& Args)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying)
{
    setObjectName(QStringLiteral("TbaBlankDockForm"));
    setWindowTitle(QStringLiteral("Blank Dock Form"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dmBlankDock = new QMainWindow(this);
    dmBlankDock->setWindowFlags(Qt::Widget);   // a main window always starts as a window of its own
    dmBlankDock->setObjectName(QStringLiteral("dmBlankDock"));
    dmBlankDock->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks |
                                QMainWindow::AllowNestedDocks);
    layout->addWidget(dmBlankDock);
}

void TbaBlankDockForm::Register()
{
    SetAppFormClass(atBlankDock, [](const TAppFormArgs& Args) -> TBasicAppForm* { return new TbaBlankDockForm(Args); });
}

void TbaBlankDockForm::Host(QWidget* Form)
{
    // A form hosted before stays a hidden child until its owner releases it or the pane goes.
    if (QWidget* old = dmBlankDock->centralWidget(); old && old != Form) {
        dmBlankDock->takeCentralWidget();
        old->setParent(dmBlankDock);   // taking it out made it a window of its own
        old->hide();
    }
    if (Form && dmBlankDock->centralWidget() != Form)
        dmBlankDock->setCentralWidget(Form);
}

QWidget* TbaBlankDockForm::Hosted() const
{
    return dmBlankDock->centralWidget();
}
