/*
 * Connects the popup's editable grids to the doubles of a job record. AddGridBinding stores
 * references to three fields, and GridCellMask gives each editable cell its pattern. EndGridEdit
 * reformats the row's typed texts, parses them and writes the numbers straight through those
 * references. A binding is found by its index in the array, which is also the grid's tag. Because
 * only references are kept, the bound record and datum must outlive the array and stay at the same
 * address while it holds them.
 */
#include "positioning/job_setup/nav_grid_binding.h"

#include "positioning/job_setup/job_setup_rules.h"
#include "positioning/jobs/nav_text.h"

#include <QRegularExpression>

namespace {

// The grid masks: decimals of up to 8 digits and 6 decimals, signed or not; whole degrees of
// up to 3 digits; minutes of up to 2 digits and 5 decimals; hemisphere letters.
const QString mcLongDecimal = QStringLiteral("\\d{1,8}(\\.\\d{0,6})?");
const QString mcSignDecimal = QStringLiteral("[-+]?\\d{1,8}(\\.\\d{0,6})?");
const QString mcDegs = QStringLiteral("\\d{1,3}");
const QString mcMins = QStringLiteral("\\d{1,2}(\\.\\d{0,5})?");
const QString mcNS = QStringLiteral("[NS]");
const QString mcEW = QStringLiteral("[EWNS]");

bool isDatumGrid(const TNavGridRec& r)
{
    // A position binding with a datum is the only kind that also has the zone in column 5.
    return r.Kind == gkPosition && r.Datum.has_value();
}

QString cell(const QStringList& Cells, int Col)
{
    // Columns count from 1. A column beyond the row's texts gives an empty text rather than an
    // out-of-range read.
    return Col >= 1 && Col <= Cells.size() ? Cells[Col - 1] : QString();
}

void setCell(QStringList& Cells, int Col, const QString& Text)
{
    // The list is padded with empty texts so that column Col exists before it is written.
    while (Cells.size() < Col)
        Cells << QString();
    Cells[Col - 1] = Text;
}

// Writes the reformatted text back into the cell, then returns the number read from that text, so
// the stored value matches what the grid shows. The parse failure flag is ignored.
double formatted(QStringList& Cells, int Col, const char* Format)
{
    QString out;
    FormatFloatText(QLatin1String(Format), cell(Cells, Col), out);
    setCell(Cells, Col, out);
    bool failed = false;
    return TextToFloat(out, failed);
}

} // namespace

int AddGridBinding(const QString& Grid, TNavGridKind Kind, double& A, double& B, double& C, TNavGridRecArray& Recs,
                   TNAVCoord* Datum)
{
    // The referenced fields are A, B and C in that order; a null Datum leaves the binding without
    // one. The new index, size minus 1, is returned for the caller to use as the grid's tag.
    TNavGridRec r{Grid, Kind, {std::ref(A), std::ref(B), std::ref(C)}, std::nullopt};
    if (Datum)
        r.Datum = std::ref(*Datum);
    Recs.push_back(std::move(r));
    return int(Recs.size()) - 1;
}

QString GridCellMask(const TNavGridRecArray& Recs, int Index, int Row, int Col)
{
    // An out-of-range index, or a cell outside a grid's editable columns, gives an empty mask.
    // EndGridEdit reads an empty mask as nothing to store.
    if (Index < 0 || Index >= int(Recs.size()))
        return {};
    const TNavGridRec& r = Recs[size_t(Index)];
    switch (r.Kind) {
    case gkPosition:
        if (isDatumGrid(r))
            return Row == 1 && Col >= 2 && Col <= 5 ? mcLongDecimal : QString();
        return Row == 1 && Col >= 2 && Col <= 4 ? mcSignDecimal : QString();
    case gkAttitude:
        return Row == 1 && Col >= 2 && Col <= 4 ? mcSignDecimal : QString();
    case gkLatLon:
        if (Row < 1 || Row > 2)
            return {};
        if (Col == 2)
            return mcDegs;
        if (Col == 3)
            return mcMins;
        // Row 1 is latitude, so its hemisphere is N or S only; the longitude row's mask also
        // admits N and S.
        if (Col == 4)
            return Row == 1 ? mcNS : mcEW;
        return {};
    }
    return {};
}

bool FitsGridMask(const QString& Mask, const QString& Text)
{
    if (Mask.isEmpty())
        return true;
    const QRegularExpression re(QRegularExpression::anchoredPattern(Mask), QRegularExpression::CaseInsensitiveOption);
    return re.match(Text.trimmed()).hasMatch();
}

bool EndGridEdit(TNavGridRecArray& Recs, int Index, int Row, int Col, QStringList& Cells, bool& DatumFromLatLon)
{
    // The empty-mask test also rejects a bad Index, so Recs[Index] below is in range. For position
    // grids it admits column 5 only when a datum is bound, so Datum is set whenever the zone
    // branch runs.
    if (GridCellMask(Recs, Index, Row, Col).isEmpty())
        return false;
    TNavGridRec& r = Recs[size_t(Index)];
    switch (r.Kind) {
    case gkPosition:
        DatumFromLatLon = false;
        // Columns 2 to 4 map to Fields 0 to 2. Column 5 is the zone: it is formatted as an integer
        // and passed to SetTypedZone instead of into a field.
        if (Col <= 4) {
            r.Fields[size_t(Col - 2)].get() = formatted(Cells, Col, "%1.2f");
        } else {
            QString out;
            FormatIntText(QStringLiteral("%2d"), cell(Cells, Col), out);
            setCell(Cells, Col, out);
            bool failed = false;
            JobSetup::SetTypedZone(r.Datum->get(), TextToInt(out, failed));
        }
        break;
    case gkAttitude:
        r.Fields[size_t(Col - 2)].get() = formatted(Cells, Col, "%1.2f");
        break;
    case gkLatLon: {
        // An edit to any cell of a lat/lon row reformats and re-reads the whole row. The
        // hemisphere is uppercased first, degrees are formatted with no decimals and minutes with
        // five.
        DatumFromLatLon = true;
        setCell(Cells, 4, cell(Cells, 4).trimmed().toUpper());
        const double deg = formatted(Cells, 2, "%1.0f");
        const double min = formatted(Cells, 3, "%1.5f");
        const QLatin1String positive(Row == 1 ? "N" : "E");
        // Only the row's positive letter gives +1; any other text, blank included, gives -1. For
        // example, longitude 3, 30, "W" gives -(3 + 30/60) = -3.5.
        const double value = (deg + min / 60.0) * (cell(Cells, 4) == positive ? 1 : -1);
        // Row 1 writes Fields[0], the latitude, and row 2 writes Fields[1], the longitude.
        r.Fields[size_t(Row - 1)].get() = value;
        break;
    }
    }
    return true;
}
