/*
 * Base dialog for node configuration: it hosts a descendant's controls in a client area and edits
 * the working copy Cfg. On the first show DoCreate moves the buttons onto named placeholders and
 * finds the FPGA label; each show then loads the controls through CfgToControls. OK, Cancel,
 * Escape and the close box all end in done. On OK, done stores the controls only when
 * ControlsError is empty, then rejects any child dialog still visible before closing. Load and
 * Save Cfg move the whole block through a file picked by chooseFile.
 */
#include "links/dialogs/basic_user_cfg_setup_form.h"

#include "core/core_prompts.h"
#include "links/dialogs/comms_setup.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// One hook shared by every dialog in the process; while empty, the Qt file dialogs are used.
TBasicUserCfgSetupForm::TCfgFileChoice fileChoice;
constexpr int CfgSize = HeadRec::UserCfgSize;
constexpr int GenericType = 15;

} // namespace

const QString TBasicUserCfgSetupForm::FileFilter = QStringLiteral("Configuration files (*.UserBBCfg)");

void TBasicUserCfgSetupForm::SetCfgFileChoice(TCfgFileChoice Choice)
{
    fileChoice = std::move(Choice);
}

TBasicUserCfgSetupForm::TBasicUserCfgSetupForm(QWidget* parent) : QDialog(parent)
{
    // Until DoCreate moves them, the three buttons sit in a row below the client area: Baud Rates
    // on the left, OK and Cancel on the right.
    client = new QWidget(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnBaudRates = new QPushButton(QStringLiteral("Baud Rates"), this);
    btnBaudRates->setObjectName(QStringLiteral("btnBaudRates"));
    // OK goes through done, where the controls are checked and stored before the dialog closes.
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnBaudRates, &QPushButton::clicked, this, [this] { btnBaudRatesClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBaudRates);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(client, 1);
    top->addLayout(buttons);
}

QWidget* TBasicUserCfgSetupForm::FindNamedControl(const QString& Name, QWidget* Parent)
{
    if (!Parent)
        return nullptr;
    // Each child is tested before its own descendants, so a match higher up wins over a deeper
    // one; children that are not widgets are skipped and not searched.
    for (QObject* o : Parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (w->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return w;
        if (QWidget* found = FindNamedControl(Name, w))
            return found;
    }
    return nullptr;
}

void TBasicUserCfgSetupForm::DoCreate()
{
    created = true;
    // Null when no widget has that name or it is not a QLabel; ShowFpgaInfo then does nothing.
    fpgaInfo = qobject_cast<QLabel*>(FindNamedControl(QStringLiteral("panFpgaInfo"), this));
    if (auto* place = qobject_cast<QPushButton*>(FindNamedControl(QStringLiteral("btnPlaceOk"), this)))
        PlaceOkCancel(place);
    if (auto* place = qobject_cast<QPushButton*>(FindNamedControl(QStringLiteral("btnPlaceBaud"), this)))
        PlaceBaudRates(place);
}

void TBasicUserCfgSetupForm::PlaceOkCancel(QWidget* Place)
{
    QWidget* parent = Place->parentWidget();
    // Reparenting hides a widget in Qt, hence the show calls below.
    btnOK->setParent(parent);
    btnCancel->setParent(parent);
    btnOK->move(Place->pos());
    // Cancel goes 5 pixels right of OK: a placeholder at x 100 and an OK 75 wide put Cancel at x
    // 180.
    btnCancel->move(btnOK->x() + btnOK->width() + 5, Place->y());
    btnOK->show();
    btnCancel->show();
}

void TBasicUserCfgSetupForm::PlaceBaudRates(QWidget* Place)
{
    btnBaudRates->setParent(Place->parentWidget());
    btnBaudRates->move(Place->pos());
    btnBaudRates->show();
}

int TBasicUserCfgSetupForm::ShowModal()
{
    // Reset so the value returned is the one done sets during this exec.
    modalResult = mrNone;
    exec();
    return modalResult;
}

void TBasicUserCfgSetupForm::SetModalResult(int Result)
{
    done(Result);
}

void TBasicUserCfgSetupForm::showEvent(QShowEvent* e)
{
    // Placeholders are resolved before the first CfgToControls, so fpgaInfo is known when the FPGA
    // line is drawn.
    if (!created)
        DoCreate();
    QDialog::showEvent(e);
    // Runs on every show, so reopening the dialog reloads the controls from Cfg.
    CfgToControls();
}

void TBasicUserCfgSetupForm::reject()
{
    // Escape and the close box end here as a cancel that stores nothing.
    done(mrCancel);
}

bool TBasicUserCfgSetupForm::controlsStorable()
{
    const QString error = ControlsError();
    if (error.isEmpty())
        return true;
    CorePrompts().Tell(error, windowTitle(), TCorePrompts::pkError);
    return false;
}

void TBasicUserCfgSetupForm::done(int r)
{
    if (r == mrOk) {
        // A refused control keeps the dialog open and Cfg unchanged.
        if (!controlsStorable())
            return;
        ControlsToCfg();
    }
    // A close with no result counts as a cancel.
    modalResult = r == mrNone ? mrCancel : r;
    // An abort must not leave the Comms Setup open above a closed dialog.
    for (QDialog* child : findChildren<QDialog*>())
        if (child->isVisible())
            child->reject();
    QDialog::done(modalResult);
}

void TBasicUserCfgSetupForm::CfgToControls()
{
    ShowFpgaInfo();
}

void TBasicUserCfgSetupForm::ShowFpgaInfo()
{
    if (!fpgaInfo)
        return;
    if (!HasFpgaVersion)
        fpgaInfo->setText(QStringLiteral("N/A"));
    else if (FpgaFileOk)
        fpgaInfo->setText(QString::asprintf("Fpga OK, UC=%.8X ID=[%2X:%2X]", FpgaVersion.UserCode(), FpgaVersion.Bytes[0],
                                            FpgaVersion.Bytes[9]));
    else
        fpgaInfo->setText(QStringLiteral("Fpga Needs Update"));
}

QString TBasicUserCfgSetupForm::chooseFile(bool Save)
{
    // A set hook replaces the file dialogs and gives the same empty result on cancel.
    if (fileChoice)
        return fileChoice(this, Save);
    QFileDialog d(this, QString(), QString(), FileFilter);
    // A name typed without a suffix gets ".UserBBCfg".
    d.setDefaultSuffix(QStringLiteral("UserBBCfg"));
    d.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().constFirst() : QString();
}

bool TBasicUserCfgSetupForm::LoadCfgFile()
{
    const QString name = chooseFile(false);
    if (name.isEmpty())
        return false;
    QFile f(name);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(CfgSize);
    // Covers a file that will not open as well as a failed read.
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        CorePrompts().Tell(QStringLiteral("Cannot read %1: %2").arg(name, f.errorString()), windowTitle(),
                           TCorePrompts::pkError);
        return false;
    }
    // A short file would leave part of the block undefined: it is no configuration.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    // The head type byte must match this dialog's; for the generic type the subtype byte must
    // match too.
    const bool compatible = bytes.size() == CfgSize && b[TUserCfg::HeadTypeAt] == Cfg.HeadType()
                            && (Cfg.HeadType() != GenericType || b[TUserCfg::GenericSubtypeAt] == Cfg.GenericSubtype());
    if (!compatible) {
        CorePrompts().Tell(QStringLiteral("Incompatible CFG"), windowTitle(), TCorePrompts::pkInformation);
        return false;
    }
    // Only the working copy changes; the controls are redrawn from it, dropping edits not yet
    // stored.
    std::copy_n(b, CfgSize, Cfg.Bytes.begin());
    CfgToControls();
    return true;
}

bool TBasicUserCfgSetupForm::SaveCfgFile()
{
    // Checked before the file prompt so a refused cell is reported at once.
    if (!controlsStorable())
        return false;
    const QString name = chooseFile(true);
    if (name.isEmpty())
        return false;
    // Stored only after a name is chosen, so a cancelled prompt leaves Cfg untouched.
    ControlsToCfg();
    QSaveFile f(name);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    const bool ok = f.open(QIODevice::WriteOnly)
                    && f.write(reinterpret_cast<const char*>(Cfg.Bytes.data()), CfgSize) == CfgSize && f.commit();
    if (!ok)
        CorePrompts().Tell(QStringLiteral("Cannot write %1: %2").arg(name, f.errorString()), windowTitle(),
                           TCorePrompts::pkError);
    return ok;
}

void TBasicUserCfgSetupForm::btnBaudRatesClick()
{
    const uint8_t subtype = Cfg.GenericSubtype();
    // For subtype 27 the operator must confirm before Comms Setup opens; answering No ends here.
    if (subtype == 27
        && !CorePrompts().Ask(QStringLiteral("Port A-D RS232/RS485/RS422 Mode baud rates are configured through the "
                                             "\"Utilities -> Com Setup\" menu. Do you want to continue and configure "
                                             "Arcnet Mode baud rate?"),
                              TCorePrompts::pkWarning, TCorePrompts::pbYesNo))
        return;
    TfrmCommsSetup comms(this);
    TfrmCommsSetup::TRecord rec;
    // Comms Setup edits a copy of the CommsSlots bytes; they go back only on accept, and only into
    // the working copy.
    std::copy_n(Cfg.Bytes.begin() + CommsSlots::First, CommsSlots::Size, rec.begin());
    comms.SetRecord(rec, subtype);
    if (comms.exec() == QDialog::Accepted)
        std::copy(comms.Record().begin(), comms.Record().end(), Cfg.Bytes.begin() + CommsSlots::First);
}
