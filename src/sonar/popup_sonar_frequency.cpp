/*
 * Builds the Frequency popup for a head, with one of two panels shown. On the chirp panel, a
 * slider, a spin panel and a Reset button drive the sonar's FreqDev property. On the swept panel,
 * start and end kHz boxes are written into a copy of the head's user configuration and posted by
 * Send. Loaded chooses the panel by IsSweptHead and, for a swept head, reads the current sweep
 * from that copy. Ready keeps programmatic control changes from being written back.
 */
#include "sonar/popup_sonar_frequency.h"

#include "core/byte_order.h"
#include "core/con_head.h"
#include "core/sonar_units.h"
#include "sonar/con_basic_sonar.h"
#include "widgets/head_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The sweep in the configuration block: Hz, kept twice.
constexpr int SweepStartAt = 76, SweepEndAt = 80, SweepStartCopyAt = 47, SweepEndCopyAt = 51;

// The box ranges from 10 to 1000 kHz in steps of 5; Send reads its value and no handler follows
// its changes.
QSpinBox* kHzEdit(QWidget* parent, int value)
{
    auto* s = new QSpinBox(parent);
    s->setKeyboardTracking(false);
    s->setRange(10, 1000);
    s->setSingleStep(5);
    s->setValue(value);
    return s;
}

} // namespace

TfrmPopupSonarFrequency::TfrmPopupSonarFrequency(QWidget* Owner, QObject* Data) : TfrmPopupHead(Owner, Data)
{
    setWindowTitle(QStringLiteral("Frequency"));
    // The configuration is copied once here; Loaded reads it and Send writes it back without
    // reading the head again. With no head, cfg keeps its default.
    if (Head)
        cfg = Head->UserCfg();

    panChirp = new QWidget(this);
    tbFreqDev = new QSlider(Qt::Horizontal, panChirp);
    tbFreqDev->setRange(-1000, 1000);
    tbFreqDev->setTickInterval(100);
    tbFreqDev->setTickPosition(QSlider::TicksBelow);
    tbFreqDev->setPageStep(10);
    spFreqDev = new THeadSpinPanel(panChirp);
    spFreqDev->DispProp.IntParam = QStringLiteral("FreqDev");
    spFreqDev->DispProp.Format = QStringLiteral("%d kHz");
    spFreqDev->SetIncrement(10);
    spFreqDev->setToolTip(QStringLiteral("Frequency Deviation (Dbl Click to Zero)"));
    btnReset = new QPushButton(QStringLiteral("Reset"), panChirp);
    btnReset->setToolTip(QStringLiteral("Reset Frequency"));
    auto* chirp = new QVBoxLayout(panChirp);
    chirp->addWidget(tbFreqDev);
    chirp->addWidget(spFreqDev);
    chirp->addWidget(btnReset);

    panOdrinSonar = new QWidget(this);
    seCh1Start = kHzEdit(panOdrinSonar, 650);
    seCh1End = kHzEdit(panOdrinSonar, 700);
    btnSend = new QPushButton(QStringLiteral("Send"), panOdrinSonar);
    auto* swept = new QGridLayout(panOdrinSonar);
    swept->addWidget(new QLabel(QStringLiteral("OdrinSonar:"), panOdrinSonar), 0, 0, 1, 2);
    swept->addWidget(new QLabel(QStringLiteral("Start (kHz)"), panOdrinSonar), 1, 0);
    swept->addWidget(seCh1Start, 1, 1);
    swept->addWidget(new QLabel(QStringLiteral("End (kHz)"), panOdrinSonar), 2, 0);
    swept->addWidget(seCh1End, 2, 1);
    swept->addWidget(btnSend, 3, 0, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panChirp);
    layout->addWidget(panOdrinSonar);

    // Resolved once. The result is null when the head is not a TConBasicSonar, and then the
    // slider, the spin panel callback and Reset do nothing.
    auto* freqDev = [this]() -> TIntProp* {
        auto* s = qobject_cast<TConBasicSonar*>(Head.data());
        return s ? s->FreqDev() : nullptr;
    }();
    connect(tbFreqDev, &QSlider::valueChanged, this, [this, freqDev](int v) {
        if (Ready && freqDev)
            freqDev->SetValue(v);
    });
    // Copies the property's value onto the slider with Ready cleared, so the slider's valueChanged
    // does not write it back. The earlier Ready is restored rather than forced to true.
    spFreqDev->OnChanged = [this, freqDev](QObject*) {
        if (!freqDev)
            return;
        const bool was = Ready;
        Ready = false;
        tbFreqDev->setValue(freqDev->GetValue());
        Ready = was;
    };
    connect(btnReset, &QPushButton::clicked, this, [this, freqDev] {
        if (Ready && freqDev)
            freqDev->SetValue(0);
    });
    connect(btnSend, &QPushButton::clicked, this, [this] {
        if (Ready)
            Send();
    });
}

bool TfrmPopupSonarFrequency::IsSweptHead() const
{
    // The && chain reads UserCfg only when a head exists and is digital.
    return Head && Head->IsDigitalSonar && Head->UserCfg().GenericSubtype() == SweptSubtype;
}

void TfrmPopupSonarFrequency::Loaded()
{
    TfrmPopupHead::Loaded();
    const bool swept = IsSweptHead();
    panChirp->setVisible(!swept);
    panOdrinSonar->setVisible(swept);
    if (swept) {
        // Each field is four little-endian bytes at its offset. For example, 652600 Hz shows as
        // RoundInt(652.6) = 653 kHz, and a result outside 10..1000 is clamped by the box.
        const uint32_t start = LE::get32(cfg.Bytes.data() + SweepStartAt);
        const uint32_t end = LE::get32(cfg.Bytes.data() + SweepEndAt);
        Ready = false;
        seCh1Start->setValue(RoundInt(start / 1000.0));
        seCh1End->setValue(RoundInt(end / 1000.0));
        Ready = true;
        // Send stays disabled when either stored value is zero.
        btnSend->setEnabled(start != 0 && end != 0);
    }
}

void TfrmPopupSonarFrequency::Send()
{
    // The head may have been swapped for another kind since we opened.
    if (!IsSweptHead())
        return;
    // For example, 650 kHz becomes 650000 Hz; the box's largest value, 1000 kHz, gives 1000000 Hz,
    // well within uint32_t.
    const uint32_t start = uint32_t(seCh1Start->value()) * 1000;
    const uint32_t end = uint32_t(seCh1End->value()) * 1000;
    // Both places that hold each value are written, so they agree.
    for (int at : {SweepStartAt, SweepStartCopyAt})
        LE::put32(cfg.Bytes.data() + at, start);
    for (int at : {SweepEndAt, SweepEndCopyAt})
        LE::put32(cfg.Bytes.data() + at, end);
    // The whole copy taken at construction goes back, with only the four sweep fields changed; it
    // is stored on the head before it is posted.
    Head->SetUserCfg(cfg);
    Head->PostUserCfg();
}
