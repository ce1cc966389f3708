#pragma once

// TNavFiltLSQProcessor: the position filter of one transponder. Each update adjusts the fix's
// observations (coordinates and a range) together with the previous state (position and
// velocity) taken as pseudo-observations, propagated over the elapsed time with a constant
// velocity; the pseudo-observations are weighted by the previous solution's covariance plus the
// process noise of a random acceleration. Solve iterates the weighted least squares until the
// squared correction falls below 0.01.
//
// The matrices are sized by SetMaps and reused: an update allocates nothing. Inversions are our
// own in-place Gauss-Jordan on those matrices, failing on a pivot that is not finite or lies
// below the matrix's rounding noise.
//
// Failures are results, never exceptions: Update is False for a time step that is not positive,
// Solve for a singular matrix, weight blocks of the wrong size, a correction beyond ±10¹² (or not
// a number) and 41 passes without convergence. A failed Solve leaves Y0 at its last pass; Reset
// starts the track again.

#include "core/date_time.h"
#include "core/device_defs.h"

#include <Eigen/Core>

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The filter's own station and map types: the USBL solver declares others of the same names.
namespace NavFilt {

using TResMapArray = std::vector<TPLTypes>;

struct TPLVector
{
    double X = 0, Y = 0, Z = 0;
};

// One observation or state entry.
struct TStationPoint
{
    QString Name;
    TDateTime Time = 0;
    TPLTypes Kind = plnull;
    bool Used = false;       // defined; an observation not used weighs 0
    bool IsState = false;
    bool HasValue = false;   // given a value since it was defined
    TPLVector StationPos;    // the origin of a range
    TPLVector StationRate, StationAcc;
    double Value = 0;
    double Sigma = 0;        // never below MinSigma once defined
};

} // namespace NavFilt

class TNavFiltLSQProcessor
{
public:
    using TResMapArray = NavFilt::TResMapArray;
    using TPLVector = NavFilt::TPLVector;
    using TStationPoint = NavFilt::TStationPoint;

    enum TFiltStatus : uint8_t { fsOk = 0, fsBadIndex = 1, fsBadKind = 2 };

    static constexpr double DefaultDT = 0.99;          // s: the first update, and gaps out of range
    static constexpr double DefaultMinSigma = 0.001;
    static constexpr int MaxPass = 40;                 // passes 0..40
    static constexpr double ConvergedSq = 0.01;        // squared correction of a converged pass
    static constexpr double DivergeLimit = 1e12;
    static constexpr double MaxGap = 1.0 / 24;         // days: a longer gap takes DefaultDT

    TNavFiltLSQProcessor();

    // Kinds of the observations, the states and the pseudo-observations (the first entries of
    // the states; at most as many). Sizes every matrix and clears the track.
    void SetMaps(const TResMapArray& ObsKinds, const TResMapArray& StateKinds, const TResMapArray& PseudoKinds = {});
    void AddObservation(const QString& Name, int Index, TDateTime Time, TPLTypes Kind, const TPLVector& Pos,
                        const TPLVector& Rate, const TPLVector& Acc, double Sigma);
    void AddState(const QString& Name, int Index, TDateTime Time, TPLTypes Kind, const TPLVector& Pos,
                  const TPLVector& Rate, const TPLVector& Acc, double Sigma);
    void SetSigma(int Index, double Sigma);
    void SetObservation(int Index, TDateTime Time, double Value);
    void SetAccelNoise(double X, double Y, double Z);
    void RebuildStateCov();
    void SetTimeStep(double Seconds);
    bool RefreshWeights();
    void SetPosition(double X, double Y, double Z);
    static void AddKind(TPLTypes Kind, TResMapArray& Map) { Map.push_back(Kind); }

    bool Update(TDateTime T);
    bool Solve();
    // A new track at (X, Y, Z): velocities 0, the state covariance from the state sigmas, and
    // the next update takes the default step.
    void Reset(double X, double Y, double Z);

    // Weights the pseudo-observations with (NᵀN)⁻¹Nᵀ; false: with N⁻¹.
    bool PseudoInverseCov = true;

    uint8_t Status() const { return status; }
    int NObs() const { return nObs; }
    int NPseudo() const { return nPseudo; }
    int NRows() const { return nRows; }
    int NStates() const { return nStates; }
    double DT() const { return dt; }
    double CalcDT() const { return calcDT; }
    TDateTime Time() const { return time; }
    TDateTime PrevTime() const { return prevTime; }
    double MinSigma() const { return minSigma; }
    int PassCount() const { return passCount; }
    const TPLVector& Coord() const { return coord; }   // the estimate, after a solve
    const TPLVector& Vel() const { return vel; }
    const TPLVector& Acc() const { return acc; }
    const TPLVector& InitPos() const { return initPos; }
    const TPLVector& AccelNoise() const { return accelNoise; }
    int StateIndex(TPLTypes Kind) const { return stateIndex[Kind]; }   // 1-based, 0 when absent
    const TStationPoint& Observation(int Index) const { return obsStations.at(size_t(Index)); }
    const TStationPoint& StateEntry(int Index) const { return stateStations.at(size_t(Index)); }

    const Eigen::MatrixXd& Obs() const { return obs; }
    const Eigen::MatrixXd& Calc() const { return calc; }
    const Eigen::MatrixXd& A() const { return a; }
    const Eigen::MatrixXd& B() const { return b; }
    const Eigen::MatrixXd& X() const { return x; }
    const Eigen::MatrixXd& Result() const { return result; }
    const Eigen::MatrixXd& Y0() const { return y0; }
    const Eigen::MatrixXd& W1() const { return w1; }
    const Eigen::MatrixXd& H() const { return h; }
    const Eigen::MatrixXd& G2() const { return g2; }
    const Eigen::MatrixXd& W2() const { return w2; }
    const Eigen::MatrixXd& W() const { return w; }

private:
    bool indexOk(int Index, int Count);
    void fillEntry(TStationPoint& E, const QString& Name, TDateTime Time, TPLTypes Kind, const TPLVector& Pos,
                   const TPLVector& Rate, const TPLVector& Acc, double Sigma, bool IsState) const;
    double floorSigma(double Sigma) const;
    void rebuildObsWeights();
    double estimate(TPLTypes Kind) const;   // from Y0; 0 when not a state
    void buildDesign();
    void takeEstimate();
    bool invert(Eigen::MatrixXd& M);

    TResMapArray obsKinds, stateKinds, pseudoKinds;
    std::array<int, PLTypeCount> stateIndex{};

    Eigen::MatrixXd obs, calc, a, b, x, result, y0, w1, h, g2, w2, w, at, atw, atwb, normal, normalT, ntn, ainv;
    std::vector<int> pivRow, pivCol, pivDone;   // inversion work, sized with the matrices

    uint8_t status = fsOk;
    int nObs = 0, nPseudo = 0, nRows = 0, nStates = 0;
    bool w1Dirty = false, hDirty = false, g2Dirty = false;
    std::vector<TStationPoint> obsStations, stateStations;
    TPLVector accelNoise;
    double dt = DefaultDT;
    double calcDT = 0;
    TDateTime time = 0;
    TPLVector coord, vel, acc;
    TPLVector initPos;
    TDateTime prevTime = 0;
    double minSigma = DefaultMinSigma;
    int passCount = 0;
};
