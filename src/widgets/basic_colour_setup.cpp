/*
 * The colour scheme editor dialog and the clickable patches it is built from. Subclasses call
 * AddPatch to place patches. Clicking a patch selects it and loads its colour into three inverted
 * scroll bars, and moving a bar writes the new colour straight into the TBasicColours table, whose
 * listener recolours every patch. Apply, New and Delete save, copy or remove stored schemes, and
 * done reselects a stored scheme so unsaved edits do not stay in the table. With no colour table,
 * the scheme list, New and the bars stay disabled.
 */
#include "widgets/basic_colour_setup.h"

#include "widgets/shell_prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString ProtectedQuestion = QStringLiteral("Can't change a default scheme!\nCreate a new scheme?");

// Each bar reads inverted (colour = 255 - value), so a bar at its top gives full intensity; it
// stays disabled until a colour table exists.
QScrollBar* colourBar(QWidget* parent)
{
    auto* s = new QScrollBar(Qt::Vertical, parent);
    s->setRange(0, 255);   // the top is 255
    s->setPageStep(10);
    s->setEnabled(false);
    return s;
}

// A number label filled with its channel's colour, with white text.
QLabel* numberPanel(QWidget* parent, QRgb c)
{
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(c));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

} // namespace

// --- TColourPatch ----------------------------------------------------------------------------

TColourPatch::TColourPatch(int Tag, QWidget* parent) : QFrame(parent), Tag(Tag)
{
    setAutoFillBackground(true);
    setMinimumSize(24, 16);
    SetSelected(false);
}

void TColourPatch::SetColour(QRgb Colour)
{
    colour = Colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(Colour));
    setPalette(p);
}

void TColourPatch::SetSelected(bool On)
{
    setFrameStyle(On ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(1);
}

void TColourPatch::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && OnClick)
        OnClick(this);
    QFrame::mousePressEvent(e);
}

// --- TBasicColourSetupForm -------------------------------------------------------------------

TBasicColourSetupForm::TBasicColourSetupForm(QWidget* owner, int ShowIndex, TBasicColours* Colours)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), colours(Colours),
      showIndex(ShowIndex)
{
    CurColour = new QComboBox(this);
    CurColour->setEnabled(false);
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setEnabled(false);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setEnabled(false);
    ScrollR = colourBar(this);
    ScrollG = colourBar(this);
    ScrollB = colourBar(this);
    ColR = numberPanel(this, qRgb(255, 0, 0));
    ColG = numberPanel(this, qRgb(0, 128, 0));
    ColB = numberPanel(this, qRgb(0, 0, 255));

    auto* patches = new QWidget(this);
    patchGrid = new QGridLayout(patches);
    auto* bars = new QGridLayout;
    bars->addWidget(ScrollR, 0, 0);
    bars->addWidget(ScrollG, 0, 1);
    bars->addWidget(ScrollB, 0, 2);
    bars->addWidget(ColR, 1, 0);
    bars->addWidget(ColG, 1, 1);
    bars->addWidget(ColB, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(CurColour);
    auto* schemeButtons = new QHBoxLayout;
    schemeButtons->addWidget(btnNew);
    schemeButtons->addWidget(btnDelete);
    side->addLayout(schemeButtons);
    side->addLayout(bars, 1);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addWidget(btnOK);
    closeButtons->addWidget(btnCancel);
    closeButtons->addWidget(btnApply);
    side->addLayout(closeButtons);
    auto* top = new QHBoxLayout(this);
    top->addWidget(patches);
    top->addLayout(side);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, &TBasicColourSetupForm::Apply);
    connect(btnNew, &QPushButton::clicked, this, &TBasicColourSetupForm::New);
    connect(btnDelete, &QPushButton::clicked, this, &TBasicColourSetupForm::Delete);
    connect(CurColour, &QComboBox::activated, this, &TBasicColourSetupForm::ChooseScheme);
    for (QScrollBar* s : {ScrollR, ScrollG, ScrollB})
        connect(s, &QScrollBar::valueChanged, this, &TBasicColourSetupForm::scrolled);

    if (colours) {
        CurColour->setEnabled(true);
        fillNames();
        // The destructor removes this listener. The patches follow every change to the table,
        // including the form's own scroll edits.
        colours->AddListener(this, [this](QObject*) { recolourPatches(); });
        btnNew->setEnabled(true);
        for (QScrollBar* s : {ScrollR, ScrollG, ScrollB})
            s->setEnabled(true);
    }
}

