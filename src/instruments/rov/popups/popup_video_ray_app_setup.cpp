/*
 * Builds the ROV setup popup's widgets and wires each one to TRovSetup, which holds the logic and
 * answers through the TRovSetupView overrides further down. The constructor makes the host guard,
 * then the setup object, then every widget, and calls Create only after all boxes and labels
 * exist, since Create fills them at once. The view setters only display; user actions reach the
 * logic solely through the connected lambdas.
 */
#include "instruments/rov/popups/popup_video_ray_app_setup.h"

#include "instruments/rov/popups/rov_setup_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

// Hands the logic the pane's form only while the form lives: a popup released after its form
// writes nothing back to it.
struct TfrmPopupVideoRayAppSetup::THostGuard : TRovSetupHost
{
    // host is cast once from Data, while data is a QPointer on the same object, so live() turns
    // null as soon as the form is destroyed and no call reaches a dangling host.
    explicit THostGuard(QObject* Data) : data(Data), host(dynamic_cast<TRovSetupHost*>(Data)) {}

    TRovSetupHost* live() const { return data ? host : nullptr; }
    TRegistryCtrl* SettingsStore() override { return live() ? host->SettingsStore() : nullptr; }
    QString ControlMapKey() const override { return live() ? host->ControlMapKey() : QString(); }
    // Without a live form each answer matches TRovSetup's own no-host defaults: no store, an empty
    // key, hints shown.
    bool ShowHint() const override { return live() ? host->ShowHint() : true; }
    void SetShowHint(bool On) override
    {
        if (live())
            host->SetShowHint(On);
    }

    QPointer<QObject> data;
    TRovSetupHost* host;
};

