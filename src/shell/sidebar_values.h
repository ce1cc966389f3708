#pragma once

// What the sidebar shows, without its widgets: the value codes of its rows and the texts each
// source gives them, the rows with their freshness, the aux line's kind, the memo's lines and
// the choice of an icon out of an icon file.

#include "shell/sensor_texts.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TNavigationValues;
struct TAuxDataRec;
struct TCompassRec;
struct TGPSSettings;

namespace SidebarValues {

// The value codes: the item index of a row's combo box.
enum TValueCode { vcLatLon, vcCogSog, vcHeading, vcPitchRoll, vcAltitude, vcDepth, vcTurns };
constexpr int CodeCount = 7;
constexpr int MaxRows = 8;

QStringList CodeNames();                 // "Lat/Lon" .. "Turns"
// A stored serial input as a code; -1 (nothing chosen) outside 0..6.
int CodeOf(int SerInput);
// How many rows a stored count makes: never more than MaxRows, never below 0.
int RowCountOf(int NumSerInputs);

struct TRowValue
{
    int Code = -1;
    QString Text;
};

// Turns a position into grid easting and northing on the national grid; false when it cannot.
using TNationalGrid = std::function<bool(double Lat, double Lon, double& Easting, double& Northing)>;
// The grid files found where they are looked for (none: false).
TNationalGrid DefaultNationalGrid();

std::vector<TRowValue> GPSValues(const TNavigationValues& Nav, const TNationalGrid& National = {});
std::vector<TRowValue> CompassValues(const TCompassRec& Rec);
// Depth: metres of depth for a pressure in psi.
std::vector<TRowValue> AuxDataValues(const TAuxDataRec& Rec, const std::function<double(double Psi)>& Depth);

struct TRow
{
    int Code = -1;
    QString Text;
    SensorTexts::TFreshness Fresh;
};

// The value rows: at most MaxRows, at least one once there is one.
class TRows
{
public:
    int Count() const { return int(rows.size()); }
    const TRow& At(int Index) const { return rows[size_t(Index)]; }
    bool Add(int Code);          // false (nothing) with MaxRows rows
    bool DeleteLast();           // false (nothing) with one row or none
    // A row's combo chose another code: the text is a blank until a value comes.
    bool SetCode(int Index, int Code);
    // Every row showing Code takes Text, fresh again.
    void SetValue(int Code, const QString& Text);
    void Tick();

private:
    std::vector<TRow> rows;
};

// An aux line's values as the sidebar shows them.
struct TAuxTextView
{
    enum TKind { Compass, AuxLine, Unknown } Kind = Unknown;
    // Compass: each present when valid.
    bool HasHeading = false, HasPitch = false, HasRoll = false;
    double Heading = 0, Pitch = 0, Roll = 0;
    QString Data;   // AuxLine: the aux data panel's text
};

// Compass: the compass reading of the line (a line of that kind when it set any flag). Aux: the
// aux reading, taken only when it is of this very line (a line the aux reader refused leaves
// the previous line's values, which must not show again as fresh).
TAuxTextView ViewOfAuxText(const TCompassRec& Compass, const TAuxDataRec& Aux, bool AuxIsThisLine,
                           const std::function<double(double Psi)>& Depth);

// Adds an unknown aux line to the memo's lines: a trailing line feed, then a trailing carriage
// return dropped; the oldest line goes first when more than 5 are held.
void AddMemoLine(QStringList& Lines, QString Line);
constexpr int MemoLines = 6;

// Icons: the number of icons in an icon file (0 when missing or not an icon file), and one of them.
int IconCountIn(const QString& File);
QImage IconFromFile(const QString& File, int Index);

// Which icon shows for a stored file with Count icons and a stored index.
struct TIconChoice
{
    bool UseDefault = true;
    int Index = 0;
    bool StoreIndex = false;   // the stored index is out of the file's icons: store Index
};
TIconChoice ChooseIcon(int Count, int StoredIndex);

// The built-in pictures: the default icon of position 0..2 and the movie panel's logo.
QImage DefaultIcon(int Position);
QImage MovieLogo();

} // namespace SidebarValues
