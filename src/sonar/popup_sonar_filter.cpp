/*
 * Builds the Filter popup over the TSonarFilter passed as Data, copies the filter's settings into
 * its controls and writes each control change back. Ready is cleared while the popup sets its own
 * controls, so their change signals are ignored. edit runs a change only while Ready is set and
 * the filter still exists. The detect count follows the filter's TargetCountChanged signal, so it
 * updates without a refill.
 */
#include "sonar/popup_sonar_filter.h"

#include "sonar/scan_utils.h"
#include "sonar/sonar_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

QCheckBox* check(QWidget* parent, const char* caption, const char* hint)
{
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setToolTip(QString::fromLatin1(hint));
    return c;
}

QSpinBox* spin(QWidget* parent, int min, int max, const char* hint)
{
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setToolTip(QString::fromLatin1(hint));
    return s;
}

} // namespace

TfrmPopupSonarFilter::TfrmPopupSonarFilter(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Filter(qobject_cast<TSonarFilter*>(Data))
{
    setWindowTitle(QStringLiteral("Filter"));
    chkFilterOn = check(this, "Filtered", "Filter Data");
    chkDetectOn = check(this, "Detect", "Target Detects");
    chkRectOnDetect = check(this, "DetRect", "Rectangle On Detect");
    chkBeepOnDetect = check(this, "DetBeep", "Beep On Detect");
    cbFilterMode = new QComboBox(this);
    cbFilterMode->addItems({QStringLiteral("Mean"), QStringLiteral("1'st")});
    cbFilterMode->setToolTip(QStringLiteral("Filter Mode"));
    // The largest window size comes from the filter class, so the box cannot offer a size the
    // filter lacks.
    seFilterDimensions = spin(this, 1, TSonarFilter::MaxDimensions, "Filter Dimensions");
    seFilterThreshold = spin(this, 0, 100, "Target Display Threshold");
    sePlotCoeff = spin(this, 0, 100, "Static Reduction");
    edFilterDetects = new QLineEdit(QStringLiteral("0"), this);
    edFilterDetects->setReadOnly(true);
    edFilterDetects->setToolTip(QStringLiteral("# Detects"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(chkFilterOn, 0, 0);
    grid->addWidget(chkDetectOn, 0, 1);
    grid->addWidget(chkRectOnDetect, 1, 0);
    grid->addWidget(chkBeepOnDetect, 1, 1);
    grid->addWidget(cbFilterMode, 2, 0, 1, 2);
    const std::pair<const char*, QWidget*> rows[] = {{"Dim", seFilterDimensions},
                                                     {"Thr", seFilterThreshold},
                                                     {"Plot", sePlotCoeff},
                                                     {"Detects", edFilterDetects}};
    // Labelled rows start at 3, below the two rows of switches and the mode combo on row 2.
    int r = 3;
    for (const auto& [label, w] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
        grid->addWidget(w, r++, 1);
    }

    FillControls();
    if (Filter)
        connect(Filter, &TSonarFilter::TargetCountChanged, this, &TfrmPopupSonarFilter::ShowDetectCount);

    // toggled also fires on setChecked, which is why each handler goes through edit's Ready check.
    connect(chkFilterOn, &QCheckBox::toggled, this, [this](bool on) {
        edit([&] { Filter->SetFilterOn(on); });
        // Turning filtering off also unticks Detect, whose own handler then sends
        // SetDetectOn(false). A refill clears Ready, so this cascade never happens there.
        if (Ready && !on)
            chkDetectOn->setChecked(false);
    });
    connect(chkDetectOn, &QCheckBox::toggled, this, [this](bool on) { edit([&] { Filter->SetDetectOn(on); }); });
    connect(chkRectOnDetect, &QCheckBox::toggled, this, [this](bool on) { edit([&] { Filter->RectOnDetect = on; }); });
    connect(chkBeepOnDetect, &QCheckBox::toggled, this, [this](bool on) { edit([&] { Filter->BeepOnDetect = on; }); });
    connect(cbFilterMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index 1 is the "1'st" item; any other index selects the mean mode.
        edit([&] { Filter->FilterMode = i == 1 ? fmFirstOrder : fmMean; });
    });
    connect(seFilterDimensions, &QSpinBox::valueChanged, this, [this](int v) {
        edit([&] {
            Filter->SetDimensions(v);
            // An even size moves on to the next odd one; the box shows where it went.
            Ready = false;
            seFilterDimensions->setValue(Filter->Dimensions());
            Ready = true;
        });
    });
    connect(seFilterThreshold, &QSpinBox::valueChanged, this, [this](int v) { edit([&] { Filter->Threshold = v; }); });
    // The box shows a percentage and the filter holds a fraction: 35 becomes 0.35.
    connect(sePlotCoeff, &QSpinBox::valueChanged, this, [this](int v) { edit([&] { Filter->PlotCoeff = v / 100.0; }); });
}

template <class F>
void TfrmPopupSonarFilter::edit(F Change)
{
    // The QPointer test catches a filter destroyed while the popup is still open.
    if (Ready && Filter)
        Change();
}

void TfrmPopupSonarFilter::FillControls()
{
    if (!Filter)
        return;
    // Cleared so that each setter below, whose signals reach the handlers, makes no call on the
    // filter.
    Ready = false;
    chkFilterOn->setChecked(Filter->FilterOn());
    chkDetectOn->setChecked(Filter->DetectOn());
    chkRectOnDetect->setChecked(Filter->RectOnDetect);
    chkBeepOnDetect->setChecked(Filter->BeepOnDetect);
    cbFilterMode->setCurrentIndex(Filter->FilterMode == fmFirstOrder ? 1 : 0);
    seFilterDimensions->setValue(Filter->Dimensions());
    seFilterThreshold->setValue(Filter->Threshold);
    // Rounded so that a fraction such as 0.35, held as 34.999... after scaling, still shows 35.
    sePlotCoeff->setValue(RoundInt(Filter->PlotCoeff * 100));
    ShowDetectCount(Filter->TargetCount());
    Ready = true;
}

void TfrmPopupSonarFilter::ShowDetectCount(int Count)
{
    edFilterDetects->setText(QString::number(Count));
}
