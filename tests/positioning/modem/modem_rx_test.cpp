// The modem decoder on records made as a transponder sends them: a synchronisation symbol, then
// bytes least significant bit first, each symbol a 25 ms up-sweep (1) or down-sweep (0).

#include "core/byte_order.h"
#include "positioning/modem/modem_rx_processor.h"
#include "positioning/signal/signal_lib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// N samples at 100 kHz with the symbols from Start on, over noise at 20 dB.
TChan0Reals modemRecord(int N, int Start, const std::vector<int>& symbols, uint32_t seed = 1)
{
    const int L = 2500;
    const double rate = 4000 / 0.025;
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 0.3 / std::sqrt(2.0) / 10);
    TChan0Reals s(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        s[size_t(i)] = noise(rng);
        const int j = (i - Start) / L;
        if (i >= Start && j < int(symbols.size())) {
            const double t = double((i - Start) % L) / 100000;
            const double phase = symbols[size_t(j)] ? 2 * std::numbers::pi * 20000 * t + std::numbers::pi * rate * t * t
                                                    : 2 * std::numbers::pi * 24000 * t - std::numbers::pi * rate * t * t;
            s[size_t(i)] += 0.3 * std::sin(phase);
        }
    }
    return s;
}

// The synchronisation symbol, then the bits of the text, least significant first.
std::vector<int> symbolsOf(const QByteArray& text, int sync = 1)
{
    std::vector<int> v{sync};
    for (char c : text)
        for (int b = 0; b < 8; ++b)
            v.push_back((uint8_t(c) >> b) & 1);
    return v;
}

} // namespace

TEST(ModemRx, DecodesTheTextAfterTheSynchronisationSymbol)
{
    TModemRxProcessor rx;
    QString text;
    // A navigation block of 10000 samples followed by 82500 modem samples; the symbols start
    // after the navigation pulse.
    const TChan0Reals s = modemRecord(92500, 7123, symbolsOf("abcd"));
    ASSERT_TRUE(rx.Decode(s, 100000, text, 7123, 32));
    EXPECT_EQ(text, QStringLiteral("abcd"));
    EXPECT_EQ(rx.FirstBit(), 1);
    EXPECT_EQ(rx.L(), 2500);
    EXPECT_EQ(rx.K(), 52);
    EXPECT_EQ(rx.W(), 150);
    EXPECT_EQ(rx.HalfW(), -75);
    EXPECT_EQ(rx.Align(), 2526);

    // A start a few samples off is found again by the search window.
    ASSERT_TRUE(rx.Decode(s, 100000, text, 7123 + 40, 32));
    EXPECT_EQ(text, QStringLiteral("abcd"));
}

TEST(ModemRx, BitsComeLeastSignificantFirst)
{
    TModemRxProcessor rx;
    QString text;
    const TChan0Reals s = modemRecord(40000, 500, {0, 1, 0, 0, 0, 0, 0, 1, 0});
    ASSERT_TRUE(rx.Decode(s, 100000, text, 500, 8));
    EXPECT_EQ(rx.FirstBit(), 0);
    EXPECT_EQ(rx.Bytes()[0], 65);
    ASSERT_EQ(text.size(), 4) << "always four characters";
    EXPECT_EQ(text[0], QLatin1Char('A'));
    EXPECT_EQ(text[1], QChar(0));
}

TEST(ModemRx, TheRecordMustHoldEverySymbol)
{
    TModemRxProcessor rx;
    EXPECT_FALSE(rx.LongEnough(82500, 32, 100000)) << "exactly 33 symbols is not enough";
    EXPECT_TRUE(rx.LongEnough(82501, 32, 100000));
    QString text = QStringLiteral("old");
    const TChan0Reals exact = modemRecord(82500, 1, symbolsOf("abcd"));
    EXPECT_FALSE(rx.Decode(exact, 100000, text, 1, 32));
    EXPECT_TRUE(text.isEmpty());

    // Long enough, but the symbols would run past its end from where they are said to start.
    const TChan0Reals s = modemRecord(90000, 100, symbolsOf("abcd"));
    EXPECT_FALSE(rx.Decode(s, 100000, text, 20000, 32));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(rx.Decode(s, 100000, text, 100, 32)) << "and the same record read from its start";
}

TEST(ModemRx, NothingToDecodeGivesNoText)
{
    TModemRxProcessor rx;
    const TChan0Reals s = modemRecord(92500, 1000, symbolsOf("abcd"));
    QString text = QStringLiteral("old");
    EXPECT_FALSE(rx.Decode(s, 100000, text, 0, 32)) << "no start";
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(rx.Decode({}, 100000, text, 1000, 32)) << "no samples";
    EXPECT_FALSE(rx.Decode(s, 100000, text, 1000, 0)) << "no bits";
    const TSignalLib saved = SignalLib();
    SignalLib() = TSignalLib{};
    EXPECT_FALSE(rx.Decode(s, 100000, text, 1000, 32)) << "no library";
    EXPECT_TRUE(text.isEmpty());
    SignalLib() = saved;
    EXPECT_TRUE(rx.Decode(s, 100000, text, 1000, 32));
    EXPECT_EQ(text, QStringLiteral("abcd"));
}

TEST(ModemRx, SizesAndConfigurationAsBlocks)
{
    TModemRxProcessor rx;
    QString text;
    ASSERT_TRUE(rx.Decode(modemRecord(92500, 1000, symbolsOf("wxyz")), 100000, text, 1000, 32));
    const auto b = rx.SizeBlock();
    const int32_t expect[10] = {92500, 2500, 52, 0, 92500, 92500, 2526, 150, -75, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(LE::getI32(b.data() + 4 * i), expect[i]) << "word " << i;
    for (int i = 40; i < TModemRxProcessor::SizeBlockSize; ++i)
        ASSERT_EQ(b[size_t(i)], 0) << "the buffer references mean nothing outside the program";
    const auto c = rx.Config().bytes();
    EXPECT_EQ(LE::getF64(c.data()), 20000.0);
    EXPECT_EQ(LE::getF64(c.data() + 8), 24000.0);
    EXPECT_EQ(LE::getF64(c.data() + 16), 0.025);
    EXPECT_EQ(LE::getF64(c.data() + 24), 100000.0);
}
