/*
 * Evaluates the seawater formulas, each a sum of polynomials in temperature, pressure or the
 * square root of a ratio, all computed by poly. BulkModulusAnomaly and StandardBulkModulus add up
 * to the secant bulk modulus, and DensityAnomaly uses both to carry its one-atmosphere density to
 * pressure. The bulk-modulus and density paths take the square root of |S|, so a slightly negative
 * S still gives a number. SoundSpeed uses sqrt(S), so a negative S gives NaN there.
 */
#include "sensors/seawater.h"

#include <cmath>
#include <initializer_list>
#include <iterator>

namespace Seawater {

namespace {

// c[0] + c[1] x + c[2] x² + ...
double poly(double x, std::initializer_list<double> c)
{
    // Horner's rule from the highest coefficient. Example: {1, 2, 3} at x = 2 gives 3, then 8,
    // then 17, which is 1 + 4 + 12.
    double v = 0;
    for (auto it = std::rbegin(c); it != std::rend(c); ++it)
        v = v * x + *it;
    return v;
}

// K(S,T,P) - K(35,0,P). The pure-water constants are shifted by the standard ocean's (S 35,
// 0 °C), as the published algorithm has them, which keeps the small differences exact.
double BulkModulusAnomaly(double S, double T, double P)
{
    const double sr = std::sqrt(std::fabs(S));
    const double b = poly(T, {3.47718e-5, -6.12293e-6, 5.2787e-8}) + poly(T, {-9.9348e-7, 2.0816e-8, 9.1697e-10}) * S;
    const double a = poly(T, {-0.1194975, 1.43713e-3, 1.16092e-4, -5.77905e-7})
                     + (1.91075e-4 * sr + poly(T, {2.2838e-3, -1.0981e-5, -1.6078e-6})) * S;
    const double k0 = poly(T, {-1930.06, 148.4206, -2.327105, 1.360477e-2, -5.155288e-5})
                      + (poly(T, {7.944e-2, 1.6483e-2, -5.3009e-4}) * sr
                         + poly(T, {54.6746, -0.603459, 1.09987e-2, -6.1670e-5}))
                            * S;
    // Quadratic in P around the one-atmosphere term k0.
    return (b * P + a) * P + k0;
}

double StandardBulkModulus(double P)   // K(35,0,P)
{
    return (5.03217e-5 * P + 3.359406) * P + 21582.27;
}

} // namespace

bool PracticalSalinity(double R, double T, double Pdbar, double& S)
{
    const double rt = poly(T, {0.6766097, 2.00564e-2, 1.104259e-4, -6.9698e-7, 1.0031e-9});
    const double a = poly(T, {4.215e-1, -3.107e-3});
    const double b = poly(T, {1.0, 3.426e-2, 4.464e-4});
    const double c = Pdbar * poly(Pdbar, {2.070e-5, -6.370e-10, 3.989e-15});
    // The pressure correction Rp is 1 at zero pressure, where c is 0.
    const double Rp = 1.0 + c / (b + a * R);
    const double Rt = R / (Rp * rt);
    // The negated comparison also rejects NaN, returning false with S untouched.
    if (!(Rt >= 0))
        return false;
    const double x = std::sqrt(Rt);
    // At 15 °C dT is 0 and the second term vanishes. Example: R = 1 at 15 °C and 0 dbar makes rt
    // and Rt both 1, and the first polynomial's coefficients sum to exactly 35.
    const double dT = T - 15.0;
    S = poly(x, {0.0080, -0.1692, 25.3851, 14.0941, -7.0261, 2.7081})
        + dT / (1.0 + 0.0162 * dT) * poly(x, {0.0005, -0.0056, -0.0066, -0.0375, 0.0636, -0.0144});
    return true;
}

double SoundSpeed(double S, double T, double P)
{
    const double cw = poly(T, {1402.388, 5.03711, -5.80852e-2, 3.3420e-4, -1.47800e-6, 3.1464e-9})
                      + poly(T, {0.153563, 6.8982e-4, -8.1788e-6, 1.3621e-7, -6.1185e-10}) * P
                      + poly(T, {3.1260e-5, -1.7107e-6, 2.5974e-8, -2.5335e-10, 1.0405e-12}) * P * P
                      + poly(T, {-9.7729e-9, 3.8504e-10, -2.3643e-12}) * P * P * P;
    const double a = poly(T, {1.389, -1.262e-2, 7.164e-5, 2.006e-6, -3.21e-8})
                     + poly(T, {9.4742e-5, -1.2580e-5, -6.4885e-8, 1.0507e-8, -2.0122e-10}) * P
                     + poly(T, {-3.9064e-7, 9.1041e-9, -1.6002e-10, 7.988e-12}) * P * P
                     + poly(T, {1.100e-10, 6.649e-12, -3.389e-13}) * P * P * P;
    const double b = poly(T, {-1.922e-2, -4.42e-5}) + poly(T, {7.3637e-5, 1.7945e-7}) * P;
    const double d = 1.727e-3 - 7.9836e-6 * P;
    // Salinity enters linearly, to the power 1.5 and squared.
    return cw + a * S + b * S * std::sqrt(S) + d * S * S;
}

double SecantBulkModulus(double S, double T, double P)
{
    return StandardBulkModulus(P) + BulkModulusAnomaly(S, T, P);
}

double DensityAnomaly(double S, double T, double P)
{
    constexpr double R3500 = 1028.1063, DR350 = 28.106331;
    const double sr = std::sqrt(std::fabs(S));
    const double sig = poly(T, {-28.263737, 6.793952e-2, -9.095290e-3, 1.001685e-4, -1.120083e-6, 6.536332e-9})
                       + poly(T, {8.24493e-1, -4.0899e-3, 7.6438e-5, -8.2467e-7, 5.3875e-9}) * S
                       + poly(T, {-5.72466e-3, 1.0227e-4, -1.6546e-6}) * S * sr + 4.8314e-4 * S * S;
    // At zero pressure no compressibility applies, so the one-atmosphere anomaly sig is returned
    // on the DR350 base.
    if (P == 0)
        return sig + DR350;
    double v350p = 1.0 / R3500;
    // The specific volume anomaly at one atmosphere, taken against 1/R3500.
    double sva = -sig * v350p / (R3500 + sig);
    const double dk = BulkModulusAnomaly(S, T, P);
    const double k35 = StandardBulkModulus(P);
    const double gam = P / k35;
    // The anomaly is carried to pressure P with the bulk modulus split into its standard part k35
    // and the anomaly dk, which together make SecantBulkModulus.
    sva = sva * (1.0 - gam) + (v350p + sva) * P * dk / (k35 * (k35 + dk));
    v350p *= 1.0 - gam;
    // Turns the specific volume at pressure back into density less 1000.
    return DR350 + gam / v350p - sva / (v350p * (v350p + sva));
}

double Density(double S, double T, double P)
{
    // Adds back the 1000 that DensityAnomaly leaves out.
    return 1000.0 + DensityAnomaly(S, T, P);
}

} // namespace Seawater
