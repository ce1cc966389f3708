/*
 * Builds the sidebar window and its two edit dialogs, and keeps the sidebar's widgets in step with
 * the global values node. The constructor builds the widgets, fills icons, text boxes and value
 * rows from the globals, then subscribes to six notify lists and a timer client, all keyed by
 * this; the destructor removes the same six. Edits go outward: dialogs and row combos write to the
 * globals, and the globals' notifications call back into the refresh methods, so IconDblClick and
 * TextBoxDblClick redraw nothing themselves. Sensor notifications pass through SidebarValues
 * helpers into the rows model or the aux widgets, and each timer tick ages their freshness and
 * greys whatever went stale.
 */
#include "shell/sidebar_form.h"

#include "core/timer_list.h"
#include "sensors/aux_processor.h"
#include "sensors/compass_processor.h"
#include "sensors/con_globals.h"
#include "shell/utility_forms.h"
#include "widgets/compass_display.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Passed to SetClientSize at the end of buildForm; the row combos get a fixed width so each row's
// value label takes the rest.
constexpr int SidebarWidth = 200;
constexpr int SidebarComboWidth = 88;
const char* const SidebarEditHint = "Double Click to Edit";
// Dynamic property holding an icon label's slot (0..2) or a row combo's row, so eventFilter can
// tell which icon label was double-clicked.
const char* const SidebarIndexProperty = "sidebarIndex";

