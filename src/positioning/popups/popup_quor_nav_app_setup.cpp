/*
 * Builds the positioning window's navigation setup popup: hint, ID code, responder, transponder
 * and beep controls whose clicks go to TQuorNavAppSetup, which shows its state back through the
 * Show methods. The logic reaches the window only through a host. The window's host is wrapped in
 * a guard that follows the data object through a QPointer, so once the window is destroyed the
 * guard reports no node, hints on and beeping off, and drops every write.
 */
#include "positioning/popups/popup_quor_nav_app_setup.h"

#include "positioning/popups/quor_nav_app_setup_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Hands the logic the window only while the window lives: a popup released after its window
// writes nothing back.
struct TfrmPopupQuorNavAppSetup::THostGuard : TQuorNavAppSetupHost
{
    // dynamic_cast finds the host interface on the data object; any other object leaves host null.
    THostGuard(QObject* Data) : data(Data), host(dynamic_cast<TQuorNavAppSetupHost*>(Data)) {}

    // data nulls itself when the window is destroyed, while host is a plain pointer into that same
    // object, so every call checks data first.
    TQuorNavAppSetupHost* live() const { return data ? host : nullptr; }
    TConQuorNav* QuorNavNode() override { return live() ? host->QuorNavNode() : nullptr; }
    // With the window gone, hints read as shown.
    bool ShowHint() const override { return live() ? host->ShowHint() : true; }
    void SetShowHint(bool On) override
    {
        if (live())
            host->SetShowHint(On);
    }
    bool BeepOnPingOk() const override { return live() && host->BeepOnPingOk(); }
    void SetBeepOnPingOk(bool On) override
    {
        if (live())
            host->SetBeepOnPingOk(On);
    }
    void USBLPPIPlotSnailChange() override
    {
        if (live())
            host->USBLPPIPlotSnailChange();
    }

    QPointer<QObject> data;
    TQuorNavAppSetupHost* host;
};

std::unique_ptr<TQuorNavAppSetupHost> TfrmPopupQuorNavAppSetup::windowHost(QObject* Data)
{
    auto guard = std::make_unique<THostGuard>(Data);
    // Null Data passes the assertion; any other non-host object fails it in debug builds and
    // yields no host otherwise.
    Q_ASSERT_X(!Data || guard->host, "TfrmPopupQuorNavAppSetup", "the data object is not the positioning window");
    if (!guard->host)
        return nullptr;
    return guard;
}

// Delegates with the window's guarded host; the longer constructor lets a caller give its own
// name, caption and host.
TfrmPopupQuorNavAppSetup::TfrmPopupQuorNavAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopupQuorNavAppSetup(Owner, Data, QStringLiteral("TfrmPopupQuorNavAppSetup"), QStringLiteral("Nav Setup"),
                               windowHost(Data))
{
}

