/*
 * Supplies the signal table's own implementations: aligned zeroed allocation, element-wise
 * arithmetic, a Hamming band-pass generator, a Blackman window, reversal and convolution.
 * Convolution runs directly when either operand is short and through FFTW otherwise, with plans
 * cached per transform size behind one mutex. SignalLib builds the table once on first use and
 * hands out a modifiable reference to it.
 */
#include "positioning/signal/signal_lib.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

template <class T> int mallocAligned(int n, T** Out)
{
    // A null Out is refused before anything is written; on every other failure Out is left null.
    if (!Out)
        return SigNullPtrErr;
    *Out = nullptr;
    if (n < 1)
        return SigSizeErr;
    // Rounded up to whole 64-byte lines, as aligned_alloc wants.
    const size_t bytes = (size_t(n) * sizeof(T) + 63) / 64 * 64;
    void* p = std::aligned_alloc(64, bytes);
    if (!p)
        return SigMemAllocErr;
    std::memset(p, 0, bytes);
    *Out = static_cast<T*>(p);
    return SigNoErr;
}

int malloc64f(int n, double** Out) { return mallocAligned(n, Out); }
int malloc16s(int n, int16_t** Out) { return mallocAligned(n, Out); }

int freeBuffer(void* P)
{
    // std::free pairs with aligned_alloc, so this releases what both allocators hand out.
    std::free(P);
    return SigNoErr;
}

int convolve(const double* A, int La, const double* B, int Lb, double* Dst)
{
    if (!A || !B || !Dst)
        return SigNullPtrErr;
    if (La < 1 || Lb < 1)
        return SigSizeErr;
    // The result has La + Lb - 1 values whichever way is taken.
    if (std::min(La, Lb) <= SigDirectConvMaxLen)
        return SigConvDirect(A, La, B, Lb, Dst);
    return SigConvFft(A, La, B, Lb, Dst);
}

int mulInPlace(const double* Src, double* SrcDst, int n)
{
    if (!Src || !SrcDst)
        return SigNullPtrErr;
    if (n < 1)
        return SigSizeErr;
    for (int i = 0; i < n; ++i)
        SrcDst[i] *= Src[i];
    return SigNoErr;
}

int sqrtInPlace(double* SrcDst, int n)
{
    if (!SrcDst)
        return SigNullPtrErr;
    if (n < 1)
        return SigSizeErr;
    int st = SigNoErr;
    for (int i = 0; i < n; ++i) {
        // A negative value is reported, but the run goes on and leaves NaN in that place.
        if (SrcDst[i] < 0)
            st = SigSqrtNegArg;
        SrcDst[i] = std::sqrt(SrcDst[i]);
    }
    return st;
}

int maxIndex(const double* Src, int n, double* Max, int* Index)
{
    if (!Src || !Max || !Index)
        return SigNullPtrErr;
    if (n < 1)
        return SigSizeErr;
    int at = 0;
    // The strict comparison keeps the first index among equal maxima.
    for (int i = 1; i < n; ++i)
        if (Src[i] > Src[at])
            at = i;
    *Max = Src[at];
    *Index = at;
    return SigNoErr;
}

int dotProduct(const double* A, const double* B, int n, double* Result)
{
    if (!A || !B || !Result)
        return SigNullPtrErr;
    if (n < 1)
        return SigSizeErr;
    double s = 0;
    for (int i = 0; i < n; ++i)
        s += A[i] * B[i];
    *Result = s;
    return SigNoErr;
}

