#pragma once

// The CTD probe behind an aux line: raw counts through the probe's coefficient file
// "Dorvat.txt" into pressure, conductivity and temperature, then salinity, sound velocity,
// density, a mean-density profile from the surface down, and depth. Sondes set the values
// directly.

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

class TAuxCTDProcessor
{
public:
    static constexpr int ProfileSize = 6401;   // sea pressure rounded to whole bars, 0..6400
    static constexpr double PsiPerBar = 14.5037681;

    // Loads "Dorvat.txt" from the data folder.
    TAuxCTDProcessor();

    // Line 1 is a title; lines 2 to 10 hold c2 .. c10 (an unreadable or missing line is 0).
    // False, and nothing loaded, when the file cannot be read.
    bool LoadCoefficients(const QString& FileName);
    double Coefficient(int i) const { return i >= 2 && i <= 10 ? c[size_t(i - 2)] : 0.0; }

    // Raw counts must be whole numbers and give a finite value: False, and nothing changed,
    // otherwise.
    bool SetRawPressure(QStringView Counts);
    void CalcSeaPressure();
    bool SetRawConductivity(QStringView Counts);
    bool SetRawTemperature(QStringView Counts);
    void CalcSalinity();
    void CalcSoundVelocity();
    void CalcDensity();
    void UpdateDensityProfile();
    void CalcDepth();

    void SetPressurePsi(double Psi) { Pressure = Psi / PsiPerBar; }
    void SetConductivity(double Value) { Conductivity = Value; }
    void SetTemperature(double Value) { Temperature = Value; }
    void SetSalinity(double Value) { Salinity = Value; }
    void SetDensity(double Value) { Density = Value; }
    void SetDepth(double Value) { Depth = Value; }

    double ProfileEntry(int i) const { return i >= 0 && i < ProfileSize ? profile[size_t(i)] : 0.0; }
    int ProfileIndex() const { return profileIndex; }

    bool CoefficientsLoaded = false;
    bool Updated = false;         // a CTD line was taken; owners clear it once they copied
    double Pressure = 0;          // bar, absolute
    double SeaPressure = 0;       // bar
    double Conductivity = 0;      // mS/cm
    double Temperature = 0;       // °C
    double Salinity = 0;          // PSU
    double SoundVelocity = 0;     // m/s, 0 when out of range
    double Density = 0;           // g/cm³
    double Depth = 0;             // m
    double MeanDensity = 0;       // g/cm³ from the surface to the current index

private:
    bool fromCounts(QStringView Counts, int First, int Terms, double& Value) const;

    std::array<double, 9> c{};   // c2 .. c10
    std::vector<double> profile = std::vector<double>(ProfileSize, 0.0);
    int profileIndex = 0;
};
