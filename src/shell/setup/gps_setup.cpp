/*
 * Builds the GPS setup dialog over the GPS settings of a TConGlobals node and writes each control
 * change straight into those settings. The constructor fills every control from the settings
 * before connecting any signal, so building the dialog writes nothing back. The pure
 * UpdateControls works out from the check box, the grid choice and the ellipsoid index which
 * conversion controls are enabled and which group is shown. applyControlState puts that result on
 * the widgets after each change that matters and once at the end of construction.
 */
#include "shell/setup/gps_setup.h"

#include "sensors/con_globals.h"
#include "sensors/merc_defs.h"
#include "shell/main_window_host.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Makes a combo box under Parent, with Name as its object name, filled with Items and showing
// Index.
QComboBox* gpsSetupList(QWidget* Parent, const char* Name, const QStringList& Items, int Index)
{
    auto* cb = new QComboBox(Parent);
    cb->setObjectName(QLatin1String(Name));
    cb->addItems(Items);
    // A stored code outside the list shows no item and stays stored until one is chosen.
    cb->setCurrentIndex(Index >= 0 && Index < Items.size() ? Index : -1);
    return cb;
}

} // namespace

// The ellipsoid list is enabled only with conversion on and UTM chosen, the vertical datum only
// with conversion on and the national grid chosen. The grid radios follow the check box alone, and
// the shown group follows the grid choice even when conversion is off. E.g. LLtoEN true and IsUTM
// false give ellipsoid off, datum on, the national grid group shown, radios on and no area text.
TfrmGPSSetup::TControlState TfrmGPSSetup::UpdateControls(bool LLtoEN, bool IsUTM, int EllipsoidIndex)
{
    TControlState s;
    s.EllipsoidEnabled = LLtoEN && IsUTM;
    s.VertDatumEnabled = LLtoEN && !IsUTM;
    s.UtmShown = IsUTM;
    s.GridChoiceEnabled = LLtoEN;
    // Area text only when the ellipsoid list is enabled and the index lies inside the table; -1 or
    // any out-of-range index leaves it empty.
    if (s.EllipsoidEnabled && EllipsoidIndex >= 0 && EllipsoidIndex < MercDefs::EllipsoidCount)
        s.AreaText = QString::fromLatin1(MercDefs::Ellipsoids[size_t(EllipsoidIndex)].Areas);
    return s;
}

