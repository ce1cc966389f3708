/*
 * Builds the "Tavix Diagnostics" popup for the TConTavix passed as Data. It lays out four rows,
 * each with a channel panel and an auxiliary panel, then a pressure panel and an "In Volts" box.
 * The panels change only when the pod emits DiagChanged while the popup is visible.
 * TavixDiag::ShowValues produces the texts.
 */
#include "instruments/pod/popup_tavix_diag.h"

#include "instruments/pod/con_tavix.h"
#include "instruments/pod/tavix_diag_logic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Returns a sunken, right-aligned read-out label at least 70 px wide.
QLabel* popupTavixDiagPanel(QWidget* parent, const QString& name)
{
    auto* p = new QLabel(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setMinimumWidth(70);
    p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return p;
}

} // namespace

// Pod is null when Data is not a TConTavix. In that case nothing is connected and the panels stay
// blank.
TfrmPopupTavixDiag::TfrmPopupTavixDiag(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Pod(qobject_cast<TConTavix*>(Data))
{
    setObjectName(QStringLiteral("frmPopupTavixDiag"));
    setWindowTitle(QStringLiteral("Tavix Diagnostics"));
    auto* outer = new QVBoxLayout(this);
    auto* grp = new QGroupBox(QStringLiteral("Diag"), this);
    grp->setObjectName(QStringLiteral("grpDiag"));
    outer->addWidget(grp);
    auto* grid = new QGridLayout(grp);
    for (int i = 0; i < 4; ++i) {
        const QString n = QStringLiteral("Adc%1").arg(i);
        grid->addWidget(new QLabel(n, grp), i, 0);
        pnlAdc[size_t(i)] = popupTavixDiagPanel(grp, QStringLiteral("pnl") + n);
        pnlV55[size_t(i)] = popupTavixDiagPanel(grp, QStringLiteral("pnlV55%1").arg(i));
        grid->addWidget(pnlAdc[size_t(i)], i, 1);
        grid->addWidget(pnlV55[size_t(i)], i, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Psi"), grp), 4, 0);
    pnlPsi = popupTavixDiagPanel(grp, QStringLiteral("pnlPsi"));
    grid->addWidget(pnlPsi, 4, 1);
    chkInVolts = new QCheckBox(QStringLiteral("In Volts"), grp);
    chkInVolts->setObjectName(QStringLiteral("chkInVolts"));
    grid->addWidget(chkInVolts, 5, 0, 1, 3);
    // The panels are filled by the data messages only.
    if (Pod)
        connect(Pod, &TConTavix::DiagChanged, this, [this] {
            // A hidden popup skips the formatting entirely. It catches up at the first message
            // after it is shown again.
            if (isVisible())
                ShowValues();
        });
    Ready = true;
}

// Takes a copy of the pod's values through TInput::From and formats them according to the In Volts
// box. It returns at once if the pod has gone, since Pod is a QPointer.
void TfrmPopupTavixDiag::ShowValues()
{
    if (!Pod)
        return;
    const TavixDiag::TTexts t = TavixDiag::ShowValues(TavixDiag::TInput::From(*Pod), chkInVolts->isChecked());
    for (size_t i = 0; i < 4; ++i) {
        pnlAdc[i]->setText(t.Adc[i]);
        pnlV55[i]->setText(t.V55[i]);
    }
    pnlPsi->setText(t.Psi);
}
