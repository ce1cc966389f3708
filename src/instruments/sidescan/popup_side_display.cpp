/*
 * Builds the Display popup, which edits the sidescan plot's grid, range labels, scroll, detect
 * count and millisecond scale, plus an Event group with two event types, an interval and manual
 * text. The constructor creates and lays out the controls, then fills them from the plot with
 * fill(). Signals are connected only after that, so the setChecked and setValue calls made while
 * loading do not write back through edit(). Each handler passes edit() a lambda that sets one plot
 * property. manualTextState enables the manual-text field and the Annotate button according to
 * both selected event types, and annotate copies the text into the manual event slots.
 */
#include "instruments/sidescan/popup_side_display.h"

#include "instruments/sidescan/side_popup_logic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The position of each entry is its combo index, and that index is cast straight to TEventType, so
// the order must follow the enum; the size is fixed by SideEventTypeCount.
constexpr std::array<const char*, SideEventTypeCount> PopupSideDisplayEventTypes = {
    "None", "PC DateTime", "Manual Text", "Remote Text", "GPS E/N", "GPS Lat/Lon", "GPS UTC Time"};

QCheckBox* popupSideDisplayCheck(QWidget* Parent, const char* Name, const char* Caption, const char* Hint)
{
    auto* c = new QCheckBox(QString::fromUtf8(Caption), Parent);
    c->setObjectName(QLatin1String(Name));
    // An empty Hint gives no tooltip; Hint is dereferenced, so it must not be null.
    if (*Hint)
        c->setToolTip(QString::fromUtf8(Hint));
    return c;
}

QSpinBox* popupSideDisplaySpin(QWidget* Parent, const char* Name, int Min, int Max, const char* Hint)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(QLatin1String(Name));
    s->setKeyboardTracking(false);   // a number counts once entered, and only inside the range
    s->setRange(Min, Max);
    if (*Hint)
        s->setToolTip(QString::fromUtf8(Hint));
    return s;
}

QComboBox* popupSideDisplayTypes(QWidget* Parent, const char* Name)
{
    auto* c = new QComboBox(Parent);
    c->setObjectName(QLatin1String(Name));
    for (const char* t : PopupSideDisplayEventTypes)
        c->addItem(QLatin1String(t));
    return c;
}

} // namespace

