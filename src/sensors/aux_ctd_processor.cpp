/*
 * Turns raw probe counts into pressure, conductivity and temperature through polynomials of the
 * coefficients c2 to c10, then derives salinity, sound velocity, density, a per-bar mean-density
 * profile and depth. Each Calc step reads the fields earlier steps wrote, so callers run them in
 * order: pressure, sea pressure, conductivity, temperature, salinity, sound velocity, density,
 * profile, depth. The profile lasts across lines, each whole-bar entry is written once, and
 * MeanDensity is the entry at the latest index.
 */
#include "sensors/aux_ctd_processor.h"

#include "core/con_exchange.h"
#include "core/data_folder.h"
#include "core/text_fields.h"
#include "sensors/con_globals.h"
#include "sensors/seawater.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

TAuxCTDProcessor::TAuxCTDProcessor()
{
    LoadCoefficients(DataFolder::Resolve(QStringLiteral("Dorvat.txt")));
}

bool TAuxCTDProcessor::LoadCoefficients(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        CoefficientsLoaded = false;
        return false;
    }
    QTextStream in(&f);
    in.readLine();   // title
    // Missing trailing lines leave their coefficient 0; when the file cannot be opened, c is left
    // as it was but marked not loaded.
    for (double& v : c)
        v = in.atEnd() ? 0.0 : TextFields::ReadFloatDef(in.readLine(), 0.0);
    CoefficientsLoaded = true;
    return true;
}

// The polynomial of the coefficients from First on at the counts; False when the counts are no
// whole number or the result is not finite (a damaged coefficient file).
bool TAuxCTDProcessor::fromCounts(QStringView Counts, int First, int Terms, double& Value) const
{
    int n = 0;
    if (!TextFields::ReadInt(Counts, n))
        return false;
    double v = 0;
    // Horner's rule gives c[First] + c[First+1]·n + …; for pressure, n = 1000, c2 = 1, c3 = 0.1
    // and c4 = 0 give 101, which SetRawPressure turns into 10.1 bar.
    for (int i = First + Terms - 1; i >= First; --i)
        v = v * n + c[size_t(i - 2)];
    if (!std::isfinite(v))
        return false;
    Value = v;
    return true;
}

bool TAuxCTDProcessor::SetRawPressure(QStringView Counts)
{
    double v = 0;
    if (!fromCounts(Counts, 2, 3, v))
        return false;
    Pressure = v / 10.0;
    return true;
}

void TAuxCTDProcessor::CalcSeaPressure()
{
    // With Barometer() at 1013, a Pressure of 10.1 gives 10.1 + 1 − 1.013 = 10.087.
    SeaPressure = Pressure + 1.0 - TConGlobals::Current().Barometer() / 1000.0;
}

bool TAuxCTDProcessor::SetRawConductivity(QStringView Counts)
{
    return fromCounts(Counts, 5, 4, Conductivity);
}

bool TAuxCTDProcessor::SetRawTemperature(QStringView Counts)
{
    return fromCounts(Counts, 9, 2, Temperature);
}

void TAuxCTDProcessor::CalcSalinity()
{
    Salinity = 0;
    double s = 0;
    // The conductivity ratio and the pressure in decibars (bar × 10) feed the practical-salinity
    // formula; a failed or non-positive result leaves Salinity 0.
    if (!Seawater::PracticalSalinity(Conductivity / Seawater::StandardConductivity, Temperature, SeaPressure * 10.0, s))
        return;
    if (s > 0)
        Salinity = s;
}

void TAuxCTDProcessor::CalcSoundVelocity()
{
    // A negative salinity is replaced by 1, and a result outside 1400..1600 m/s is stored as 0.
    const double v = Seawater::SoundSpeed(Salinity < 0 ? 1.0 : Salinity, Temperature, SeaPressure);
    SoundVelocity = v > 1400 && v < 1600 ? v : 0.0;
}

void TAuxCTDProcessor::CalcDensity()
{
    Density = 1.0;
    const double k = Seawater::SecantBulkModulus(Salinity, Temperature, SeaPressure);
    // The density formula divides by 1 − p/K, so a zero K, or p equal to K, keeps the default 1.0;
    // so does a result outside 0.9..1.15 g/cm³.
    if (k == 0 || 1.0 - SeaPressure / k == 0)
        return;
    const double rho = Seawater::Density(Salinity, Temperature, SeaPressure) / 1000.0;
    if (rho > 0.9 && rho < 1.15)
        Density = rho;
}

void TAuxCTDProcessor::UpdateDensityProfile()
{
    // The negated test also rejects a NaN sea pressure.
    if (!(SeaPressure > -1))
        return;
    // The index is kept even when no entry is then written.
    const int i = int(std::clamp(std::nearbyint(SeaPressure), 0.0, double(ProfileSize - 1)));
    profileIndex = i;
    // A zero density or an already filled entry leaves MeanDensity as it was.
    if (Density == 0 || profile[size_t(i)] != 0)
        return;
    if (i == 0) {
        profile[0] = Density;
    } else if (profile[size_t(i - 1)] != 0) {
        const double e = profile[size_t(i - 1)];
        // A running mean from the entry above: 1.025 at bar 9 and a Density of 1.035 at bar 10
        // give 1.025 + 0.010 / 10 = 1.026.
        profile[size_t(i)] = e + (Density - e) / i;
    } else {
        profile[size_t(i)] = Density;
        // A gap since the last filled entry: bridge it in a straight line.
        for (int k = i - 2; k >= 0; --k) {
            if (profile[size_t(k)] == 0)
                continue;
            const double e = profile[size_t(k)];
            // Take 1.02 at k = 3 and a Density of 1.04 at i = 6: entry 6 gets 1.02 + 0.02 / 4 =
            // 1.025, and entries 4 and 5 get about 1.0217 and 1.0233. With no filled entry above,
            // the entry stays the density itself.
            profile[size_t(i)] = e + (Density - e) / (k + 1);
            for (int j = 1; j < i - k; ++j)
                profile[size_t(k + j)] = e + (profile[size_t(i)] - e) * j / (i - k);
            break;
        }
    }
    MeanDensity = profile[size_t(i)];
}

void TAuxCTDProcessor::CalcDepth()
{
    // Without a mean density, Depth keeps its last value; the ratio of standard to local gravity
    // scales the metres per bar.
    if (MeanDensity != 0)
        Depth = SeaPressure / MeanDensity * Seawater::MetresPerBar * (Seawater::StandardGravity / TConGlobals::Current().Gravity());
}
