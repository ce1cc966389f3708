/*
 * Lists the store's numbered configuration slots with each slot's name and file date, and saves
 * into or deletes a slot. While the dialog is open the names live only in the names list. The
 * constructor reconciles that list with which files exist, and SaveClick and DeleteClick change
 * it. done writes every slot's name back to the store however the dialog closes. rowChanged keeps
 * the current row marked and enables Delete only for a named slot.
 */
#include "shell/setup/save_configs_form.h"

#include "shell/registry_ctrl_v4.h"
#include "widgets/shell_prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QColor Marked(0, 255, 255);

} // namespace

TfrmSaveConfigs::TfrmSaveConfigs(QWidget* Parent, TRegistryCtrlV4* Store) : QDialog(Parent), store(Store)
{
    setWindowTitle(QStringLiteral("Save Configuration"));
    auto* layout = new QVBoxLayout(this);
    grConfigs = new QTableWidget(TRegistryCtrlV4::ConfigCount, 3, this);
    grConfigs->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Date")});
    grConfigs->verticalHeader()->hide();
    grConfigs->setSelectionBehavior(QAbstractItemView::SelectRows);
    grConfigs->setSelectionMode(QAbstractItemView::SingleSelection);
    grConfigs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grConfigs->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grConfigs);
    auto* buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("Save Config"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete Config"), this);
    btnExit = new QPushButton(QStringLiteral("Exit"), this);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnExit);
    layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSaveConfigs::SaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSaveConfigs::DeleteClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::accept);

    names = QStringList(TRegistryCtrlV4::ConfigCount + 1);
    for (int n = 1; n <= TRegistryCtrlV4::ConfigCount; ++n) {
        auto* number = new QTableWidgetItem(QString::number(n));
        grConfigs->setItem(n - 1, 0, number);
        grConfigs->setItem(n - 1, 1, new QTableWidgetItem);
        grConfigs->setItem(n - 1, 2, new QTableWidgetItem);
        names[n] = store ? store->GetConfigName(n) : QString();
        const bool exists = store && store->ConfigExists(n);
        // A name whose file is missing is dropped, and a file without a name gets "User n". After
        // this, a slot has a name exactly when its file exists.
        if (!names[n].isEmpty() && !exists)
            names[n].clear();   // its file is gone
        else if (names[n].isEmpty() && exists)
            names[n] = QStringLiteral("User %1").arg(n);
        fillRow(n);
    }
    // Connected before SelectSlot so that selecting slot 1 marks it. rowChanged is then run once
    // more by hand in case no change signal came.
    connect(grConfigs, &QTableWidget::currentCellChanged, this, &TfrmSaveConfigs::rowChanged);
    SelectSlot(1);
    rowChanged();
}

void TfrmSaveConfigs::fillRow(int Slot)
{
    const int row = Slot - 1;
    const bool exists = store && store->ConfigExists(Slot);
    // Only the two consistent cases touch the row; a named slot whose file is missing keeps
    // whatever text the row had.
    if (!names[Slot].isEmpty() && exists) {
        grConfigs->item(row, 1)->setText(names[Slot]);
        const QDateTime when = QFileInfo(store->ConfigFileName(Slot)).lastModified();
        // The date uses a fixed day/month/year format independent of the user's locale, and "n/a"
        // when the file time is not valid.
        grConfigs->item(row, 2)->setText(when.isValid() ? QLocale::c().toString(when, QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                                        : QStringLiteral("n/a"));
    } else if (names[Slot].isEmpty() && !exists) {
        grConfigs->item(row, 1)->setText(QStringLiteral("<empty>"));
        grConfigs->item(row, 2)->setText(QStringLiteral("n/a"));
    }
}

int TfrmSaveConfigs::CurrentSlot() const
{
    // currentRow is -1 when there is no current row, which gives slot 0; SaveClick and DeleteClick
    // both refuse slot 0.
    return grConfigs->currentRow() + 1;
}

void TfrmSaveConfigs::SelectSlot(int Slot)
{
    grConfigs->setCurrentCell(Slot - 1, 1);
}

void TfrmSaveConfigs::rowChanged()
{
    const int current = grConfigs->currentRow();
    for (int r = 0; r < grConfigs->rowCount(); ++r)
        for (int c = 0; c < grConfigs->columnCount(); ++c)
            grConfigs->item(r, c)->setBackground(r == current ? QBrush(Marked) : QBrush());
    // names.value returns an empty string for an out-of-range index, so having no current row
    // disables Delete.
    btnDelete->setEnabled(current >= 0 && !names.value(current + 1).isEmpty());
}

void TfrmSaveConfigs::SaveClick()
{
    const int n = CurrentSlot();
    if (n <= 0 || !store)
        return;
    // An empty slot is offered "User n". A named slot needs confirmation and offers its existing
    // name for editing.
    QString name = QStringLiteral("User %1").arg(n);
    if (!names[n].isEmpty()) {
        if (!Prompts().Ask(this, QStringLiteral("Config already exists, overwrite?"), TShellPrompts::pkConfirmation))
            return;
        name = names[n];
    }
    if (!Prompts().AskText(this, QStringLiteral("Enter Name"), QStringLiteral("Enter a Name for the Configuration..."), name))
        return;
    // The new name is kept only after the save succeeds; on failure the store's error is shown and
    // the slot is unchanged.
    if (!store->SaveConfig(n)) {
        Prompts().Tell(this, store->LastError(), TShellPrompts::pkError);
        return;
    }
    names[n] = name;
    fillRow(n);
    rowChanged();
}

void TfrmSaveConfigs::DeleteClick()
{
    const int n = CurrentSlot();
    if (n <= 0 || !store)
        return;
    if (!Prompts().Ask(this, QStringLiteral("Delete Config File No.%1 ?").arg(n), TShellPrompts::pkConfirmation))
        return;
    const QString file = store->ConfigFileName(n);
    // If removal fails, or the file is still there afterwards, the name and row are left as they
    // were.
    if (!QFile::remove(file) || QFile::exists(file))
        return;
    names[n].clear();
    grConfigs->item(n - 1, 1)->setText(QStringLiteral("<empty>"));
    grConfigs->item(n - 1, 2)->setText(QStringLiteral("n/a"));
    btnDelete->setEnabled(false);
}

void TfrmSaveConfigs::done(int r)
{
    // Every slot is written, including unchanged ones; a deleted slot is written with an empty
    // name.
    if (store)
        for (int n = 1; n <= TRegistryCtrlV4::ConfigCount; ++n)
            store->SetConfigName(n, names[n]);
    QDialog::done(r);
}
