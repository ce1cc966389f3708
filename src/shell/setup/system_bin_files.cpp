/*
 * The "Bin Files" settings dialog: a folder line with a browse button, and one line edit per row
 * of the fixed Entries table. Each edit's object name is that row's ValueName. Load fills every
 * edit from the settings store under BinFiles::SystemKey, and Store writes them back under the
 * same names. The object name is therefore the only link between a widget and its stored value.
 */
#include "shell/setup/system_bin_files.h"

#include "core/bin_files.h"
#include "core/registry_ctrl.h"
#include "widgets/shell_prompts.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// cleanPath drops redundant and trailing separators, so "a//b/" equals "a/b"; letter case and
// symbolic links are not resolved.
bool sameFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

const std::vector<TfrmSystemBinFiles::TEntry>& TfrmSystemBinFiles::Entries()
{
    // Built once on the first call; the order is the dialog's row order.
    static const std::vector<TEntry> entries = {
        {"Ostrel Sonar Boot", "BinBootHead"},   {"Kelvo Boot", "BinBootKelvo"},     {"QELM V3 Boot", "BinBootV3Qelm"},
        {"Tavix Boot", "BinBootTavix"},         {"Generic Boot", "BinBootGeneric"}, {"Generic User", "BinUserGeneric"},
        {"Ostrel Sonar", "BinUserHead"},        {"OEM Sonar", "BinUserOEMSon"},     {"Ostrel Kelvo", "BinUserKelvo"},
        {"QELM V3 Card", "BinUserV3Qelm"},      {"Tavix Pod", "BinUserTavix"},      {"Doppler", "BinUserDoppler"},
        {"Ostrel Junction Box", "BinUserJBox"}, {"Attitude", "BinUserAttitude"},    {"Ostrel Bathy", "BinUserBathy"},
        {"Sub-Bottom Profiler", "BinUserSBProfiler"}, {"Transponder", "BinUserXPonder"},
    };
    return entries;
}

TfrmSystemBinFiles::TfrmSystemBinFiles(TRegistryCtrl* Reg, QWidget* parent)
    : TSettingsDialog(Reg, QStringLiteral("Bin Files"), parent)
{
    auto* form = new QFormLayout;
    beBinFilePath = new QLineEdit(this);
    beBinFilePath->setObjectName(QStringLiteral("beBinFilePath"));
    beBinFilePath->setToolTip(QStringLiteral("Binfile Path"));
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    // AskFolder starts from the current text, and the edit changes only when the operator confirms
    // a folder.
    connect(browse, &QToolButton::clicked, this, [this] {
        QString folder = beBinFilePath->text();
        if (Prompts().AskFolder(this, QStringLiteral("Binfile Path"), folder))
            beBinFilePath->setText(folder);
    });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(beBinFilePath, 1);
    pathRow->addWidget(browse);
    form->addRow(QStringLiteral("Binfile Path"), pathRow);
    // The object name set here is the key used later by Edit, Load and Store.
    for (const TEntry& e : Entries()) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(e.ValueName));
        form->addRow(QLatin1String(e.Label), edit);
        edits.push_back(edit);
    }
    SetContent(form);
}

// Linear search by object name; gives null for a name not in the table, including the folder
// edit's.
QLineEdit* TfrmSystemBinFiles::Edit(const QString& ValueName) const
{
    for (QLineEdit* e : edits)
        if (e->objectName() == ValueName)
            return e;
    return nullptr;
}

void TfrmSystemBinFiles::Load()
{
    beBinFilePath->setText(BinFiles::BinPath(reg));
    for (QLineEdit* edit : edits)
        edit->setText(reg->ReadString(BinFiles::SystemKey, edit->objectName(), QString()));
}

void TfrmSystemBinFiles::Store()
{
    // Without a store nothing is written, not even the edits.
    if (!reg)
        return;
    const QString folder = beBinFilePath->text().trimmed();
    // The folder is trimmed before comparing, so " /x/bin/ " matching the default is stored empty.
    reg->WriteString(BinFiles::SystemKey, BinFiles::BinPathValue,
                     sameFolder(folder, BinFiles::DefaultBinPath()) ? QString() : folder);
    for (QLineEdit* edit : edits)
        reg->WriteString(BinFiles::SystemKey, edit->objectName(), edit->text());
}