TfrmPopupVideoRayAppSetup::TfrmPopupVideoRayAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), host(std::make_unique<THostGuard>(Data))
{
    Q_ASSERT_X(!Data || host->host, "TfrmPopupVideoRayAppSetup", "the data object is not the ROV pane's form");
    setObjectName(QStringLiteral("TfrmPopupVideoRayAppSetup"));
    setWindowTitle(QStringLiteral("ROV Setup"));
    // When Data is not a host, TRovSetup gets nullptr rather than the guard, so it takes its
    // no-host paths instead of receiving empty answers.
    setup = std::make_unique<TRovSetup>(*this, host->host ? host.get() : nullptr);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, CaptionHeight + 4, 4, 4);
    ck_Hints = new QCheckBox(QStringLiteral("Show Hints"), this);
    ck_Hints->setObjectName(QStringLiteral("ck_Hints"));
    connect(ck_Hints, &QCheckBox::clicked, this, [this](bool On) { setup->HintsClicked(On); });
    column->addWidget(ck_Hints);

    pageCtrl = new QTabWidget(this);
    pageCtrl->setObjectName(QStringLiteral("PageCtrl"));
    column->addWidget(pageCtrl);

    auto* joyPage = new QWidget(pageCtrl);
    joyPage->setObjectName(QStringLiteral("joyStick_sht"));
    auto* joyColumn = new QVBoxLayout(joyPage);
    ProductName_lbl = new QLabel(joyPage);
    ProductName_lbl->setObjectName(QStringLiteral("ProductName_lbl"));
    joyColumn->addWidget(ProductName_lbl);
    DevType_lbl = new QLabel(joyPage);
    DevType_lbl->setObjectName(QStringLiteral("DevType_lbl"));
    joyColumn->addWidget(DevType_lbl);
    auto* controls = new QGroupBox(QStringLiteral("Vehicle Controls"), joyPage);
    auto* controlsForm = new QFormLayout(controls);
    for (int i = 0; i < TRovSetup::BoxCount; ++i) {
        const TRovSetup::TBoxDef& def = TRovSetup::Boxes[size_t(i)];
        auto* box = new QComboBox(controls);
        box->setObjectName(QString::fromLatin1(def.Name));
        // Each lambda captures its own index i, so every box reports its own slot; activated fires
        // on a user's choice, not on the setCurrentIndex in ShowBox.
        connect(box, &QComboBox::activated, this, [this, i](int Item) { setup->BoxChanged(i, Item); });
        controlsForm->addRow(QString::fromLatin1(def.Label), box);
        boxes[size_t(i)] = box;
    }
    joyColumn->addWidget(controls);
    CtrlPnl_bt = new QPushButton(QStringLiteral("Run Control Panel"), joyPage);
    CtrlPnl_bt->setObjectName(QStringLiteral("CtrlPnl_bt"));
    // Stays disabled until Create reports whether the joystick input offers a control panel.
    CtrlPnl_bt->setEnabled(false);
    connect(CtrlPnl_bt, &QPushButton::clicked, this, [this] { setup->ControlPanelClicked(); });
    joyColumn->addWidget(CtrlPnl_bt);
    pageCtrl->addTab(joyPage, QStringLiteral("Joytick"));

    auto* testPage = new QWidget(pageCtrl);
    testPage->setObjectName(QStringLiteral("Test"));
    auto* testColumn = new QVBoxLayout(testPage);
    auto* test = new QGroupBox(QStringLiteral("Control Test"), testPage);
    auto* testLabelColumn = new QVBoxLayout(test);
    for (int i = 0; i < TRovSetup::TestLabelCount; ++i) {
        const TRovSetup::TTestLabelDef& def = TRovSetup::TestLabels[size_t(i)];
        auto* label = new QLabel(QString::fromLatin1(def.Text), test);
        label->setObjectName(QString::fromLatin1(def.Name));
        testLabelColumn->addWidget(label);
        testLabels[size_t(i)] = label;
    }
    testColumn->addWidget(test);
    pageCtrl->addTab(testPage, QStringLiteral("Test"));

    // Each 100 ms tick calls TestTick while the timer runs; PageChanged decides when it runs.
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, [this] { setup->TestTick(); });
    connect(pageCtrl, &QTabWidget::currentChanged, this, [this](int Page) { setup->PageChanged(Page); });

    // Create runs last because it fills the labels and boxes made above and starts or stops the
    // timer through the view.
    setup->Create();
    adjustSize();
    SetClientSize(QSize(width(), height() - CaptionHeight));
}

TfrmPopupVideoRayAppSetup::~TfrmPopupVideoRayAppSetup()
{
    // The timer stops first so no tick polls the map while Close saves and releases it.
    timer.stop();
    setup->Close();
}

void TfrmPopupVideoRayAppSetup::ShowHints(bool On)
{
    const QSignalBlocker b(ck_Hints);
    ck_Hints->setChecked(On);
}

void TfrmPopupVideoRayAppSetup::ShowDevice(const QString& Product, const QString& Type)
{
    ProductName_lbl->setText(Product);
    DevType_lbl->setText(Type);
}

void TfrmPopupVideoRayAppSetup::ShowBox(int Index, const QStringList& Items, int Chosen)
{
    // Index is not range-checked; it must lie in 0..BoxCount-1.
    QComboBox* box = boxes[size_t(Index)];
    const QSignalBlocker b(box);
    box->clear();
    box->addItems(Items);
    // Chosen indexes the new list; the blocker keeps clear, addItems and the selection from
    // emitting index-change signals.
    box->setCurrentIndex(Chosen);
}

void TfrmPopupVideoRayAppSetup::ShowControlPanelEnabled(bool On)
{
    CtrlPnl_bt->setEnabled(On);
}

void TfrmPopupVideoRayAppSetup::RunTestTimer(bool On)
{
    if (On)
        timer.start();
    else
        timer.stop();
}

void TfrmPopupVideoRayAppSetup::ShowTestValue(int Label, const QString& Text)
{
    // Label is not range-checked; it must lie in 0..TestLabelCount-1.
    testLabels[size_t(Label)]->setText(Text);
}