QPixmap sidebarPixmap(const QImage& Image)
{
    // A null image goes through unscaled; any other is fitted into 32x32 keeping its shape, so a
    // 64x32 image becomes 32x16, inside the 34x34 sidebar labels and the 40x40 dialog label.
    return QPixmap::fromImage(Image.isNull() ? Image : Image.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// --- TfrmTextBoxEdit ------------------------------------------------------------------------------

TfrmTextBoxEdit::TfrmTextBoxEdit(QWidget* Parent, const TConGlobals& Globals) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Edit Textboxes"));
    setWindowFlags(windowFlags() | Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    // One edit per slot of edTextbox, filled from text boxes numbered from 1, so edit i holds box
    // i+1 and is cut to MaxLength characters.
    for (int i = 0; i < int(edTextbox.size()); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edTextbox%1").arg(i + 1));
        e->setMaxLength(MaxLength);
        e->setText(Globals.GetTextBox(i + 1));
        layout->addWidget(e);
        edTextbox[size_t(i)] = e;
    }
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnClearAll = new QPushButton(QStringLiteral("Clear All"), this);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClearAll);
    layout->addLayout(buttons);
    // OK is the only way to accept; closing the window or Escape rejects it as QDialog does, and
    // TextBoxDblClick then stores nothing.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmTextBoxEdit::ClearAll);
}

// Edit order, so entry i is text box i+1; TextBoxDblClick writes them back with that numbering.
QStringList TfrmTextBoxEdit::Texts() const
{
    QStringList out;
    for (const QLineEdit* e : edTextbox)
        out << e->text();
    return out;
}

void TfrmTextBoxEdit::ClearAll()
{
    for (QLineEdit* e : edTextbox)
        e->clear();
}

// --- TfrmLoadIcon ---------------------------------------------------------------------------------

TfrmLoadIcon::TfrmLoadIcon(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Set Icon"));
    // Default chooser: a file dialog limited to .ico files, opened at the current file; tests swap
    // it out.
    ChooseFile = [](QWidget* p, const QString& Start) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Load Icon"), Start, QStringLiteral("Icons (*.ico)"));
    };
    auto* layout = new QGridLayout(this);
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(40, 40);
    imgIcon->setAlignment(Qt::AlignCenter);
    imgIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lbAvailable = new QLabel(QStringLiteral("Icons Available: N/A"), this);
    lbSelect = new QLabel(QStringLiteral("Select Icon"), this);
    seIcon = new QSpinBox(this);
    seIcon->setObjectName(QStringLiteral("seIcon"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* def = new QPushButton(QStringLiteral("Default"), this);
    auto* load = new QPushButton(QStringLiteral("Load"), this);
    layout->addWidget(imgIcon, 0, 0, 2, 1);
    layout->addWidget(lbAvailable, 0, 1, 1, 2);
    layout->addWidget(lbSelect, 1, 1);
    layout->addWidget(seIcon, 1, 2);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    layout->addWidget(def, 3, 0);
    layout->addWidget(load, 3, 1);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(def, &QPushButton::clicked, this, &TfrmLoadIcon::ShowDefault);
    connect(load, &QPushButton::clicked, this, &TfrmLoadIcon::Load);
    // Only real spin box changes reach here: ShowDefault and showFileIcon set range and value
    // under a QSignalBlocker, so their own updates do not reload the picture twice.
    connect(seIcon, &QSpinBox::valueChanged, this, [this](int Value) {
        iconIndex = Value;
        showPicture(SidebarValues::IconFromFile(fileName, Value));
    });
    // Starts on the default picture, which stays null until SetDefaultIcon, with the spin box
    // disabled.
    ShowDefault();
}

void TfrmLoadIcon::showPicture(const QImage& Image)
{
    picture = Image;
    imgIcon->setPixmap(sidebarPixmap(Image));
}

void TfrmLoadIcon::SetDefaultIcon(const QImage& Icon)
{
    defaultIcon = Icon;
    ShowDefault();
}

void TfrmLoadIcon::ShowDefault()
{
    // Forgets the file as well, so an accepted dialog then hands back an empty FileName and
    // IconIndex 0.
    showPicture(defaultIcon);
    fileName.clear();
    iconIndex = 0;
    lbAvailable->setText(QStringLiteral("Icons Available: N/A"));
    lbSelect->setEnabled(false);
    seIcon->setEnabled(false);
    // Without the blocker, setValue(0) would fire the lambda above and reload from the file just
    // cleared.
    const QSignalBlocker quiet(seIcon);
    seIcon->setRange(0, 0);
    seIcon->setValue(0);
}

void TfrmLoadIcon::SetFile(const QString& Name)
{
    // A missing path or a directory leaves the previous file, or none, in place.
    if (!QFileInfo(Name).isFile())
        return;
    fileName = Name;
    // Uses the index held so far; IconDblClick follows with SetIndex, which loads again with the
    // stored index.
    showFileIcon();
}

void TfrmLoadIcon::SetIndex(int Index)
{
    iconIndex = Index;
    // With no file set this only records the index, because showFileIcon returns at once.
    showFileIcon();
}

// The file's icon at the index, or icon 0 when the file holds fewer; a file that holds no icon
// leaves the default.
void TfrmLoadIcon::showFileIcon()
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const int n = SidebarValues::IconCountIn(fileName);
    if (n <= 0) {
        // The file exists but holds no icon: fall back to the default, which also clears the file
        // name.
        ShowDefault();
        return;
    }
    const SidebarValues::TIconChoice c = SidebarValues::ChooseIcon(n, iconIndex);
    // The chosen index replaces the asked-for one, so the spin box, the picture and IconIndex()
    // agree.
    iconIndex = c.Index;
    // With a single icon there is nothing to pick, so the label and spin box stay disabled.
    lbSelect->setEnabled(n > 1);
    seIcon->setEnabled(n > 1);
    {
        const QSignalBlocker quiet(seIcon);
        seIcon->setRange(0, n - 1);
        seIcon->setValue(iconIndex);
    }
    lbAvailable->setText(QStringLiteral("Icons Available: %1").arg(n));
    // Shown here by hand because the blocked setValue above did not reach the lambda.
    showPicture(SidebarValues::IconFromFile(fileName, iconIndex));
}

void TfrmLoadIcon::Load()
{
    // A missing ChooseFile counts as a cancel.
    const QString chosen = ChooseFile ? ChooseFile(this, fileName) : QString();
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).isFile())
        return;
    fileName = chosen;
    // A newly loaded file starts at its first icon whatever index was shown before.
    iconIndex = 0;
    showFileIcon();
}

// --- TfrmSidebar ----------------------------------------------------------------------------------

void TfrmSidebar::Register()
{
    // Each call of the factory builds a new sidebar under the given owner with the console's
    // parts.
    SetUtilityFormFactory(TUtilityForm::Sidebar, [](const TConsoleParts& Parts, QWidget* Owner) -> TfrmPopup* {
        return new TfrmSidebar(Owner, Parts);
    });
}

