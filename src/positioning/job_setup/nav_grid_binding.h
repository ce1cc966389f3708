#pragma once

// The job popup's editable grids bound to the fields of its job record: each binding holds
// references to the three numbers its row edits (X, Y, Z; roll, pitch, yaw; latitude,
// longitude), and the datum grids also the datum itself. Rows and columns count from 1 as the
// grids show them: column 1 the row name, columns 2-4 the numbers, column 5 the datum's zone.

#include "positioning/records/nav_records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum TNavGridKind : uint8_t { gkPosition = 0, gkAttitude = 1, gkLatLon = 2 };

struct TNavGridRec
{
    QString Grid;   // the grid's name
    TNavGridKind Kind = gkPosition;
    std::array<std::reference_wrapper<double>, 3> Fields;
    // The datum whose zone column (position) or latitude and longitude rows (lat/lon) this is.
    std::optional<std::reference_wrapper<TNAVCoord>> Datum;
};
using TNavGridRecArray = std::vector<TNavGridRec>;

// Appends a binding; its index is the grid's tag.
int AddGridBinding(const QString& Grid, TNavGridKind Kind, double& A, double& B, double& C, TNavGridRecArray& Recs,
                   TNAVCoord* Datum = nullptr);

// The input mask of a cell as a regular expression (whole text), or "" for a cell without one.
QString GridCellMask(const TNavGridRecArray& Recs, int Index, int Row, int Col);
// The text fits the mask (blanks around it allowed; letters of either case).
bool FitsGridMask(const QString& Mask, const QString& Text);

// The end of an edit of cell (Row, Col) of grid Index, Cells the row's texts (Cells[0] is
// column 1) with the typed text in place: false for a column without a mask or a grid without a
// binding; otherwise the texts are formatted again ("0.0" or "0" for what is not a number) and
// stored into the bound fields. DatumFromLatLon records which way the datum was last typed.
// (A text against the cell's mask never gets here: it empties the cell.)
bool EndGridEdit(TNavGridRecArray& Recs, int Index, int Row, int Col, QStringList& Cells,
                      bool& DatumFromLatLon);
