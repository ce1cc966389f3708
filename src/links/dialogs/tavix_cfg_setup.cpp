/*
 * Shows each Tavix value in its own line edit, in the order of TTavixCfg::Fields, whose Count must
 * equal the size of edits. CfgToControls loads the block and shows every value bounded to its
 * range. ControlsError only checks that each edit parses. ControlsToCfg reloads the block,
 * replaces each value that parses with its bounded form and stores all nineteen back.
 */
#include "links/dialogs/tavix_cfg_setup.h"

#include "core/con_head.h"
#include "links/dialogs/cfg_fields.h"
#include "links/dialogs/tavix_cfg.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>

TfrmTavixCfgSetup::TfrmTavixCfgSetup(TConHead* Head, QWidget* parent) : TBasicUserCfgSetupForm(parent)
{
    this->Head = Head;
    setWindowTitle(QStringLiteral("Tavix Setup"));
    auto* form = new QFormLayout(ClientArea());
    // Edit i pairs with Fields[i], both for its object name and for its caption.
    for (size_t i = 0; i < edits.size(); ++i) {
        const TTavixCfg::TField& f = TTavixCfg::Fields[i];
        edits[i] = CfgFields::NewFloatEdit(ClientArea(), QString::fromLatin1(f.Control));
        form->addRow(QString::fromLatin1(f.Caption), edits[i]);
    }
}

void TfrmTavixCfgSetup::CfgToControls()
{
    TBasicUserCfgSetupForm::CfgToControls();
    TTavixCfg c;
    c.Load(Cfg);
    for (size_t i = 0; i < edits.size(); ++i) {
        const TTavixCfg::TField& f = TTavixCfg::Fields[i];
        const double v = TTavixCfg::Bounded(f, c.Values[i]);
        // Decimals of -1 shows the shortest text that reads back as the same double, so a value of
        // 0.1 shows as "0.1" and is not rounded before it is saved.
        if (f.Decimals >= 0)
            CfgFields::SetFloat(edits[i], v, f.Decimals);
        else
            edits[i]->setText(QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest));
    }
}

QString TfrmTavixCfgSetup::ControlsError()
{
    TCfgInputCheck check;
    for (QLineEdit* e : edits)
        check.Float(e);
    return check.Ok() ? QString() : check.Error();
}

void TfrmTavixCfgSetup::ControlsToCfg()
{
    TTavixCfg c;
    c.Load(Cfg);
    TCfgInputCheck check;
    for (size_t i = 0; i < edits.size(); ++i)
        if (const std::optional<double> v = check.Float(edits[i]))
            c.Values[i] = TTavixCfg::Bounded(TTavixCfg::Fields[i], *v);
    c.Store(Cfg);
}