TfrmSidebar::TfrmSidebar(QWidget* Owner, const TConsoleParts& Parts)
    : TfrmPopup(Owner, nullptr), parts(Parts)
{
    setObjectName(QStringLiteral("frmSidebar"));
    setWindowTitle(QStringLiteral("Sidebar"));
    // Without globals in the parts the current ones are used; navigation falls back to the same
    // globals object.
    globals = parts.Globals ? parts.Globals : &TConGlobals::Current();
    nav = parts.Navigation ? parts.Navigation : static_cast<TNavigationValues*>(globals);
    // Default runners show the dialogs modally; tests replace them to run without an event loop.
    ExecTextBoxEdit = [](TfrmTextBoxEdit& d) { return d.exec() == QDialog::Accepted; };
    ExecLoadIcon = [](TfrmLoadIcon& d) { return d.exec() == QDialog::Accepted; };
    buildForm();

    // Filled before the subscriptions below, so the first view does not wait for a notification.
    RefreshIcons();
    RefreshTextBoxes();
    createRows();
    // Every subscription uses this as its key, which the destructor's Remove calls rely on.
    globals->IconNotify.Add(this, [this](QObject*) { RefreshIcons(); });
    globals->TextBoxNotify.Add(this, [this](QObject*) { RefreshTextBoxes(); });
    nav->GPSNotify.Add(this, [this](QObject*) { gpsChanged(); });
    nav->ShipCompassNotify.Add(this, [this](QObject*) { compassChanged(); });
    globals->AuxTextNotify.Add(this, [this](QObject*) { auxTextChanged(); });
    globals->AuxDataNotify.Add(this, [this](QObject*) { auxDataChanged(); });
    // Ticks from parts.Timers drive TimerClientTimer, which ages every freshness state.
    timerClient = new TTimerClient(this, [this](QObject*) { TimerClientTimer(); });
    timerClient->SetTimerList(parts.Timers);
    timerClient->SetEnabled(true);
}

TfrmSidebar::~TfrmSidebar()
{
    // The timer goes first so no tick lands while the subscriptions are being removed.
    timerClient->SetEnabled(false);
    globals->IconNotify.Remove(this);
    globals->TextBoxNotify.Remove(this);
    nav->GPSNotify.Remove(this);
    nav->ShipCompassNotify.Remove(this);
    globals->AuxTextNotify.Remove(this);
    globals->AuxDataNotify.Remove(this);
}