TfrmPopupSidescanDisplay::TfrmPopupSidescanDisplay(QWidget* Owner, QObject* Data) : TfrmPopupSidePlot(Owner, Data)
{
    setObjectName(QStringLiteral("TfrmPopupSidescanDisplay"));
    setWindowTitle(QStringLiteral("Display"));
    chkGridOn = popupSideDisplayCheck(this, "chkGridOn", "Grid", "Toggle Grid Display");
    // Allows 1 to 9 grid divisions.
    seNGrid = popupSideDisplaySpin(this, "seNGrid", 1, 9, "Number of Grids");
    chkRangeLabelsOn = popupSideDisplayCheck(this, "chkRangeLabelsOn", "Rng Labels", "Toggle Range Label Display");
    seScrollFactor = popupSideDisplaySpin(this, "seScrollFactor", SideMinScrollFactor, SideMaxScrollFactor,
                                          "Scroll Amount (lines)");
    chkScrollAuto = popupSideDisplayCheck(this, "chkScrollAuto", "Auto", "Auto Scroll");
    ckDisplayScaleAsMsecs = popupSideDisplayCheck(this, "ckDisplayScaleAsMsecs", "Msec Scale", "");
    // Allows 0, down to no detects plotted.
    se_NDetects = popupSideDisplaySpin(this, "se_NDetects", 0, SideMaxDetects, "");

    auto* grpEvent = new QGroupBox(QStringLiteral(" Event "), this);
    grpEvent->setObjectName(QStringLiteral("grpEvent"));
    chkEventOn = popupSideDisplayCheck(grpEvent, "chkEventOn", "Event On", "");
    chkEventLineOn = popupSideDisplayCheck(grpEvent, "chkEventLineOn", "Line", "Toggle Event Line Display");
    chkEventTextOn = popupSideDisplayCheck(grpEvent, "chkEventTextOn", "Text", "Toggle Event Text Display");
    cmbEventType = popupSideDisplayTypes(grpEvent, "cmbEventType");
    cmbEvent2Type = popupSideDisplayTypes(grpEvent, "cmbEvent2Type");
    seEventInterval = popupSideDisplaySpin(grpEvent, "seEventInterval", 1, 60, "Event Interval (secs)");
    // This is real text, not a placeholder, so pressing Annotate without editing sends this
    // sentence.
    edEventText = new QLineEdit(QStringLiteral("Enter Manual Text Here"), grpEvent);
    edEventText->setObjectName(QStringLiteral("edEventText"));
    edEventText->setToolTip(QStringLiteral("Enter Manual Text Here"));
    btnEventAdd = new QPushButton(QStringLiteral("Annotate"), grpEvent);
    btnEventAdd->setObjectName(QStringLiteral("btnEventAdd"));

    auto* top = new QGridLayout(this);
    top->setContentsMargins(4, CaptionHeight + 2, 4, 4);
    top->setSpacing(2);
    top->addWidget(chkGridOn, 0, 0);
    top->addWidget(seNGrid, 0, 1);
    top->addWidget(chkRangeLabelsOn, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Scroll"), this), 1, 0);
    top->addWidget(seScrollFactor, 1, 1);
    top->addWidget(chkScrollAuto, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("NDetects"), this), 2, 0);
    top->addWidget(se_NDetects, 2, 1);
    top->addWidget(ckDisplayScaleAsMsecs, 2, 2);
    // The event group spans all three columns of the fourth row.
    top->addWidget(grpEvent, 3, 0, 1, 3);
    auto* ev = new QGridLayout(grpEvent);
    ev->setSpacing(2);
    ev->addWidget(chkEventOn, 0, 0);
    ev->addWidget(chkEventLineOn, 0, 1);
    ev->addWidget(chkEventTextOn, 0, 2);
    ev->addWidget(new QLabel(QStringLiteral("Event Text1"), grpEvent), 1, 0);
    ev->addWidget(cmbEventType, 1, 1, 1, 2);
    ev->addWidget(new QLabel(QStringLiteral("Event Text2"), grpEvent), 2, 0);
    ev->addWidget(cmbEvent2Type, 2, 1, 1, 2);
    ev->addWidget(new QLabel(QStringLiteral("Event Interval"), grpEvent), 3, 0);
    ev->addWidget(seEventInterval, 3, 1);
    ev->addWidget(new QLabel(QStringLiteral("Secs"), grpEvent), 3, 2);
    ev->addWidget(edEventText, 4, 0, 1, 2);
    ev->addWidget(btnEventAdd, 4, 2);
    SetClientSize(QSize(ClientWidth, ClientHeight));

    fill([this](TSidePlot& p) {
        chkGridOn->setChecked(p.GridOn());
        seNGrid->setValue(p.NGrid());
        chkRangeLabelsOn->setChecked(p.RangeLabelsOn());
        seScrollFactor->setValue(p.ScrollFactor());
        chkScrollAuto->setChecked(p.AutoScroll);
        // The scroll factor can't be edited while auto scroll is on; the chkScrollAuto handler
        // keeps this in step later.
        seScrollFactor->setEnabled(!p.AutoScroll);
        // The msec option appears only when the plot has ScaleMSecsOn; it is still checked from
        // the plot either way.
        ckDisplayScaleAsMsecs->setVisible(p.ScaleMSecsOn);
        ckDisplayScaleAsMsecs->setChecked(p.DisplayScaleAsMsecs());
        se_NDetects->setValue(p.NDetectsToPlot);
        chkEventOn->setChecked(p.EventOn());
        chkEventLineOn->setChecked(p.EventLineOn());
        chkEventTextOn->setChecked(p.EventTextOn());
        cmbEventType->setCurrentIndex(p.EventType());
        cmbEvent2Type->setCurrentIndex(p.Event2Type());
        seEventInterval->setValue(p.EventInterval());
    });
    // Runs after fill, so it sees the plot's event types rather than the combos' default index 0.
    manualTextState();

    connect(chkGridOn, &QCheckBox::toggled, this, [this](bool on) { edit([on](TSidePlot& p) { p.SetGridOn(on); }); });
    connect(seNGrid, &QSpinBox::valueChanged, this, [this](int v) { edit([v](TSidePlot& p) { p.SetNGrid(v); }); });
    connect(chkRangeLabelsOn, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TSidePlot& p) { p.SetRangeLabelsOn(on); }); });
    connect(seScrollFactor, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](TSidePlot& p) { p.SetScrollFactor(v); }); });
    // Turning auto scroll off pushes the spinbox's current value back into the plot, so the manual
    // factor matches what is shown.
    connect(chkScrollAuto, &QCheckBox::toggled, this, [this](bool on) {
        edit([this, on](TSidePlot& p) {
            p.AutoScroll = on;
            seScrollFactor->setEnabled(!on);
            if (!on)
                p.SetScrollFactor(seScrollFactor->value());
        });
    });
    connect(ckDisplayScaleAsMsecs, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TSidePlot& p) { p.SetDisplayScaleAsMsecs(on); }); });
    // Sets the field directly, with no setter, unlike the other controls.
    connect(se_NDetects, &QSpinBox::valueChanged, this, [this](int v) { edit([v](TSidePlot& p) { p.NDetectsToPlot = v; }); });
    connect(chkEventOn, &QCheckBox::toggled, this, [this](bool on) { edit([on](TSidePlot& p) { p.SetEventOn(on); }); });
    connect(chkEventLineOn, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TSidePlot& p) { p.SetEventLineOn(on); }); });
    connect(chkEventTextOn, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](TSidePlot& p) { p.SetEventTextOn(on); }); });
    connect(cmbEventType, &QComboBox::currentIndexChanged, this, [this](int i) {
        edit([i](TSidePlot& p) { p.SetEventType(TEventType(i)); });
        // Refreshes after the edit so the field and button follow the new type, whether or not the
        // plot accepted it.
        manualTextState();
    });
    connect(cmbEvent2Type, &QComboBox::currentIndexChanged, this, [this](int i) {
        edit([i](TSidePlot& p) { p.SetEvent2Type(TEventType(i)); });
        manualTextState();
    });
    connect(seEventInterval, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](TSidePlot& p) { p.SetEventInterval(v); }); });
    connect(btnEventAdd, &QPushButton::clicked, this, [this] { annotate(); });
}

// Decides from both combo selections, not from the plot, so it always reflects what the user sees.
void TfrmPopupSidescanDisplay::manualTextState()
{
    const bool on = SidePopupLogic::ManualTextEnabled(TEventType(cmbEventType->currentIndex()),
                                                      TEventType(cmbEvent2Type->currentIndex()));
    edEventText->setEnabled(on);
    btnEventAdd->setEnabled(on);
}

// Reads the event types from the plot. The text goes to each slot set to etTxtManual, to both
// slots if both are, and to none if neither is.
void TfrmPopupSidescanDisplay::annotate()
{
    edit([this](TSidePlot& p) {
        if (p.EventType() == etTxtManual)
            p.SetEventText(edEventText->text());
        if (p.Event2Type() == etTxtManual)
            p.SetEvent2Text(edEventText->text());
    });
}
