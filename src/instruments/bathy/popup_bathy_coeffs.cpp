/*
 * Builds a read-only form with one framed, selectable label per caption passed in, and fills the
 * labels from a coefficient record. The strings come from a text function that each subclass
 * supplies. The two subclasses differ only in object name, title, captions and text function. When
 * the data object is a TConBathy, the constructor fills the labels at once from its current
 * coefficients and then refreshes them on each CoeffsChanged while the window is visible. Texts
 * reads back what the labels show.
 */
#include "instruments/bathy/popup_bathy_coeffs.h"

#include "instruments/bathy/bathy_popup_logic.h"
#include "instruments/bathy/con_bathy.h"

#include <QFormLayout>
#include <QLabel>

// Labels must hold at least Count entries. If Data is not a TConBathy, Bathy stays null, so no
// Refresh runs here and the labels stay blank.
TfrmPopupBathyCoeffs::TfrmPopupBathyCoeffs(QWidget* Owner, QObject* Data, const char* Name, const QString& Caption,
                                           const char* const* Labels, int Count,
                                           QStringList (*TextsOf)(const TBathyCoeffsRec&))
    : TfrmPopup(Owner, Data), Bathy(qobject_cast<TConBathy*>(Data)), textsOf(TextsOf)
{
    setObjectName(QLatin1String(Name));
    setWindowTitle(Caption);
    setWindowFlag(Qt::Tool);
    auto* form = new QFormLayout(this);
    for (int i = 0; i < Count; ++i) {
        auto* p = new QLabel(this);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setMinimumWidth(140);
        p->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QLatin1String(Labels[i]), p);
        Panels.push_back(p);
    }
    if (Bathy) {
        Refresh(Bathy->Coeffs());
        connect(Bathy, &TConBathy::CoeffsChanged, this, [this] {
            // A change that arrives while the popup is hidden is not applied here; the labels keep
            // the older values until the next signal.
            if (Bathy && isVisible())
                Refresh(Bathy->Coeffs());
        });
    }
    Ready = true;
}

void TfrmPopupBathyCoeffs::Refresh(const TBathyCoeffsRec& Rec)
{
    Coeffs = Rec;
    const QStringList t = textsOf(Rec);
    // Only the rows both lists cover are set. If textsOf returns fewer strings than panels, the
    // trailing labels keep their old text; extra strings are dropped.
    for (size_t i = 0; i < Panels.size() && int(i) < t.size(); ++i)
        Panels[i]->setText(t[int(i)]);
}

QStringList TfrmPopupBathyCoeffs::Texts() const
{
    QStringList t;
    for (const QLabel* p : Panels)
        t << p->text();
    return t;
}

TfrmPopupBathyCoeffsDQ::TfrmPopupBathyCoeffsDQ(QWidget* Owner, QObject* Data)
    : TfrmPopupBathyCoeffs(Owner, Data, "frmPopupBathyCoeffsDQ", QStringLiteral("Digiquartz Coefficients"),
                           BathyPopups::DQLabels.data(), int(BathyPopups::DQLabels.size()), BathyPopups::DQTexts)
{
}

TfrmPopupBathyCoeffsCT::TfrmPopupBathyCoeffsCT(QWidget* Owner, QObject* Data)
    : TfrmPopupBathyCoeffs(Owner, Data, "frmPopupBathyCoeffsCT", QStringLiteral("CT Probe Coefficents"),
                           BathyPopups::CTLabels.data(), int(BathyPopups::CTLabels.size()), BathyPopups::CTTexts)
{
}