TBasicColourSetupForm::~TBasicColourSetupForm()
{
    if (colours)
        colours->RemoveListener(this);
}

QList<TColourPatch*> TBasicColourSetupForm::Patches() const
{
    return findChildren<TColourPatch*>();
}

TColourPatch* TBasicColourSetupForm::AddPatch(const QString& Name, int Tag, int Row, int Column, const QString& Label)
{
    auto* p = new TColourPatch(Tag, patchGrid->parentWidget());
    p->setObjectName(Name);
    p->OnClick = [this](TColourPatch* patch) { SelectPatch(patch); };
    if (colours)
        p->SetColour(colours->GetColour(Tag));
    patchGrid->addWidget(p, Row, Column);
    if (!Label.isEmpty())
        patchGrid->addWidget(new QLabel(Label, patchGrid->parentWidget()), Row, Column + 1);
    return p;
}

void TBasicColourSetupForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The scheme is selected only on the first show, after subclasses have added their patches;
    // later shows change nothing.
    if (shown)
        return;
    shown = true;
    if (colours) {
        colours->SelectScheme(showIndex);
        CurColour->setCurrentIndex(colours->CurrentIndex());
        // The name is kept, not the index, because New and Delete can shift indices before the
        // dialog closes.
        schemeAtOpening = colours->SchemeNames().value(colours->CurrentIndex());
    }
    updateDelete();
    FirstShown();
}

void TBasicColourSetupForm::SelectPatch(TColourPatch* Patch)
{
    if (selected)
        selected->SetSelected(false);
    selected = Patch;
    if (!selected)
        return;
    selected->SetSelected(true);
    const QRgb c = colours ? colours->GetColour(selected->Tag) : selected->Colour();
    // updating blocks scrolled while the bars are set from code; without it each setValue would
    // write a colour back into the table.
    updating = true;
    ScrollR->setValue(255 - qRed(c));
    ScrollG->setValue(255 - qGreen(c));
    ScrollB->setValue(255 - qBlue(c));
    updating = false;
    showNumbers(c);
    // Apply compares the selected patch with this colour to decide whether anything changed.
    colourAtSelection = c;
}

void TBasicColourSetupForm::scrolled()
{
    if (updating || !selected || !colours)
        return;
    const auto r = uint8_t(255 - ScrollR->value()), g = uint8_t(255 - ScrollG->value()),
               b = uint8_t(255 - ScrollB->value());
    // Example: ScrollR at 55 gives red 200. The table changes at once, and the patch rereads its
    // colour from the table.
    colours->SetTableColour(selected->Tag, r, g, b);
    selected->SetColour(colours->GetColour(selected->Tag));
    showNumbers(qRgb(r, g, b));
    btnOK->setEnabled(true);
    btnApply->setEnabled(true);
}

void TBasicColourSetupForm::showNumbers(QRgb c)
{
    ColR->setText(QString::number(qRed(c)));
    ColG->setText(QString::number(qGreen(c)));
    ColB->setText(QString::number(qBlue(c)));
}

void TBasicColourSetupForm::recolourPatches()
{
    if (!colours)
        return;
    for (TColourPatch* p : Patches())
        if (p->Tag >= 0)
            p->SetColour(colours->GetColour(p->Tag));
}

void TBasicColourSetupForm::updateDelete()
{
    // Delete is allowed only when a scheme is chosen and it is not protected.
    btnDelete->setEnabled(CurColour->currentIndex() >= 0 && !TBasicColours::IsProtected(CurColour->currentText()));
}

