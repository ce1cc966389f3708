// The signal library's operations: the FFT convolution against the direct sum on both sides of
// the length where one gives way to the other, whole-number outputs of one-bit operands, the
// first of equal maxima, the Blackman window, the band-pass design and the statuses.

#include "positioning/signal/sig_buffer.h"
#include "positioning/signal/signal_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Gives reproducible random operands, uniform in [-1, 1), drawn from a Mersenne Twister with the
// given seed.
std::vector<double> seeded(int n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = d(rng);
    return v;
}

double maxAbs(const std::vector<double>& v)
{
    // Starts at 0, so an empty vector gives 0. The result scales the tolerance below.
    double m = 0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// |H(f)| of the taps at f (a fraction of the sample rate).
double gainAt(const std::vector<double>& h, double f)
{
    // Sums h[i]·e^(-j2πfi) directly and takes the magnitude. At f = 0 this is |Σh[i]|.
    std::complex<double> s = 0;
    for (size_t i = 0; i < h.size(); ++i)
        s += h[i] * std::polar(1.0, -2 * std::numbers::pi * f * double(i));
    return std::abs(s);
}

} // namespace

TEST(SignalLib, FftConvolutionMatchesTheDirectSumAroundTheThreshold)
{
    const TSignalLib& lib = SignalLib();
    ASSERT_TRUE(lib.Available);
    struct Case { int la, lb; };
    // The cases straddle SigDirectConvMaxLen: exactly at it and one past it, on either operand.
    // They also cover the smallest case, 1 x 1, which gives one output.
    const Case cases[] = {{1, 1}, {3, 7}, {SigDirectConvMaxLen, 1000}, {SigDirectConvMaxLen + 1, 1000},
                          {52, 10000}, {5000, 10052}, {1000, SigDirectConvMaxLen + 1}, {781, 30703}};
    // The seed goes up once for each operand, so no two operands anywhere in the test share a
    // sequence.
    uint32_t seed = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.la << " x " << c.lb);
        const std::vector<double> a = seeded(c.la, seed++), b = seeded(c.lb, seed++);
        // Full linear convolution has la + lb - 1 outputs. For example, 3 x 7 gives 9.
        const size_t out = size_t(c.la + c.lb - 1);
        std::vector<double> direct(out), fft(out), lib3(out);
        ASSERT_EQ(SigConvDirect(a.data(), c.la, b.data(), c.lb, direct.data()), SigNoErr);
        ASSERT_EQ(SigConvFft(a.data(), c.la, b.data(), c.lb, fft.data()), SigNoErr);
        ASSERT_EQ(lib.Conv64f(a.data(), c.la, b.data(), c.lb, lib3.data()), SigNoErr);
        // The tolerance is relative to the largest direct output, so it keeps pace with longer,
        // larger sums.
        const double scale = maxAbs(direct);
        for (size_t k = 0; k < out; ++k) {
            ASSERT_NEAR(fft[k], direct[k], 1e-9 * scale) << "at " << k;
            ASSERT_NEAR(lib3[k], direct[k], 1e-9 * scale) << "at " << k;
        }
    }
}

TEST(SignalLib, OneBitOperandsGiveWholeNumbers)
{
    // The clipped matched filter: +-1 against +-1 over a long replica, through the FFT. What the
    // transform leaves is rounding, far below a half, so rounding gives the exact sum.
    std::mt19937 rng(3);
    // The same sizes as the {5000, 10052} case above.
    std::vector<double> a(5000), b(10052);
    for (double& x : a)
        x = rng() & 1 ? 1.0 : -1.0;
    for (double& x : b)
        x = rng() & 1 ? 1.0 : -1.0;
    std::vector<double> direct(a.size() + b.size() - 1), fft(direct.size());
    ASSERT_EQ(SigConvDirect(a.data(), int(a.size()), b.data(), int(b.size()), direct.data()), SigNoErr);
    ASSERT_EQ(SignalLib().Conv64f(a.data(), int(a.size()), b.data(), int(b.size()), fft.data()), SigNoErr);
    for (size_t k = 0; k < direct.size(); ++k) {
        // A sum of ±1 products is an integer and is exact in a double, so the direct result is the
        // reference.
        ASSERT_EQ(direct[k], std::round(direct[k]));
        ASSERT_LT(std::fabs(fft[k] - direct[k]), 1e-6);
        ASSERT_EQ(std::round(fft[k]), direct[k]) << "at " << k;
    }
}

TEST(SignalLib, MaxIndexGivesTheFirstOfEqualMaxima)
{
    // The maximum 5 occurs at indices 1, 3 and 4. The first, 1, is expected. In neg, -1 occurs at
    // 1 and 2, and 1 is again expected.
    const double v[] = {1, 5, 2, 5, 5, -7};
    double m = 0;
    int at = -1;
    ASSERT_EQ(SignalLib().MaxIndx64f(v, 6, &m, &at), SigNoErr);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(at, 1);
    const double neg[] = {-3, -1, -1};
    ASSERT_EQ(SignalLib().MaxIndx64f(neg, 3, &m, &at), SigNoErr);
    EXPECT_EQ(at, 1);
}