// Windowed sinc between Low and High; normalised so that the gain at the band centre is 1.
int firBandpass(double Low, double High, double* Taps, int n, int Window, int Normalise)
{
    if (!Taps)
        return SigNullPtrErr;
    if (n < 5)
        return SigSizeErr;
    // Edges are fractions of the sample rate up to 0.5, and only the Hamming window is accepted.
    if (!(Low >= 0 && Low < High && High <= 0.5) || Window != SigWinHamming)
        return SigBadArgErr;
    const double mid = (n - 1) / 2.0;
    for (int i = 0; i < n; ++i) {
        const double t = i - mid;
        // The difference of two low-pass sincs; at the centre tap this takes its limit, 2 (High -
        // Low).
        const double ideal = t == 0 ? 2 * (High - Low) : (std::sin(2 * std::numbers::pi * High * t) - std::sin(2 * std::numbers::pi * Low * t)) / (std::numbers::pi * t);
        const double w = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / (n - 1));
        Taps[i] = ideal * w;
    }
    if (Normalise) {
        // Symmetric taps: the response at the centre frequency is real.
        const double fc = (Low + High) / 2;
        double gain = 0;
        for (int i = 0; i < n; ++i)
            gain += Taps[i] * std::cos(2 * std::numbers::pi * fc * (i - mid));
        // A gain near zero would blow the taps up, so it is refused.
        if (std::fabs(gain) < 1e-300)
            return SigBadArgErr;
        for (int i = 0; i < n; ++i)
            Taps[i] /= gain;
    }
    return SigNoErr;
}

int blackmanInPlace(double* SrcDst, int n)
{
    if (!SrcDst)
        return SigNullPtrErr;
    if (n < 3)
        return SigSizeErr;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / (n - 1);
        // Exact zeros at the ends, where the three terms cancel only up to rounding.
        const double w = (i == 0 || i == n - 1) ? 0.0 : 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
        SrcDst[i] *= w;
    }
    return SigNoErr;
}

int flipInPlace(double* SrcDst, int n)
{
    if (!SrcDst)
        return SigNullPtrErr;
    if (n < 1)
        return SigSizeErr;
    std::reverse(SrcDst, SrcDst + n);
    return SigNoErr;
}

// FFT sizes with no prime factor above 7, where FFTW is quickest.
int fftSize(int atLeast)
{
    // For example, 11 is prime and is passed over, and 12 = 2 * 2 * 3 is returned.
    for (int m = atLeast;; ++m) {
        int r = m;
        for (int p : {2, 3, 5, 7})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}

// One size's plans and buffers. Plans are made with FFTW_ESTIMATE, so they do not depend on
// timing and are made quickly.
struct FftPlan
{
    int n = 0;
    double* real = nullptr;
    fftw_complex* a = nullptr;
    fftw_complex* b = nullptr;
    fftw_plan forward = nullptr;
    fftw_plan inverse = nullptr;

    explicit FftPlan(int size) : n(size)
    {
        real = fftw_alloc_real(size_t(n));
        // A real transform of n values has n / 2 + 1 complex bins.
        a = fftw_alloc_complex(size_t(n / 2 + 1));
        b = fftw_alloc_complex(size_t(n / 2 + 1));
        if (real && a && b) {
            // The plans are made on real and a, but they run on other arrays of the same shape
            // through the new-array execute calls.
            forward = fftw_plan_dft_r2c_1d(n, real, a, FFTW_ESTIMATE);
            inverse = fftw_plan_dft_c2r_1d(n, a, real, FFTW_ESTIMATE);
        }
    }
    ~FftPlan()
    {
        if (forward)
            fftw_destroy_plan(forward);
        if (inverse)
            fftw_destroy_plan(inverse);
        fftw_free(real);
        fftw_free(a);
        fftw_free(b);
    }
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;
    // A plan is usable only when both directions were made; a failed buffer allocation leaves them
    // null.
    bool ok() const { return forward && inverse; }
};

// Plans kept per size, the most recently used last; a few sizes are in use at a time, so the
// oldest goes when more are asked for.
class FftCache
{
public:
    static constexpr size_t MaxPlans = 8;

    FftPlan* get(int n)
    {
        for (size_t i = 0; i < plans.size(); ++i) {
            if (plans[i]->n == n) {
                // Moves the hit to the back, so the front is always the least recently used.
                std::rotate(plans.begin() + long(i), plans.begin() + long(i) + 1, plans.end());
                return plans.back().get();
            }
        }
        auto p = std::make_unique<FftPlan>(n);
        // A plan that could not be made is not cached, and the caller gets null.
        if (!p->ok())
            return nullptr;
        if (plans.size() >= MaxPlans)
            plans.erase(plans.begin());
        plans.push_back(std::move(p));
        return plans.back().get();
    }
    std::mutex lock;   // the planner and the shared buffers are not for two threads at once

private:
    std::vector<std::unique_ptr<FftPlan>> plans;
};

FftCache& fftCache()
{
    static FftCache cache;
    return cache;
}

} // namespace