TfrmGPSSetup::TfrmGPSSetup(TConGlobals& Globals, QWidget* Parent) : QDialog(Parent), globals(Globals)
{
    setObjectName(QStringLiteral("frmGPSSetup"));
    setWindowTitle(QStringLiteral("GPS Setup"));
    setWindowFlag(Qt::Tool);
    TGPSSettings& gps = globals.GPS;

    auto* gbMessages = new QGroupBox(QStringLiteral(" Select Message "), this);
    // A list's index is the stored code, both here and in the store handlers below, so each item
    // order matches the codes the settings hold.
    cbLatLon = gpsSetupList(gbMessages, "cbLatLon", {QStringLiteral("None"), QStringLiteral("$GPGLL"),
        QStringLiteral("$GPRMC"), QStringLiteral("$GPGGA")}, gps.LatLonMsg);
    cbCogSog = gpsSetupList(gbMessages, "cbCogSog", {QStringLiteral("None"), QStringLiteral("$GPRMC"),
        QStringLiteral("$GPVTG")}, gps.CogSogMsg);
    cbHeading = gpsSetupList(gbMessages, "cbHeading", {QStringLiteral("None"), QStringLiteral("$GPHDT")},
        gps.HeadingMsg);
    cbSetTime = gpsSetupList(gbMessages, "cbSetTime", {QStringLiteral("None"), QStringLiteral("$GPGLL"),
        QStringLiteral("$GPRMC"), QStringLiteral("$GPGGA"), QStringLiteral("$GPZDA")}, gps.SetTimeMsg);
    auto* messages = new QGridLayout(gbMessages);
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Lat/Lon", cbLatLon}, {"Cog/Sog", cbCogSog}, {"Heading", cbHeading}, {"System Time", cbSetTime}};
    int row = 0;
    for (const auto& [caption, list] : rows) {
        messages->addWidget(new QLabel(QLatin1String(caption), gbMessages), row, 0);
        messages->addWidget(list, row++, 1);
    }

    ckbLLtoEN = new QCheckBox(QStringLiteral("Lat/Lon to E/N "), this);
    ckbLLtoEN->setObjectName(QStringLiteral("ckbLLtoEN"));
    ckbLLtoEN->setChecked(gps.LLtoEN);
    radUTM = new QRadioButton(QStringLiteral("UTM"), this);
    radUTM->setObjectName(QStringLiteral("radUTM"));
    radOSGB = new QRadioButton(QStringLiteral("OSGB (from ETRS89/WGS84)"), this);
    radOSGB->setObjectName(QStringLiteral("radOSGB"));
    auto* grids = new QButtonGroup(this);
    grids->addButton(radUTM);
    grids->addButton(radOSGB);
    // Both radios are set before their toggled connection exists, so this writes nothing back.
    radUTM->setChecked(gps.IsUTM);
    radOSGB->setChecked(!gps.IsUTM);

    QStringList ellipsoids;
    // The list follows MercDefs::EllipsoidNames order, and UpdateControls uses the same index into
    // MercDefs::Ellipsoids for the area text.
    for (const char* name : MercDefs::EllipsoidNames)
        ellipsoids << QString::fromLatin1(name);
    conversions = new QStackedWidget(this);
    gbUTM = new QGroupBox(QStringLiteral(" UTM Conversion "), conversions);
    gbUTM->setObjectName(QStringLiteral("gbUTM"));
    cbEllipsoid = gpsSetupList(gbUTM, "cbEllipsoid", ellipsoids, gps.Ellipsoid);
    stEllipsoidAreas = new QLabel(gbUTM);
    stEllipsoidAreas->setObjectName(QStringLiteral("stEllipsoidAreas"));
    stEllipsoidAreas->setWordWrap(true);
    auto* utm = new QVBoxLayout(gbUTM);
    utm->addWidget(cbEllipsoid);
    utm->addWidget(stEllipsoidAreas);
    utm->addStretch();

    gbOSGB = new QGroupBox(QStringLiteral(" OSGB36 Conversion "), conversions);
    gbOSGB->setObjectName(QStringLiteral("gbOSGB"));
    auto* transform = new QLabel(QStringLiteral("Grid position and height by the national grid transform (OSTN15, on PROJ)"), gbOSGB);
    transform->setObjectName(QStringLiteral("lbTransform"));
    transform->setWordWrap(true);
    cbVertDatum = gpsSetupList(gbOSGB, "cbVertDatum", {QStringLiteral("Newlyn"),
        QStringLiteral("St Marys (Scilly Isles)"), QStringLiteral("Douglas02 (Isle of Man)"),
        QStringLiteral("Stornoway (Outer Hebrid)"), QStringLiteral("St Kilda"),
        QStringLiteral("Lerwick (Shetland Isles)"), QStringLiteral("Newlyn (Orkney only)"),
        QStringLiteral("Fair Isle"), QStringLiteral("Flannan Isles"), QStringLiteral("North Rona"),
        QStringLiteral("Sule Skerry"), QStringLiteral("Foula")}, gps.VertDatum);
    auto* osgb = new QVBoxLayout(gbOSGB);
    osgb->addWidget(transform);
    osgb->addWidget(cbVertDatum);
    osgb->addStretch();
    // Page order doesn't matter: applyControlState picks the page by widget, not by index.
    conversions->addWidget(gbUTM);
    conversions->addWidget(gbOSGB);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* gridChoice = new QHBoxLayout;
    gridChoice->addWidget(radUTM);
    gridChoice->addWidget(radOSGB);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbMessages);
    layout->addWidget(ckbLLtoEN);
    layout->addLayout(gridChoice);
    layout->addWidget(conversions);
    layout->addWidget(buttons);

    // Every change goes into the node at once.
    const auto store = [this](QComboBox* List, int TGPSSettings::*Field) {
        connect(List, &QComboBox::currentIndexChanged, this, [this, Field](int Index) {
            if (Index >= 0)
                globals.GPS.*Field = Index;
        });
    };
    store(cbLatLon, &TGPSSettings::LatLonMsg);
    store(cbCogSog, &TGPSSettings::CogSogMsg);
    store(cbHeading, &TGPSSettings::HeadingMsg);
    store(cbSetTime, &TGPSSettings::SetTimeMsg);
    store(cbVertDatum, &TGPSSettings::VertDatum);
    store(cbEllipsoid, &TGPSSettings::Ellipsoid);
    // Connected after the store above, so Ellipsoid is written first; applyControlState reads the
    // list's index itself anyway.
    connect(cbEllipsoid, &QComboBox::currentIndexChanged, this, [this] { applyControlState(); });
    connect(ckbLLtoEN, &QCheckBox::toggled, this, [this](bool Checked) {
        globals.GPS.LLtoEN = Checked;
        applyControlState();
    });
    // Only UTM is watched: in the exclusive group, choosing OSGB unchecks UTM, so this one signal
    // sets IsUTM both ways.
    connect(radUTM, &QRadioButton::toggled, this, [this](bool Checked) {
        globals.GPS.IsUTM = Checked;
        applyControlState();
    });

    // Sets the starting enabled state and page, since no handler ran while the controls were
    // filled.
    applyControlState();
}

void TfrmGPSSetup::applyControlState()
{
    const TControlState s = UpdateControls(globals.GPS.LLtoEN, globals.GPS.IsUTM, cbEllipsoid->currentIndex());
    cbEllipsoid->setEnabled(s.EllipsoidEnabled);
    cbVertDatum->setEnabled(s.VertDatumEnabled);
    conversions->setCurrentWidget(s.UtmShown ? gbUTM : gbOSGB);
    radUTM->setEnabled(s.GridChoiceEnabled);
    radOSGB->setEnabled(s.GridChoiceEnabled);
    stEllipsoidAreas->setText(s.AreaText);
}

void ShowGPSSetup(TConGlobals& Globals)
{
    QWidget* parent = MainWindowDialogParent();
    TfrmGPSSetup dialog(Globals, parent);
    // Sized before it is placed, so its rect is final when it is centred on the parent's geometry;
    // with no parent Qt places it. exec blocks until the dialog closes, and the stack object goes
    // away on return.
    dialog.adjustSize();
    if (parent)
        dialog.move(parent->geometry().center() - dialog.rect().center());
    dialog.exec();
}
