#include "positioning/attitude/attitude_form.h"

#include "shell/pane_form_kit.h"
#include "widgets/compass_display.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

void RegisterAttitudeApp()
{
    SetPaneFormClass<TbaAttitudeForm>(atAttitude);
}

TbaAttitudeForm::TbaAttitudeForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
    : TPaneForm(Args), parts(PartsWithFormStore(Parts, Args))
{
    setObjectName(QStringLiteral("TbaAttitudeForm"));
    setWindowTitle(QStringLiteral("Attitude"));
    pane = std::make_unique<TAttitudePane>(*this, parts);

    // The menu's "Setup" has nothing to set up: it stays, disabled, where every pane has one.
    tbAttitude = new QToolBar(QStringLiteral("Attitude"), this);
    tbAttitude->setObjectName(QStringLiteral("tbAttitude"));
    mnuAttitude = new QMenu(QStringLiteral("Attitude"), this);
    mnuAttitude->setObjectName(QStringLiteral("mnuAttitude"));
    QAction* setup = mnuAttitude->addAction(QStringLiteral("Setup"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    setup->setEnabled(false);
    tbAttitude->addAction(mnuAttitude->menuAction());
    QVBoxLayout* layout = PaneForm::NewBarColumn(this, tbAttitude);

    AttitudeDisp = new TAttitudeDisplay(this);
    AttitudeDisp->setObjectName(QStringLiteral("AttitudeDisp"));
    TAttitudeLook look = AttitudeDisp->Look();
    look.SkyColor = QColor(0, 0, 255);
    look.GroundColor = QColor(128, 128, 0);
    look.CompassBackColor = palette().color(QPalette::Button);
    look.TickColor = QColor(255, 0, 0);
    look.CompassOn = true;
    look.PitchRollOn = true;
    AttitudeDisp->SetLook(look);
    layout->addWidget(AttitudeDisp, 1);

    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* texts = new QHBoxLayout(Panel1);
    texts->setContentsMargins(4, 2, 4, 2);
    const auto text = [&](const char* Name) {
        auto* l = new QLabel(Panel1);
        l->setObjectName(QLatin1String(Name));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setMinimumWidth(60);
        texts->addWidget(l);
        return l;
    };
    panPitch = text("panPitch");
    panRoll = text("panRoll");
    texts->addStretch(1);
    layout->addWidget(Panel1);

    AppBar = tbAttitude;
    pane->Start();
}

TbaAttitudeForm::~TbaAttitudeForm()
{
    pane.reset();
}

void TbaAttitudeForm::ShowAttitude(double Pitch, double Roll, double Compass)
{
    AttitudeDisp->SetAttitude(Pitch, Roll, Compass);
}

void TbaAttitudeForm::ShowPitch(const QString& Text)
{
    panPitch->setText(Text);
}

void TbaAttitudeForm::ShowRoll(const QString& Text)
{
    panRoll->setText(Text);
}
