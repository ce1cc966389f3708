/*
 * Lays out one framed label per diagnostic row plus an LED, and fills the labels with DiagTexts
 * computed from the head's last data and its chain. Refresh runs once at construction and then on
 * each DiagChanged while the window is visible. Each refresh flips the LED, so a steady LED on an
 * open popup means no new message has come.
 */
#include "instruments/bathy/popup_bathy_diag.h"

#include "instruments/bathy/con_bathy.h"
#include "widgets/aled.h"

#include <QFormLayout>
#include <QLabel>

TfrmPopupBathyDiag::TfrmPopupBathyDiag(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Bathy(qobject_cast<TConBathy*>(Data))
{
    setObjectName(QStringLiteral("frmPopupBathyDiag"));
    setWindowTitle(QStringLiteral("Bathy Diagnostics"));
    auto* form = new QFormLayout(this);
    for (int i = 0; i < BathyPopups::DiagCount; ++i) {
        auto* p = new QLabel(this);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setMinimumWidth(100);
        form->addRow(QLatin1String(BathyPopups::DiagLabels[size_t(i)]), p);
        Panels[size_t(i)] = p;
    }
    ALed1 = new TALed(this);
    ALed1->setObjectName(QStringLiteral("ALed1"));
    form->addRow(ALed1);
    if (Bathy)
        connect(Bathy, &TConBathy::DiagChanged, this, [this] {
            if (isVisible())
                Refresh();
        });
    // What the last message gave, until the next one arrives.
    Refresh();
    Ready = true;
}

void TfrmPopupBathyDiag::Refresh()
{
    // Without a TConBathy nothing is written and the LED does not toggle.
    if (!Bathy)
        return;
    const auto t = BathyPopups::DiagTexts(Bathy->LastData(), Bathy->Chain());
    // The bound is the text count, so DiagTexts must give no more than DiagCount strings or Panels
    // is overrun.
    for (size_t i = 0; i < t.size(); ++i)
        Panels[i]->setText(t[i]);
    ALed1->SetValue(!ALed1->Value());
}

QString TfrmPopupBathyDiag::Text(BathyPopups::TDiag Which) const
{
    // Which indexes Panels directly and must be below DiagCount.
    return Panels[size_t(Which)]->text();
}
