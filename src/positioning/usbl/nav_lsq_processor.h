#pragma once

// TNavLSQProcessor: a small weighted Gauss-Newton least-squares solver for a position (x, y, z)
// from observations made at stations: ranges, direct coordinates and direction angles. Solve
// iterates from the initial position until the update is small, then keeps the solution and
// its covariances; Status says why a solve failed.

#include <Eigen/Core>

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Kinds of unknowns (3..22); this system solves for x, y and z.
enum TResTypes : uint8_t { rtX = 3, rtY = 4, rtZ = 5, rtLast = 22 };
using TResMapArray = std::vector<TResTypes>;

// What a station observes.
enum TObsTypes : uint8_t {
    otRange = 1,                          // distance from the station
    otX = 3, otY = 4, otZ = 5,            // a coordinate relative to the station
    otAngleX = 12, otAngleY = 13, otAngleZ = 14,   // angle to an axis, rad
};

// Values the caller hands with a station and the solver only keeps.
struct TStationExtras
{
    int Tag1 = 0, Tag2 = 0;
    uint8_t TagByte = 0;
    std::array<double, 3> Block1{}, Block2{};
};

struct TStationPoint
{
    QString Name;
    TStationExtras Extras;
    uint8_t ObsType = 0;
    bool Active = false;
    bool HasObs = false;
    std::array<double, 3> Pos{};
    double ObsValue = 0;
    double Computed = 0;                  // what the current position predicts
    std::array<double, 3> Diff{};         // position - station
    double Sigma = 0;
};
using TStationArray = std::vector<TStationPoint>;

class TNavLSQProcessor
{
public:
    enum TStatus : uint8_t {
        lsqSolved = 0,
        lsqBadIndex = 1,
        lsqTooManyIterations = 4,
        lsqDiverging = 5,
        lsqSingular = 6,
        lsqResidualCheck = 7,
        lsqCovariance = 8,
    };
    static constexpr double DefaultMinSigma = 0.001;
    static constexpr int MaxIterations = 40;
    static constexpr double ConvergedStep = 0.001;   // squared length of the update

    TNavLSQProcessor();

    // ObsCount stations plus one per Extra entry; the unknowns in the order of ResMap.
    void Setup(int ObsCount, const TResMapArray& ResMap, const TResMapArray& Extra = {});
    void AddStation(const QString& Name, int Index, double Sigma, const std::array<double, 3>& Pos, uint8_t ObsType,
                    const TStationExtras& Extras = {});
    void SetSigma(int Index, double Sigma);
    void SetObservation(int Index, double Value);
    void SetInitial(double X, double Y, double Z);
    // The mounting and attitude rotations of a three-unknown set-up: kept, not used.
    void SetRotations(const Eigen::Matrix3d& Mount, const Eigen::Matrix3d& Attitude);

    bool Solve();

    uint8_t Status() const { return status; }
    int Iterations() const { return iterations; }
    int Redundancy() const { return redundancy; }
    double VarFactor() const { return varFactor; }
    double MinSigma() const { return minSigma; }
    const std::array<double, 3>& Solution() const { return solution; }
    const Eigen::MatrixXd& ParamCovariance() const { return paramCov; }   // u x u
    const Eigen::MatrixXd& ObsCovariance() const { return obsCov; }       // n x n
    const Eigen::MatrixXd& Residuals() const { return v; }
    const TStationPoint& Station(int Index) const { return stations.at(size_t(Index)); }
    int StationCount() const { return int(stations.size()); }
    const Eigen::Matrix3d& MountRot() const { return mount; }
    const Eigen::Matrix3d& AttitudeRot() const { return attitude; }

private:
    bool indexOk(int Index);
    void rebuildWeights();
    void linearise();
    int column(TResTypes Type) const;   // -1 when not an unknown

    TStationArray stations;
    TResMapArray resMap, extraMap;
    Eigen::MatrixXd A, l, W, X, dX, N, g, v, paramCov, obsCov;
    Eigen::Matrix3d mount = Eigen::Matrix3d::Identity();
    Eigen::Matrix3d attitude = Eigen::Matrix3d::Identity();
    std::array<double, 3> pos{};
    std::array<double, 3> solution{};
    double minSigma = DefaultMinSigma;
    double varFactor = 0;
    int redundancy = 0;
    uint8_t status = lsqSolved;
    int iterations = 0;
};
