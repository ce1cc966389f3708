/*
 * Modal dialog that shows a TVideoConfigChoice in three combos and an Enable checkbox. FormCreate
 * enumerates the lists afresh, loads the picks from a config, and calls showChoice. showChoice
 * copies the picks into the widgets with the showing flag raised, so the change signals this
 * causes do not write back. After that, each combo's index change and the checkbox update the
 * choice. ShowVideoConfig runs the dialog and writes back to the config only when OK closes it.
 */
#include "instruments/capture_source/video_config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

TfrmVideoConfig::TfrmVideoConfig(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmVideoConfig"));
    setWindowTitle(QStringLiteral("Set Video Source"));
    setModal(true);

    auto* sources = new QGroupBox(QStringLiteral(" Capture Sources "), this);
    cbVSources = new QComboBox(sources);
    cbVSources->setObjectName(QStringLiteral("cbVSources"));
    cbVFormat = new QComboBox(sources);
    cbVFormat->setObjectName(QStringLiteral("cbVFormat"));
    auto* sourceGrid = new QGridLayout(sources);
    sourceGrid->addWidget(new QLabel(QStringLiteral("Video"), sources), 0, 0);
    sourceGrid->addWidget(cbVSources, 0, 1);
    sourceGrid->addWidget(new QLabel(QStringLiteral("Format"), sources), 1, 0);
    sourceGrid->addWidget(cbVFormat, 1, 1);

    auto* comps = new QGroupBox(QStringLiteral(" Compressors "), this);
    cbVComps = new QComboBox(comps);
    cbVComps->setObjectName(QStringLiteral("cbVComps"));
    cbCompEnable = new QCheckBox(QStringLiteral("Enable"), comps);
    cbCompEnable->setObjectName(QStringLiteral("cbCompEnable"));
    auto* compGrid = new QGridLayout(comps);
    compGrid->addWidget(new QLabel(QStringLiteral("Video"), comps), 0, 0);
    compGrid->addWidget(cbVComps, 0, 1);
    compGrid->addWidget(cbCompEnable, 1, 1);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* top = new QVBoxLayout(this);
    top->addWidget(sources);
    top->addWidget(comps);
    top->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filling a box emits currentIndexChanged: clear() gives -1 and addItems gives 0 on an empty
    // box. The showing check keeps these from overwriting the loaded pick.
    connect(cbVSources, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (!showing)
            choice.Source = I;
    });
    connect(cbVFormat, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (!showing)
            choice.Format = I;
    });
    connect(cbVComps, &QComboBox::currentIndexChanged, this, [this](int I) {
        if (!showing)
            choice.Compressor = I;
    });
    // toggled also fires on setChecked inside showChoice; cbCompEnableClick returns early while
    // showing is set.
    connect(cbCompEnable, &QCheckBox::toggled, this, [this] { cbCompEnableClick(); });
}

void TfrmVideoConfig::FormCreate(const TVidConfig& Config)
{
    // Enumerates all three lists again each time the dialog is prepared, rather than reusing the
    // cached ones.
    choice.Fill();
    choice.Load(Config);
    showChoice();
}

void TfrmVideoConfig::cbCompEnableClick()
{
    if (showing)
        return;
    choice.CompressorEnable = cbCompEnable->isChecked();
    // The compressor combo is usable only while a compressor is picked and Enable is on; with an
    // empty compressor list it stays disabled.
    cbVComps->setEnabled(choice.CompressorsEnabled());
}

void TfrmVideoConfig::showChoice()
{
    showing = true;
    const auto fill = [](QComboBox* Box, const QStringList& Names, int Index) {
        Box->clear();
        Box->addItems(Names);
        // An index of -1 leaves the box with no current item.
        Box->setCurrentIndex(Index);
    };
    fill(cbVSources, choice.Sources, choice.Source);
    fill(cbVFormat, choice.Formats, choice.Format);
    fill(cbVComps, choice.Compressors, choice.Compressor);
    cbCompEnable->setChecked(choice.CompressorEnable);
    cbVComps->setEnabled(choice.CompressorsEnabled());
    // Cleared last so that later user edits reach the choice.
    showing = false;
}

bool ShowVideoConfig(TVidConfig& Config, QWidget* Parent)
{
    const auto dialog = std::make_unique<TfrmVideoConfig>(Parent);
    dialog->FormCreate(Config);
    // Any close other than OK returns false and leaves Config unchanged.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    dialog->Store(Config);
    return true;
}