TEST(SignalLib, BlackmanWindowIsSymmetricWithZeroEnds)
{
    for (int n : {3, 64, 5001}) {
        std::vector<double> w(size_t(n), 1.0);
        // The window is applied in place to a vector of ones, so w ends up holding the window
        // itself.
        ASSERT_EQ(SignalLib().WinBlackmanStd64f_I(w.data(), n), SigNoErr);
        // The standard Blackman ends are 0.42 - 0.5 + 0.08 = 0.
        EXPECT_EQ(w.front(), 0.0);
        EXPECT_EQ(w.back(), 0.0);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(w[size_t(i)], w[size_t(n - 1 - i)], 1e-15);
        if (n % 2) {
            // At i = (n - 1)/2 the cosines are -1 and +1, giving 0.42 + 0.5 + 0.08 = 1.
            EXPECT_NEAR(w[size_t(n / 2)], 1.0, 1e-12) << "the centre of an odd window";
        }
        EXPECT_NEAR(w[size_t(n / 4)], 0.42 - 0.5 * std::cos(2 * std::numbers::pi * (n / 4) / (n - 1)) +
                                          0.08 * std::cos(4 * std::numbers::pi * (n / 4) / (n - 1)),
                    1e-15);
    }
}

TEST(SignalLib, BandPassHasUnitGainAtItsCentreAndStopsOutside)
{
    struct Case { double lo, hi; int n; };
    // The hub's band at 100 kHz, the scope's at 78125 Hz, the modem's band.
    const Case cases[] = {{0.20, 0.28, 52}, {20000.0 / 78125, 24000.0 / 78125, 781}, {0.2, 0.24, 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " " << c.n << " taps");
        std::vector<double> h(static_cast<size_t>(c.n));
        ASSERT_EQ(SignalLib().FIRGenBandpass64f(c.lo, c.hi, h.data(), c.n, SigWinHamming, 1), SigNoErr);
        // The centre is the midpoint of the band. For 0.20 to 0.28 that is 0.24.
        EXPECT_NEAR(gainAt(h, (c.lo + c.hi) / 2), 1.0, 1e-12);
        for (int i = 0; i < c.n; ++i)
            ASSERT_NEAR(h[size_t(i)], h[size_t(c.n - 1 - i)], 1e-15) << "linear phase";
        // Probes half the lower edge, for example 0.10 for the first case.
        EXPECT_LT(gainAt(h, c.lo / 2), 0.01) << "below the band";
        // Probes 0.05 past the midpoint of the upper edge and Nyquist. For hi = 0.28 that is 0.39
        // + 0.05 = 0.44.
        EXPECT_LT(gainAt(h, (c.hi + 0.5) / 2 + 0.05), 0.01) << "above the band";
        EXPECT_LT(gainAt(h, 0.0), 0.01) << "no DC";
    }
}

TEST(SignalLib, BadArgumentsGiveAStatus)
{
    const TSignalLib& lib = SignalLib();
    double x[8] = {1, 4, 9, -1, 0, 0, 0, 0};
    double m = 0, dot = 0;
    int at = 0;
    // Zero length, a null operand, reversed edges, an upper edge past 0.5, four taps and a
    // two-point window each give the status shown.
    EXPECT_EQ(lib.Conv64f(x, 0, x, 3, x), SigSizeErr);
    EXPECT_EQ(lib.Conv64f(nullptr, 1, x, 3, x), SigNullPtrErr);
    EXPECT_EQ(lib.MaxIndx64f(x, 0, &m, &at), SigSizeErr);
    EXPECT_EQ(lib.DotProd64f(x, x, 0, &dot), SigSizeErr);
    EXPECT_EQ(lib.FIRGenBandpass64f(0.3, 0.2, x, 8, SigWinHamming, 1), SigBadArgErr);
    EXPECT_EQ(lib.FIRGenBandpass64f(0.2, 0.6, x, 8, SigWinHamming, 1), SigBadArgErr);
    EXPECT_EQ(lib.FIRGenBandpass64f(0.2, 0.3, x, 4, SigWinHamming, 1), SigSizeErr);
    EXPECT_EQ(lib.WinBlackmanStd64f_I(x, 2), SigSizeErr);
    // A negative input gives a warning status, but the whole vector is still processed: 9 becomes
    // 3 and -1 becomes NaN.
    EXPECT_EQ(lib.Sqrt64f_I(x, 4), SigSqrtNegArg) << "a warning: callers stop at it";
    EXPECT_EQ(x[2], 3.0);
    EXPECT_TRUE(std::isnan(x[3]));

    TSigReals buf;
    EXPECT_EQ(buf.Allocate(lib, 0), SigSizeErr);
    ASSERT_EQ(buf.Allocate(lib, 100), SigNoErr);
    // The buffer must be 64-byte aligned as well as zero-filled.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buf.data()) % 64, 0u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(buf[size_t(i)], 0.0) << "zero-filled";
    TSigShorts shorts;
    ASSERT_EQ(shorts.Allocate(lib, 3), SigNoErr);
    EXPECT_EQ(shorts[2], 0);

    // A default-constructed library is not available. Allocating through it gives the null-pointer
    // status and leaves buf empty, even though buf held 100 values before.
    TSignalLib missing;
    EXPECT_FALSE(missing.Available);
    EXPECT_EQ(buf.Allocate(missing, 10), SigNullPtrErr);
    EXPECT_TRUE(buf.empty());
}
