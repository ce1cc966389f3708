/*
 * Edits a basic sonar's configuration: frequency strings, maximum bins, minimum ADI, the four
 * columns of steps, bins per metre, ADI and transmit pulse, and a list of ranges in decimetres.
 * FillControls copies the sonar's fields into the controls with Ready false. Editing a range
 * re-sorts the list. Save writes the controls back to the sonar and the ranges under its registry
 * key. It then deactivates the sonar, saves it to the registry, reactivates it only if it was
 * active, and refills.
 */
#include "sonar/popup_sonar_config.h"

#include "core/registry_ctrl.h"
#include "sonar/con_basic_sonar.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace {

std::optional<int> cellNumber(const QTableWidget* t, int row, int col)
{
    const QTableWidgetItem* item = t->item(row, col);
    bool ok = false;
    // Text is trimmed before parsing, so " 12 " reads as 12; an empty cell, a missing item or
    // "1.5" gives nullopt.
    const int v = item ? item->text().trimmed().toInt(&ok) : 0;
    return ok ? std::optional<int>(v) : std::nullopt;
}

void setCell(QTableWidget* t, int row, int col, int value)
{
    t->setItem(row, col, new QTableWidgetItem(QString::number(value)));
}

QTableWidget* table(QWidget* parent, const QStringList& rows, int cols)
{
    auto* t = new QTableWidget(int(rows.size()), cols, parent);
    t->setVerticalHeaderLabels(rows);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return t;
}

// A cell that is not a number keeps the value it replaces.
void takeRow(const QTableWidget* t, int row, std::array<uint16_t, 4>& values)
{
    for (int c = 0; c < 4; ++c)
        if (std::optional<int> v = cellNumber(t, row, c); v && *v >= 0 && *v <= 0xFFFF)
            values[size_t(c)] = uint16_t(*v);
}

} // namespace