TfrmPopupQuorNavAppSetup::TfrmPopupQuorNavAppSetup(QWidget* Owner, QObject* Data, const QString& Name,
                                                   const QString& Caption, std::unique_ptr<TQuorNavAppSetupHost> Host)
    : TfrmPopupAppSetup(Owner, Data, Name), host(std::move(Host))
{
    setWindowTitle(Caption);
    // setup gets a plain pointer to the host, which host keeps owning; it is made before the
    // controls whose lambdas call it.
    setup = std::make_unique<TQuorNavAppSetup>(*this, host.get());

    chkHints = NewSetupBox(this, QStringLiteral("chkHints"), QStringLiteral("Show Hints"), true);
    connect(chkHints, &QCheckBox::clicked, this, [this](bool On) { setup->HintsClicked(On); });
    column->addWidget(chkHints);

    ckgrp_Xpdrs = new QGroupBox(QStringLiteral("Transponder Selection"), this);
    ckgrp_Xpdrs->setObjectName(QStringLiteral("ckgrp_Xpdrs"));
    xpdrGrid = new QGridLayout(ckgrp_Xpdrs);
    // The transponder group starts hidden until ShowTransponderList makes it visible.
    ckgrp_Xpdrs->hide();
    column->addWidget(ckgrp_Xpdrs);

    gb_Select = new QGroupBox(QStringLiteral("Select"), this);
    gb_Select->setObjectName(QStringLiteral("gb_Select"));
    auto* select = new QVBoxLayout(gb_Select);
    auto* idLabel = new QLabel(QStringLiteral("Transponder ID Setting"), gb_Select);
    select->addWidget(idLabel);
    cb_IDBitCodes = new QComboBox(gb_Select);
    cb_IDBitCodes->setObjectName(QStringLiteral("cb_IDBitCodes"));
    idLabel->setBuddy(cb_IDBitCodes);
    // activated comes only from the operator's choice, not from the setCurrentIndex in
    // ShowIdCodes, so showing a code is not taken as a change.
    connect(cb_IDBitCodes, &QComboBox::activated, this, [this](int Index) { setup->IdCodeChanged(Index); });
    select->addWidget(cb_IDBitCodes);
    ck_Resp = NewSetupBox(gb_Select, QStringLiteral("ck_Resp"), QStringLiteral("Responder R0"), false);
    connect(ck_Resp, &QCheckBox::clicked, this, [this](bool On) { setup->ResponderClicked(On); });
    select->addWidget(ck_Resp);
    column->addWidget(gb_Select);

    ck_BeepOnPingOk = NewSetupBox(this, QStringLiteral("ck_BeepOnPingOk"), QStringLiteral("BeepOnPingOk"), false);
    connect(ck_BeepOnPingOk, &QCheckBox::clicked, this, [this](bool On) { setup->BeepClicked(On); });
    column->addWidget(ck_BeepOnPingOk);

    // Create comes after every control exists, so any Show method it reaches finds its widget.
    setup->Create();
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupQuorNavAppSetup::~TfrmPopupQuorNavAppSetup()
{
    // The logic gets its Close while the controls still exist.
    setup->Close();
}

void TfrmPopupQuorNavAppSetup::ShowHints(bool On)
{
    const QSignalBlocker b(chkHints);
    chkHints->setChecked(On);
}

void TfrmPopupQuorNavAppSetup::ShowIdCodes(const QStringList& Names, int Index, bool Enabled)
{
    const QSignalBlocker b(cb_IDBitCodes);
    cb_IDBitCodes->clear();
    cb_IDBitCodes->addItems(Names);
    cb_IDBitCodes->setCurrentIndex(Index);
    cb_IDBitCodes->setEnabled(Enabled);
}

void TfrmPopupQuorNavAppSetup::ShowTransponderList(bool Visible, int Columns, const QStringList& Items)
{
    // Deleting each old box also takes it out of the grid before the new list is laid out.
    for (QCheckBox* box : xpdrBoxes)
        delete box;
    xpdrBoxes.clear();
    ckgrp_Xpdrs->setVisible(Visible);
    xpdrColumns = Columns;
    for (int i = 0; i < Items.size(); ++i) {
        auto* box = new QCheckBox(Items[i], ckgrp_Xpdrs);
        box->setObjectName(QStringLiteral("ckXpdr%1").arg(i + 1));
        // i is captured by value, so each box reports its own index; i = 5 with 4 columns sits at
        // row 1, column 1.
        connect(box, &QCheckBox::clicked, this, [this, i](bool On) { setup->TransponderToggled(i, On); });
        xpdrGrid->addWidget(box, i / Columns, i % Columns);
        xpdrBoxes.push_back(box);
    }
}

void TfrmPopupQuorNavAppSetup::ShowSelection(bool Responder, const std::vector<bool>& Transponders)
{
    ck_Resp->setChecked(Responder);
    // Boxes past the end of the given flags are unchecked; flags past the last box are ignored.
    for (size_t i = 0; i < xpdrBoxes.size(); ++i)
        xpdrBoxes[i]->setChecked(i < Transponders.size() && Transponders[i]);
}

void TfrmPopupQuorNavAppSetup::ShowResponderEnabled(bool On)
{
    ck_Resp->setEnabled(On);
}

void TfrmPopupQuorNavAppSetup::ShowTransponderGroupEnabled(bool On)
{
    ckgrp_Xpdrs->setEnabled(On);
}

void TfrmPopupQuorNavAppSetup::ShowBeepOnPingOk(bool On)
{
    ck_BeepOnPingOk->setChecked(On);
}
