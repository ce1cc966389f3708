#pragma once

// The bathy water-column profile: one row per whole psi of absolute pressure, eight columns,
// and its ".BP3" text files. Files are always written with '.' and read with '.' or ',' as the
// decimal mark, whatever the locale; a file is parsed whole into a new store and replaces the
// profile only when it parsed cleanly.

#include <QString>

#include <vector>

class QIODevice;

// The current values of one live row.
struct TBathyLiveRow {
    bool DensityValid = false;
    double LocDens = 0;       // g/cm³
    double LocVOS = 0;        // m/s
    double GaugePsi = 0;
    double Temperature = 0;   // °C
    double Salinity = 0;
    double AbsolutePsi = 0;   // for the depth
};

class TBathyProfile
{
public:
    enum TColumn {
        pcLocDens, pcMeanDens, pcPressure, pcTemp, pcSalinity, pcLocVOS, pcMeanVOS, pcDepth
    };
    static constexpr int Columns = 8;
    static constexpr int MaxRow = 6400;
    static constexpr int Rows = MaxRow + 1;
    static constexpr double PsiPerBar = 14.5037681;
    static constexpr double MetresPerBar = 10.19734607;
    static constexpr double Row0Depth = -MetresPerBar;

    TBathyProfile();

    // All columns 0, Top 0 (the controller sends its notice).
    void Clear();

    int Top() const { return top; }          // highest row filled; 0 = empty
    void SetTop(int Value);                  // limited to 0..6400 (a column from the master)
    double Value(int Column, int Row) const; // 0 outside the store
    double& At(int Column, int Row) { return data[size_t(Column) * Rows + size_t(Row)]; }
    const double* ColumnData(int Column) const { return data.data() + size_t(Column) * Rows; }
    void SetColumn(int Column, const double* Values);   // Rows values; Column 0..7
    // Mean density at the row of AbsolutePsi (rounded, halves to even, limited to 0..Top).
    double MeanDensityAt(double AbsolutePsi) const;

    // A live row at Index: nothing at or below Top or without a valid local density; Index is
    // limited to 6400. True when added.
    bool AddLivePoint(int Index, const TBathyLiveRow& Row);
    // A file row already stored at Index (0..6400): processed like a live one, with p = Index.
    void AddFilePoint(int Index);

    // ".BP3" text, CR LF lines.
    static constexpr const char* Titles[Columns] = {
        "Loc_Dens      ", "Mean_Dens     ", "Pressure(psi) ", "Temp(C)       ",
        "Salinity(ppt) ", "Loc_VOS(m/s)  ", "Mean_VOS(m/s) ", "Depth(m @ 1000mBar StdG) "};
    QByteArray ToText() const;
    bool Write(QIODevice& Out, QString* Error = nullptr) const;
    // Written through a QSaveFile; false with a message when it could not be.
    bool Save(const QString& Path, QString* Error = nullptr) const;

    // Parses the whole text into a new store and replaces this one only on success; otherwise
    // this profile is untouched and Error names FileName and the line. Blank lines are skipped,
    // rows whose index is not a whole number in 0..6400 too.
    bool Read(QIODevice& In, const QString& FileName, QString* Error = nullptr);
    bool Load(const QString& Path, QString* Error = nullptr);

private:
    void interpolateAndAverage(int From, int Index, double AbsolutePsi);

    std::vector<double> data;   // Columns × Rows
    int top = 0;
};