TfrmPopupSonarConfig::TfrmPopupSonarConfig(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Sonar(qobject_cast<TConBasicSonar*>(Data))
{
    setWindowTitle(QStringLiteral("Config"));
    edFreqStr0 = new QLineEdit(this);
    edFreqStr1 = new QLineEdit(this);
    seMaxBins = new QSpinBox(this);
    seMaxBins->setRange(0, 1500);
    seMinADI = new QSpinBox(this);
    seMinADI->setRange(5, 100);
    grRes = table(this, {QStringLiteral("Steps"), QStringLiteral("BPM"), QStringLiteral("ADI")}, 4);
    grTxPulse = table(this, {QStringLiteral("TxPulse")}, 4);
    tsRanges = new QTableWidget(0, 1, this);
    tsRanges->setToolTip(QStringLiteral("Ranges (In Decimetres)"));
    tsRanges->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // With this policy, a right click lists the table's actions, here the delete action.
    tsRanges->setContextMenuPolicy(Qt::ActionsContextMenu);
    pmDeleteRange = new QAction(QStringLiteral("Delete Selected Ranges"), tsRanges);
    pmDeleteRange->setEnabled(false);
    tsRanges->addAction(pmDeleteRange);
    btnSave = new QPushButton(QStringLiteral("Save"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Frequency Strings"), this), 0, 0);
    grid->addWidget(edFreqStr0, 0, 1);
    grid->addWidget(edFreqStr1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max Bins"), this), 1, 0);
    grid->addWidget(seMaxBins, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Min ADI"), this), 2, 0);
    grid->addWidget(seMinADI, 2, 1);
    grid->addWidget(grRes, 3, 0, 1, 3);
    grid->addWidget(grTxPulse, 4, 0, 1, 3);
    grid->addWidget(tsRanges, 0, 3, 6, 1);
    grid->addWidget(btnSave, 5, 0);

    FillControls();

    connect(tsRanges, &QTableWidget::itemChanged, this, [this] {
        // Both FillControls and SortRanges write items, which fires itemChanged; the Ready guard
        // keeps those writes from starting another sort.
        if (Ready)
            SortRanges();
    });
    connect(tsRanges, &QTableWidget::itemSelectionChanged, this,
            [this] { pmDeleteRange->setEnabled(!tsRanges->selectedItems().isEmpty()); });
    connect(pmDeleteRange, &QAction::triggered, this, &TfrmPopupSonarConfig::DeleteSelectedRanges);
    connect(btnSave, &QPushButton::clicked, this, &TfrmPopupSonarConfig::Save);
}

void TfrmPopupSonarConfig::FillControls()
{
    if (!Sonar)
        return;
    Ready = false;
    edFreqStr0->setText(Sonar->GetFrequencyStr(0));
    edFreqStr1->setText(Sonar->GetFrequencyStr(1));
    seMaxBins->setValue(Sonar->MaxBins);
    seMinADI->setValue(Sonar->MinADInterval);
    const std::array<const std::array<uint16_t, 4>*, 3> rows = {&Sonar->Steps, &Sonar->BinsPerMetre,
                                                                &Sonar->AdInterval};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            setCell(grRes, r, c, (*rows[size_t(r)])[size_t(c)]);
    for (int c = 0; c < 4; ++c)
        setCell(grTxPulse, 0, c, Sonar->TxPulse[size_t(c)]);
    tsRanges->setRowCount(Sonar->RangeCount());
    for (int i = 0; i < Sonar->RangeCount(); ++i)
        setCell(tsRanges, i, 0, Sonar->GetRangeDM(i));
    Ready = true;
}

void TfrmPopupSonarConfig::SortRanges()
{
    QStringList texts;
    for (int r = 0; r < tsRanges->rowCount(); ++r)
        texts << (tsRanges->item(r, 0) ? tsRanges->item(r, 0)->text() : QString());
    std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        bool okA = false, okB = false;
        const int va = a.trimmed().toInt(&okA), vb = b.trimmed().toInt(&okB);
        // Numbers come before non-numbers and sort ascending. Non-numbers compare equal, so the
        // stable sort keeps their order: "30", "x", "5", "" becomes "5", "30", "x", "".
        if (okA != okB)
            return okA;
        return okA && va < vb;
    });
    const bool was = Ready;
    Ready = false;
    for (int r = 0; r < int(texts.size()); ++r)
        tsRanges->setItem(r, 0, new QTableWidgetItem(texts[r]));
    Ready = was;
}

void TfrmPopupSonarConfig::DeleteSelectedRanges()
{
    QList<int> rows;
    for (const QTableWidgetItem* item : tsRanges->selectedItems())
        if (!rows.contains(item->row()))
            rows << item->row();
    // Rows are removed from the bottom up so earlier indices stay valid; removing row 2 first
    // would move row 5 to row 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        tsRanges->removeRow(r);
}

void TfrmPopupSonarConfig::Save()
{
    // Nothing is saved without a registry control and a key to write under.
    if (!Ready || !Sonar || !Sonar->RegCtrl || Sonar->Key.isEmpty())
        return;
    const bool wasActive = Sonar->Active();
    Sonar->SetFrequencyStr(0, edFreqStr0->text());
    Sonar->SetFrequencyStr(1, edFreqStr1->text());
    Sonar->MaxBins = uint16_t(seMaxBins->value());
    Sonar->MinADInterval = uint16_t(seMinADI->value());
    takeRow(grRes, 0, Sonar->Steps);
    takeRow(grRes, 1, Sonar->BinsPerMetre);
    takeRow(grRes, 2, Sonar->AdInterval);
    takeRow(grTxPulse, 0, Sonar->TxPulse);
    QStringList ranges;
    for (int r = 0; r < tsRanges->rowCount(); ++r)
        if (std::optional<int> v = cellNumber(tsRanges, r, 0); v && *v > 0)
            ranges << QString::number(*v);
    Sonar->RegCtrl->WriteString(Sonar->Key, QStringLiteral("RangesDM"), ranges.join(QLatin1Char(',')));
    // The sonar is stopped before its settings are saved and restarted only if it was running
    // before.
    Sonar->SetActive(false);
    Sonar->SaveToRegistry();
    if (wasActive)
        Sonar->SetActive(true);
    // The refill shows what the sonar now holds, so table cells that takeRow rejected show the
    // values kept.
    FillControls();
}