int SigConvDirect(const double* A, int La, const double* B, int Lb, double* Dst)
{
    if (!A || !B || !Dst)
        return SigNullPtrErr;
    if (La < 1 || Lb < 1)
        return SigSizeErr;
    // The shorter operand outside, so the inner loop runs long.
    if (La > Lb) {
        std::swap(A, B);
        std::swap(La, Lb);
    }
    // Dst is zeroed before the sums, so it must not overlap A or B.
    std::fill(Dst, Dst + La + Lb - 1, 0.0);
    for (int i = 0; i < La; ++i) {
        const double a = A[i];
        double* d = Dst + i;
        for (int j = 0; j < Lb; ++j)
            d[j] += a * B[j];
    }
    return SigNoErr;
}

int SigConvFft(const double* A, int La, const double* B, int Lb, double* Dst)
{
    if (!A || !B || !Dst)
        return SigNullPtrErr;
    if (La < 1 || Lb < 1)
        return SigSizeErr;
    const long outLen = long(La) + Lb - 1;
    if (outLen > (1L << 28))
        return SigSizeErr;
    FftCache& cache = fftCache();
    // Held for the whole run, since the plan's arrays are shared by every call of this size.
    std::lock_guard guard(cache.lock);
    // Padding to at least La + Lb - 1 keeps the circular convolution from wrapping into the
    // result.
    FftPlan* p = cache.get(fftSize(int(outLen)));
    if (!p)
        return SigMemAllocErr;
    const int n = p->n;
    std::fill(p->real, p->real + n, 0.0);
    // B is transformed first into b, then A into a, both through the one real buffer.
    std::copy(B, B + Lb, p->real);
    fftw_execute_dft_r2c(p->forward, p->real, p->b);
    std::fill(p->real, p->real + n, 0.0);
    std::copy(A, A + La, p->real);
    fftw_execute_dft_r2c(p->forward, p->real, p->a);
    // Pointwise complex product of the two spectra, stored back in a.
    for (int k = 0; k < n / 2 + 1; ++k) {
        const double re = p->a[k][0] * p->b[k][0] - p->a[k][1] * p->b[k][1];
        const double im = p->a[k][0] * p->b[k][1] + p->a[k][1] * p->b[k][0];
        p->a[k][0] = re;
        p->a[k][1] = im;
    }
    fftw_execute_dft_c2r(p->inverse, p->a, p->real);
    // FFTW's inverse is unnormalised and gives n times the convolution.
    const double scale = 1.0 / n;
    for (long k = 0; k < outLen; ++k)
        Dst[k] = p->real[k] * scale;
    return SigNoErr;
}

TSignalLib OwnSignalLib()
{
    TSignalLib t;
    t.Available = true;
    t.Malloc64f = malloc64f;
    t.Malloc16s = malloc16s;
    t.Free = freeBuffer;
    t.Conv64f = convolve;
    t.Mul64f_I = mulInPlace;
    t.Sqrt64f_I = sqrtInPlace;
    t.MaxIndx64f = maxIndex;
    t.DotProd64f = dotProduct;
    t.FIRGenBandpass64f = firBandpass;
    t.WinBlackmanStd64f_I = blackmanInPlace;
    t.Flip64f_I = flipInPlace;
    return t;
}

TSignalLib& SignalLib()
{
    // Built on the first call; every caller gets this same table.
    static TSignalLib table = OwnSignalLib();
    return table;
}