void TfrmSidebar::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(1);

    auto* panTextIcons = new QWidget(this);
    panTextIcons->setObjectName(QStringLiteral("panTextIcons"));
    auto* iconRow = new QHBoxLayout(panTextIcons);
    iconRow->setContentsMargins(2, 2, 2, 2);
    iconRow->setSpacing(2);
    // Three icon slots; each stores its slot in a property and is filtered here for double-clicks.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(panTextIcons);
        l->setObjectName(QStringLiteral("imgIcon%1").arg(i + 1));
        l->setToolTip(QString::fromLatin1(SidebarEditHint));
        l->setFixedSize(34, 34);
        l->setAlignment(Qt::AlignCenter);
        l->setProperty(SidebarIndexProperty, i);
        l->installEventFilter(this);
        iconRow->addWidget(l);
        imgIcon[size_t(i)] = l;
    }
    // Where the animation played, a still logo.
    panMovie = new QLabel(panTextIcons);
    panMovie->setObjectName(QStringLiteral("panMovie"));
    panMovie->setPixmap(QPixmap::fromImage(SidebarValues::MovieLogo()));
    iconRow->addWidget(panMovie);
    layout->addWidget(panTextIcons);

    // One label per text box, numbered from 1 like the globals' text boxes; any of them opens the
    // same dialog with all eight.
    for (int i = 0; i < int(panTextBox.size()); ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("panTextBox%1").arg(i + 1));
        l->setToolTip(QString::fromLatin1(SidebarEditHint));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumHeight(18);
        l->installEventFilter(this);
        layout->addWidget(l);
        panTextBox[size_t(i)] = l;
    }
    auto* panBorder = new QFrame(this);
    panBorder->setObjectName(QStringLiteral("panBorder"));
    panBorder->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    layout->addWidget(panBorder);

    panSerInput = new QWidget(this);
    panSerInput->setObjectName(QStringLiteral("panSerInput"));
    // Can take focus so a row combo can hand focus back to this panel after a choice.
    panSerInput->setFocusPolicy(Qt::StrongFocus);
    rowLayout = new QVBoxLayout(panSerInput);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    layout->addWidget(panSerInput);

    // Hidden until auxTextChanged gets a heading, pitch or roll; nothing in this file hides it
    // again.
    gbAuxCompass = new QGroupBox(QStringLiteral(" J-Box Aux Compass "), this);
    gbAuxCompass->setObjectName(QStringLiteral("gbAuxCompass"));
    auto* grid = new QGridLayout(gbAuxCompass);
    const auto valueLabel = [this](const QString& Name) {
        auto* l = new QLabel(QStringLiteral("N/A"), gbAuxCompass);
        l->setObjectName(Name);
        return l;
    };
    labHeading = valueLabel(QStringLiteral("labHeading"));
    labPitch = valueLabel(QStringLiteral("labPitch"));
    labRoll = valueLabel(QStringLiteral("labRoll"));
    grid->addWidget(new QLabel(QStringLiteral("Heading"), gbAuxCompass), 0, 0);
    grid->addWidget(labHeading, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pitch"), gbAuxCompass), 1, 0);
    grid->addWidget(labPitch, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Roll"), gbAuxCompass), 2, 0);
    grid->addWidget(labRoll, 2, 1);
    attAux = new TAttitudeDisplay(gbAuxCompass);
    attAux->setObjectName(QStringLiteral("attAux"));
    TAttitudeLook look = attAux->Look();
    look.CompassOn = false;
    look.PitchRollOn = true;
    attAux->SetLook(look);
    attAux->setFixedSize(64, 48);
    grid->addWidget(attAux, 0, 2, 3, 1);
    gbAuxCompass->hide();
    layout->addWidget(gbAuxCompass);

    panAuxData = new QLabel(this);
    panAuxData->setObjectName(QStringLiteral("panAuxData"));
    panAuxData->setToolTip(QStringLiteral("J-Box Aux Data"));
    panAuxData->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panAuxData->setAlignment(Qt::AlignCenter);
    // Shown on the first aux line of its kind and kept from then on.
    panAuxData->hide();
    layout->addWidget(panAuxData);

    memAuxData = new QPlainTextEdit(this);
    memAuxData->setObjectName(QStringLiteral("memAuxData"));
    memAuxData->setToolTip(QStringLiteral("Unknown J-Box Aux Data"));
    memAuxData->setReadOnly(true);
    memAuxData->setMaximumHeight(96);
    // Toggled only by the View button; while hidden it collects no unknown lines.
    memAuxData->hide();
    layout->addWidget(memAuxData);

    panAuxViewUnknown = new QWidget(this);
    panAuxViewUnknown->setObjectName(QStringLiteral("panAuxViewUnknown"));
    auto* unknownRow = new QHBoxLayout(panAuxViewUnknown);
    unknownRow->setContentsMargins(0, 0, 0, 0);
    unknownRow->addWidget(new QLabel(QStringLiteral("  Unknown Aux Msg(s)"), panAuxViewUnknown), 1);
    btnAuxView = new QPushButton(QStringLiteral("View"), panAuxViewUnknown);
    btnAuxView->setObjectName(QStringLiteral("btnAuxView"));
    btnAuxView->setFixedWidth(48);
    unknownRow->addWidget(btnAuxView);
    connect(btnAuxView, &QPushButton::clicked, this, &TfrmSidebar::AuxViewClick);
    panAuxViewUnknown->hide();
    layout->addWidget(panAuxViewUnknown);
    layout->addStretch(1);

    bmSidebar = new QToolBar(QStringLiteral("Sidebar"), this);
    bmSidebar->setObjectName(QStringLiteral("bmSidebar"));
    bmSidebar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont small = bmSidebar->font();
    small.setPixelSize(10);   // the three buttons fit the sidebar's width
    bmSidebar->setFont(small);
    bmSidebar->setMovable(false);
    bbAddItem = bmSidebar->addAction(QStringLiteral("Add Item"), this, &TfrmSidebar::AddItem);
    bbDeleteItem = bmSidebar->addAction(QStringLiteral("Delete Item"), this, &TfrmSidebar::DeleteItem);
    bbGPSSetup = bmSidebar->addAction(QStringLiteral("GPS Setup"), this, &TfrmSidebar::GPSSetupClick);
    // Created with no handler and kept hidden.
    bbComSetup = bmSidebar->addAction(QStringLiteral("COM Setup"));
    bbComSetup->setVisible(false);
    layout->addWidget(bmSidebar);

    SetClientSize(QSize(SidebarWidth, 560));
}

bool TfrmSidebar::eventFilter(QObject* Watched, QEvent* Event)
{
    // Double-clicks on icon or text-box labels are consumed here; every other event goes on to
    // TfrmPopup.
    if (Event->type() == QEvent::MouseButtonDblClick) {
        for (QLabel* l : imgIcon)
            if (Watched == l) {
                IconDblClick(l->property(SidebarIndexProperty).toInt());
                return true;
            }
        for (QLabel* l : panTextBox)
            if (Watched == l) {
                TextBoxDblClick();
                return true;
            }
    }
    return TfrmPopup::eventFilter(Watched, Event);
}

// --- icons and text boxes ---------------------------------------------------------------------------

void TfrmSidebar::RefreshIcons()
{
    for (int i = 0; i < 3; ++i)
        refreshIcon(i);
}

void TfrmSidebar::refreshIcon(int Index)
{
    const QString file = globals->GetIconFileName(Index);
    // The stored index is checked against the icon count of the stored file, and the helper's
    // result decides between the file's icon and the default.
    const SidebarValues::TIconChoice c = SidebarValues::ChooseIcon(SidebarValues::IconCountIn(file), globals->GetIconIndex(Index));
    QImage picture = c.UseDefault ? QImage() : SidebarValues::IconFromFile(file, c.Index);
    // A default choice, or a file icon that cannot be read, both end on the slot's built-in
    // default.
    if (picture.isNull())
        picture = SidebarValues::DefaultIcon(Index);
    // IconPictures keeps the unscaled image; only the label gets the 32x32 fit.
    IconPictures[size_t(Index)] = picture;
    imgIcon[size_t(Index)]->setPixmap(sidebarPixmap(picture));
    if (c.StoreIndex)
        globals->SetIconIndex(Index, c.Index);   // notifies, and this runs again with it
}

void TfrmSidebar::RefreshTextBoxes()
{
    for (int i = 0; i < int(panTextBox.size()); ++i)
        panTextBox[size_t(i)]->setText(globals->GetTextBox(i + 1));
}

void TfrmSidebar::IconDblClick(int Index)
{
    // Only the three icon slots are accepted.
    if (Index < 0 || Index >= 3)
        return;
    TfrmLoadIcon dialog(this);
    dialog.SetDefaultIcon(SidebarValues::DefaultIcon(Index));
    // Icon libraries of programs are not read: only the stored icon file.
    dialog.SetFile(globals->GetIconFileName(Index));
    dialog.SetIndex(globals->GetIconIndex(Index));
    // A missing runner or a rejected dialog leaves the globals untouched.
    if (!ExecLoadIcon || !ExecLoadIcon(dialog))
        return;
    // Both are written on every OK, even if unchanged; the label is redrawn through the icon
    // notification, not here.
    globals->SetIconFileName(Index, dialog.FileName());
    globals->SetIconIndex(Index, dialog.IconIndex());
}

void TfrmSidebar::TextBoxDblClick()
{
    TfrmTextBoxEdit dialog(this, *globals);
    if (!ExecTextBoxEdit || !ExecTextBoxEdit(dialog))
        return;
    const QStringList texts = dialog.Texts();
    // All eight boxes are written on OK, entry i as box i+1.
    for (int i = 0; i < texts.size(); ++i)
        globals->SetTextBox(i + 1, texts[i]);
}

void TfrmSidebar::GPSSetupClick()
{
    globals->GPSSetup();
}

void TfrmSidebar::AuxViewClick()
{
    // The button caption follows the memo's new state: "Hide" while it shows.
    memAuxData->setVisible(memAuxData->isHidden());
    btnAuxView->setText(memAuxData->isHidden() ? QStringLiteral("View") : QStringLiteral("Hide"));
}

// --- rows -----------------------------------------------------------------------------------------

// As many rows as stored, never more than the rows there can be.
void TfrmSidebar::createRows()
{
    // If rows.Add refuses a row before the wanted count, the count stops growing and the guard
    // ends the loop instead of spinning.
    const int wanted = SidebarValues::RowCountOf(globals->NumSerInputs);
    while (rows.Count() < wanted) {
        const int before = rows.Count();
        AddItem();
        if (rows.Count() == before)
            break;
    }
}

void TfrmSidebar::AddItem()
{
    // The new row takes the next position, and its code comes from what the globals store for that
    // position, so a row deleted and added again gets its last code back.
    const int index = rows.Count();
    if (!rows.Add(globals->GetSerInput(index)))
        return;
    auto* panel = new QWidget(panSerInput);
    panel->setObjectName(QStringLiteral("panRow%1").arg(index));
    panel->setFixedHeight(RowHeight);
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    auto* combo = new QComboBox(panel);
    combo->addItems(SidebarValues::CodeNames());
    // Set before the signal is connected, so the starting code does not pass through
    // RowCodeChosen.
    combo->setCurrentIndex(rows.At(index).Code);
    combo->setFixedWidth(SidebarComboWidth);
    combo->setProperty(SidebarIndexProperty, index);
    auto* label = new QLabel(panel);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    h->addWidget(combo);
    h->addWidget(label, 1);
    rowLayout->addWidget(panel);
    rowPanels.push_back(panel);
    rowCombos.push_back(combo);
    rowLabels.push_back(label);
    // The row is captured by value; this holds because rows are only ever removed from the end.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, index](int Code) { RowCodeChosen(index, Code); });
    connect(combo, QOverload<int>::of(&QComboBox::activated), panSerInput, [this] { panSerInput->setFocus(); });
    showRow(index);
    // Kept equal to the row count so the next start rebuilds the same rows.
    globals->NumSerInputs = rows.Count();
}

void TfrmSidebar::DeleteItem()
{
    // Only the last row can go; nothing happens when there are none.
    if (!rows.DeleteLast())
        return;
    // Label and combo are deleted before their panel: deleting the panel first would free them as
    // its children and leave these pointers dangling.
    delete rowLabels.back();
    delete rowCombos.back();
    delete rowPanels.back();
    rowLabels.pop_back();
    rowCombos.pop_back();
    rowPanels.pop_back();
    globals->NumSerInputs = rows.Count();
}

void TfrmSidebar::RowCodeChosen(int Row, int Code)
{
    // A code equal to the stored one is ignored, which also stops a loop when the combo is set
    // back below.
    if (Row < 0 || Row >= rows.Count() || Code == globals->GetSerInput(Row))
        return;
    globals->SetSerInput(Row, Code);
    rows.SetCode(Row, Code);
    // The rows model may hold a different code than the one chosen; the combo is then set to match
    // under a blocker so this handler is not entered again.
    if (rowCombos[size_t(Row)]->currentIndex() != rows.At(Row).Code) {
        const QSignalBlocker quiet(rowCombos[size_t(Row)]);
        rowCombos[size_t(Row)]->setCurrentIndex(rows.At(Row).Code);
    }
    showRow(Row);
}

void TfrmSidebar::showRow(int Row)
{
    const SidebarValues::TRow& r = rows.At(Row);
    rowLabels[size_t(Row)]->setText(r.Text);
    // A stale value stays visible, only greyed.
    setGray(rowLabels[size_t(Row)], r.Fresh.Stale());
}

void TfrmSidebar::setRowValues(const std::vector<SidebarValues::TRowValue>& Values)
{
    // Values are matched to rows by code, then every row is redrawn.
    for (const SidebarValues::TRowValue& v : Values)
        rows.SetValue(v.Code, v.Text);
    for (int i = 0; i < rows.Count(); ++i)
        showRow(i);
}

bool TfrmSidebar::IsGray(const QLabel* Label) const
{
    // Exact match with the grey setGray uses; any other colour counts as not grey.
    return Label->palette().color(QPalette::WindowText) == QColor(Qt::gray);
}

void TfrmSidebar::setGray(QLabel* Label, bool Gray)
{
    QPalette p = Label->palette();
    // Ungreyed labels take the form's own text colour rather than a palette of their own.
    p.setColor(QPalette::WindowText, Gray ? QColor(Qt::gray) : palette().color(QPalette::WindowText));
    Label->setPalette(p);
}

// --- value sources --------------------------------------------------------------------------------

double TfrmSidebar::depthOf(double Psi) const
{
    return globals->PressureToDepth(Psi);
}

void TfrmSidebar::gpsChanged()
{
    // Built once, on the first GPS notification of any sidebar, and shared from then on.
    static const SidebarValues::TNationalGrid national = SidebarValues::DefaultNationalGrid();
    setRowValues(SidebarValues::GPSValues(*nav, national));
}

void TfrmSidebar::compassChanged()
{
    setRowValues(SidebarValues::CompassValues(nav->ShipCompass()));
}

void TfrmSidebar::auxDataChanged()
{
    setRowValues(SidebarValues::AuxDataValues(globals->AuxData(), [this](double Psi) { return depthOf(Psi); }));
}

void TfrmSidebar::freshText(QLabel* Label, SensorTexts::TFreshness& Fresh, const QString& Text)
{
    Label->setText(Text);
    Fresh.Refresh();
    setGray(Label, false);
}

void TfrmSidebar::auxTextChanged()
{
    const QString text = globals->AuxText();
    // Empty aux text is ignored and leaves every aux widget as it was.
    if (text.isEmpty())
        return;
    const TAuxDataRec& aux = globals->AuxProcessor().Rec;
    // The comparison tells the helper whether the aux processor's record belongs to this very
    // line.
    const SidebarValues::TAuxTextView v = SidebarValues::ViewOfAuxText(globals->CompassProcessor().Rec, aux, aux.Text == text,
                                                           [this](double Psi) { return depthOf(Psi); });
    const QString degrees = QStringLiteral("%.1f°");
    switch (v.Kind) {
    case SidebarValues::TAuxTextView::Compass:
        // Heading, pitch and roll are each updated only when present; any one of them shows the
        // group.
        if (v.HasHeading) {
            gbAuxCompass->show();
            freshText(labHeading, headingFresh, SensorTexts::FormatFixed(degrees, v.Heading));
            attAux->SetCompass(v.Heading);
        }
        if (v.HasPitch) {
            gbAuxCompass->show();
            freshText(labPitch, pitchFresh, SensorTexts::FormatFixed(degrees, v.Pitch));
            attAux->SetPitch(v.Pitch);
        }
        if (v.HasRoll) {
            gbAuxCompass->show();
            freshText(labRoll, rollFresh, SensorTexts::FormatFixed(degrees, v.Roll));
            attAux->SetRoll(v.Roll);
        }
        break;
    case SidebarValues::TAuxTextView::AuxLine:
        panAuxData->show();
        freshText(panAuxData, auxDataFresh, v.Data);
        break;
    case SidebarValues::TAuxTextView::Unknown:
        panAuxViewUnknown->show();
        // Unknown lines are kept only while the memo is open; otherwise only the row with the View
        // button appears.
        if (!memAuxData->isHidden()) {
            SidebarValues::AddMemoLine(memoLines, text);
            memAuxData->setPlainText(memoLines.join(u'\n'));
            memoFresh.Refresh();
            QPalette p = memAuxData->palette();
            // Resets the text colour a timer tick may have greyed.
            p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
            memAuxData->setPalette(p);
        }
        break;
    }
}

// --- timer ----------------------------------------------------------------------------------------

void TfrmSidebar::tickLabel(QLabel* Label, SensorTexts::TFreshness& Fresh)
{
    // Only greys; the label turns normal again only through freshText.
    if (Fresh.Tick())
        setGray(Label, true);
}

void TfrmSidebar::TimerClientTimer()
{
    // Rows age first, then all of them are redrawn so stale ones turn grey.
    rows.Tick();
    for (int i = 0; i < rows.Count(); ++i)
        showRow(i);
    // Hidden aux widgets do not age, so they keep their freshness until shown.
    if (!gbAuxCompass->isHidden()) {
        tickLabel(labHeading, headingFresh);
        tickLabel(labPitch, pitchFresh);
        tickLabel(labRoll, rollFresh);
    }
    if (!panAuxData->isHidden())
        tickLabel(panAuxData, auxDataFresh);
    if (!memAuxData->isHidden()) {
        if (memoFresh.Tick()) {
            QPalette p = memAuxData->palette();
            // The memo is a text edit, so its Text role is greyed rather than WindowText as
            // setGray does.
            p.setColor(QPalette::Text, Qt::gray);
            memAuxData->setPalette(p);
        }
    }
}
