/*
 * Shared number parsing and formatting for the configuration dialogs, in the C locale so the
 * decimal point is "." whatever the system language. TCfgInputCheck reads grid cells and edits and
 * keeps only its first refusal, each message naming where the bad text sits.
 */
#include "links/dialogs/cfg_fields.h"

#include "core/bin_files.h"
#include "core/con_head.h"
#include "core/registry_ctrl.h"
#include "core/user_cfg_form.h"

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

#include <cmath>

namespace CfgFields {

// Under the default rounding mode 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
int64_t Round(double Value)
{
    // The default rounding mode rounds ties to even.
    return int64_t(std::nearbyint(Value));
}

QString FormatMicros(double Us)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::DefaultNumberOptions);   // the C locale omits the group separator
    return c.toString(Us, 'f', 2) + QStringLiteral(" us");
}

QString FormatHz(uint32_t Hz)
{
    return QString::number(Hz) + QStringLiteral(" Hz");
}

QString Hex2(uint32_t Value)
{
    // Longer values are not cut: 300 gives "12C".
    return QStringLiteral("%1").arg(Value, 2, 16, QLatin1Char(' ')).toUpper();
}

QString BoardName(const TUserCfgForm& Form)
{
    if (!Form.Head)
        return {};
    return BinFiles::GenericSubtypeName(Form.Head->RegCtrl, Form.Cfg.GenericSubtype());
}

QLineEdit* NewFloatEdit(QWidget* Parent, const QString& Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    // The validator is a child of the edit and is deleted with it; scientific notation lets values
    // such as 1.5e-7 be typed.
    auto* v = new QDoubleValidator(e);
    v->setLocale(QLocale::c());
    v->setNotation(QDoubleValidator::ScientificNotation);
    e->setValidator(v);
    return e;
}

void SetFloat(QLineEdit* Edit, double Value, int Decimals)
{
    Edit->setText(QLocale::c().toString(Value, 'f', Decimals));
}

} // namespace CfgFields

namespace {

QString cfgCellWhere(const QTableWidget* Grid, int Row, int Col)
{
    // A missing or empty header falls back to the index, so row 3 without a header reads "row 3".
    auto header = [](const QTableWidgetItem* h, int i) { return h && !h->text().isEmpty() ? h->text() : QString::number(i); };
    return QStringLiteral("%1, row %2, column %3")
        .arg(Grid->objectName(), header(Grid->verticalHeaderItem(Row), Row), header(Grid->horizontalHeaderItem(Col), Col));
}

QString cfgCellText(const QTableWidget* Grid, int Row, int Col)
{
    const QTableWidgetItem* item = Grid->item(Row, Col);
    return item ? item->text().trimmed() : QString();
}

std::optional<double> cfgParseFinite(const QString& Text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(Text, &ok);
    // A parsed value that is not finite is refused as well.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

void TCfgInputCheck::refuse(const QString& Where, const QString& Text, const QString& Expected)
{
    // Later refusals are dropped, so Error names the first bad field in read order.
    if (error.isEmpty())
        error = QStringLiteral("%1: \"%2\" is not %3.").arg(Where, Text, Expected);
}

std::optional<int64_t> TCfgInputCheck::Cell(const QTableWidget* Grid, int Row, int Col, int64_t Lo, int64_t Hi)
{
    const QString text = cfgCellText(Grid, Row, Col);
    bool ok = false;
    // A missing or empty cell gives empty text, which fails to parse and is refused; both bounds
    // are inclusive.
    const qlonglong v = QLocale::c().toLongLong(text, &ok);
    if (ok && v >= Lo && v <= Hi)
        return int64_t(v);
    refuse(cfgCellWhere(Grid, Row, Col), text, QStringLiteral("a whole number from %1 to %2").arg(Lo).arg(Hi));
    return std::nullopt;
}

std::optional<double> TCfgInputCheck::FloatCell(const QTableWidget* Grid, int Row, int Col)
{
    const QString text = cfgCellText(Grid, Row, Col);
    if (auto v = cfgParseFinite(text))
        return v;
    refuse(cfgCellWhere(Grid, Row, Col), text, QStringLiteral("a number"));
    return std::nullopt;
}

std::optional<double> TCfgInputCheck::Float(const QLineEdit* Edit)
{
    // Surrounding blanks are ignored; the refusal names the edit by its object name.
    const QString text = Edit->text().trimmed();
    if (auto v = cfgParseFinite(text))
        return v;
    refuse(Edit->objectName(), text, QStringLiteral("a number"));
    return std::nullopt;
}