void TBasicColourSetupForm::fillNames()
{
    CurColour->clear();
    CurColour->addItems(colours->SchemeNames());
}

void TBasicColourSetupForm::ChooseScheme(int Index)
{
    if (!colours)
        return;
    colours->SelectScheme(Index);
    btnOK->setEnabled(true);
    // Selecting the same patch again reloads the bars and numbers from the new scheme.
    SelectPatch(selected);
    updateDelete();
}

void TBasicColourSetupForm::Apply()
{
    // Only the selected patch is compared with its colour at selection.
    if (colours && selected && colours->GetColour(selected->Tag) != colourAtSelection) {
        const int index = CurColour->currentIndex();
        if (!TBasicColours::IsProtected(CurColour->currentText())) {
            // The current table is saved, then reselected so it reloads from store, and
            // SelectPatch resets the baseline.
            colours->SaveCurrent();
            colours->SelectScheme(index);
            SelectPatch(selected);
        } else if (Prompts().Ask(this, ProtectedQuestion, TShellPrompts::pkConfirmation)) {
            New();
        } else {
            colours->SelectScheme(index);   // drops the edits
            SelectPatch(selected);
            btnOK->setEnabled(false);
        }
    }
    btnApply->setEnabled(false);
}

void TBasicColourSetupForm::New()
{
    if (!colours)
        return;
    int n = 1;
    // Offers the first free name from User1 to User9. If all of them exist, User10 is offered.
    while (n < 10 && colours->IndexOfScheme(QStringLiteral("User%1").arg(n)) >= 0)
        ++n;
    QString name = QStringLiteral("User%1").arg(n);
    if (!Prompts().AskText(this, QStringLiteral("Scheme Name"), QStringLiteral("Enter Scheme Name"), name) ||
        name.isEmpty())
        return;
    // The settings fold case, so "user1" is "User1" and "default" the protected "Default".
    if (TBasicColours::IsProtected(name, Qt::CaseInsensitive)) {
        if (Prompts().Ask(this, ProtectedQuestion, TShellPrompts::pkConfirmation))
            New();
        return;
    }
    if (colours->IndexOfScheme(name) >= 0 && !Prompts().Ask(this, QStringLiteral("Name exists! Overwrite?"), TShellPrompts::pkConfirmation))
        return;
    colours->SaveSchemeAs(name);
    fillNames();
    const int index = colours->IndexOfScheme(name);
    CurColour->setCurrentIndex(index);
    ChooseScheme(index);
}

void TBasicColourSetupForm::Delete()
{
    const int index = CurColour->currentIndex();
    if (!colours || index < 0 || TBasicColours::IsProtected(CurColour->currentText()))
        return;
    // DeleteScheme can refuse. An unchanged count means it did, and the combo box is left as it
    // was.
    const int before = int(colours->SchemeNames().size());
    colours->DeleteScheme(index);
    if (colours->SchemeNames().size() == before)
        return;
    CurColour->removeItem(index);
    // The scheme before it; after the first, the one now first, so the current index and the
    // table belong to one stored scheme.
    const int next = index > 0 ? index - 1 : 0;
    if (next < CurColour->count()) {
        CurColour->setCurrentIndex(next);
        colours->SelectScheme(next);
    }
    SelectPatch(selected);
    updateDelete();
}

void TBasicColourSetupForm::done(int r)
{
    if (colours) {
        // Live edits that were not saved leave the table; a cancel returns to the scheme of
        // the opening.
        const int atOpening = colours->IndexOfScheme(schemeAtOpening);
        // Example: opened on scheme A, switched to B, then cancelled: A is reselected. On OK, the
        // current scheme is reloaded from store. If A no longer exists, the current scheme is
        // used.
        colours->SelectScheme(r == QDialog::Rejected && atOpening >= 0 ? atOpening : colours->CurrentIndex());
    }
    QDialog::done(r);
}
