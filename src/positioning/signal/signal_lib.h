#pragma once

// The vector operations the USBL, scope and modem processing run on, through one table. Every
// operation returns a status (SigNoErr = 0 on success, negative on an error, positive for a
// warning such as the square root of a negative value); callers stop at any other value.
// Callers test Available first: an emptied table stands for a missing library, and then they
// report failure and compute nothing.

#include <cstdint>

enum TSigStatus : int {
    SigNoErr = 0,
    SigSqrtNegArg = 3,     // warning: a negative input gave NaN
    SigSizeErr = -6,
    SigBadArgErr = -7,
    SigNullPtrErr = -8,
    SigMemAllocErr = -9,
};

// Windows of the band-pass design.
enum TSigFirWindow : int { SigWinHamming = 2 };

struct TSignalLib
{
    bool Available = false;

    // Zero-filled buffers of n values (n >= 1), released with Free.
    int (*Malloc64f)(int n, double** Out) = nullptr;
    int (*Malloc16s)(int n, int16_t** Out) = nullptr;
    int (*Free)(void* P) = nullptr;
    // Full linear convolution: la + lb - 1 values into Dst.
    int (*Conv64f)(const double* A, int La, const double* B, int Lb, double* Dst) = nullptr;
    // SrcDst[i] *= Src[i].
    int (*Mul64f_I)(const double* Src, double* SrcDst, int n) = nullptr;
    int (*Sqrt64f_I)(double* SrcDst, int n) = nullptr;
    // The largest value and the first index holding it.
    int (*MaxIndx64f)(const double* Src, int n, double* Max, int* Index) = nullptr;
    int (*DotProd64f)(const double* A, const double* B, int n, double* Result) = nullptr;
    // Band-pass FIR taps between Low and High, fractions of the sample rate (0 <= Low < High
    // <= 0.5), windowed; Normalise 1 gives unit gain at the band centre.
    int (*FIRGenBandpass64f)(double Low, double High, double* Taps, int n, int Window, int Normalise) = nullptr;
    // The standard Blackman window (0.42, 0.5, 0.08), symmetric, zero at both ends; n >= 3.
    int (*WinBlackmanStd64f_I)(double* SrcDst, int n) = nullptr;
    int (*Flip64f_I)(double* SrcDst, int n) = nullptr;
};

// The program's table, filled with our own routines.
TSignalLib& SignalLib();
// Our own routines, as SignalLib() holds them at start (a test that empties or patches the
// table restores it from here).
TSignalLib OwnSignalLib();

// Convolutions whose shorter operand has at most this many values run directly; longer ones go
// through the FFT.
constexpr int SigDirectConvMaxLen = 64;
// The two ways of the convolution, for tests that compare them.
int SigConvDirect(const double* A, int La, const double* B, int Lb, double* Dst);
int SigConvFft(const double* A, int La, const double* B, int Lb, double* Dst);
