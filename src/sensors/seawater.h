#pragma once

// Seawater properties from the UNESCO 1983 algorithms (Fofonoff and Millard, Technical Papers
// in Marine Science 44): practical salinity (PSS-78), sound speed (Chen and Millero) and the
// international equation of state (EOS-80). Temperatures are degrees Celsius on the scale of
// those algorithms (IPTS-68).

namespace Seawater {

// Conductivity of standard seawater (S 35, 15 °C, 0 dbar) in mS/cm: R = C / this.
constexpr double StandardConductivity = 42.914;

constexpr double StandardGravity = 9.80665;      // m/s²
constexpr double MetresPerBar = 10.19734607;     // fresh water column of one bar at standard gravity

// Practical salinity of conductivity ratio R at T and sea pressure P in decibars. False, with
// S untouched, when the temperature-corrected ratio Rt is negative.
bool PracticalSalinity(double R, double T, double Pdbar, double& S);

// Speed of sound in m/s at salinity S, T, and sea pressure P in bars.
double SoundSpeed(double S, double T, double Pbar);

// Secant bulk modulus K in bars at sea pressure P in bars.
double SecantBulkModulus(double S, double T, double Pbar);
// In-situ density less 1000, in kg/m³: the one-atmosphere density over (1 - P/K).
double DensityAnomaly(double S, double T, double Pbar);
double Density(double S, double T, double Pbar);   // kg/m³

} // namespace Seawater
