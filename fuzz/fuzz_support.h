#pragma once

// Shared by the fuzz targets: the application object the parsers expect, a reader that takes
// typed values off the front of an input, a check that stops the run, and a file that holds an
// input for parsers that only take file names.

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

class TSocketPacketProcessor;

// A broken invariant is a finding: say which and stop, so both libFuzzer and the replay see it.
#define FUZZ_CHECK(cond)                                                                          \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);        \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace Fuzz {

// Each line of an input in turn, with its '\n' (the last one may have none), as a line cutter
// hands it on.
inline void ForEachLine(const uint8_t* Data, size_t Size, const std::function<void(const uint8_t* Line, size_t Length)>& Take)
{
    size_t start = 0;
    while (start < Size) {
        size_t end = start;
        while (end < Size && Data[end] != '\n')
            ++end;
        if (end < Size)
            ++end;
        Take(Data + start, end - start);
        start = end;
    }
}

// One application object for the process (offscreen, so nothing needs a display), of kind App
// where fonts, pictures or widgets are wanted.
template <class App>
void EnsureAppOf()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Bad input is traced at length by design; the fuzzer has no use for it.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false\n*.info=false"));
    static int argc = 1;
    static char name[] = "velkor_fuzz";
    static char* argv[] = {name, nullptr};
    static App* app = new App(argc, argv);
    (void)app;
}

void EnsureApp();

// Takes values off the front of an input; past its end every value is 0 and every run empty.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : p(data), n(size) {}

    bool empty() const { return n == 0; }
    size_t left() const { return n; }
    uint8_t u8()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    uint16_t u16()
    {
        const uint8_t lo = u8();
        return uint16_t(lo | (u8() << 8));
    }
    uint16_t peek16() const { return n >= 2 ? uint16_t(p[0] | (p[1] << 8)) : (n ? p[0] : 0); }
    bool flag() { return u8() & 1; }
    // Up to count bytes.
    QByteArrayView take(size_t count)
    {
        const size_t k = count < n ? count : n;
        const QByteArrayView v(reinterpret_cast<const char*>(p), qsizetype(k));
        p += k;
        n -= k;
        return v;
    }
    // A run whose length is the next 16-bit value.
    QByteArrayView chunk() { return take(u16()); }
    QByteArrayView rest() { return take(n); }

private:
    const uint8_t* p;
    size_t n;
};

// Cuts the rest of an input into node messages as a stream holds them: each runs as far as its
// Length word says (at least two bytes, at most what is left) and is handed to f in a buffer of
// exactly that size, so a read past it is caught. A Length beyond the input gives a message
// longer than the bytes held, which its view reports as invalid.
void ForEachMessage(Input& in, const std::function<void(const uint8_t* Msg, size_t Held)>& f);

// A file in memory whose name the parsers can open like any other ("/proc/self/fd/N"); each
// call replaces its contents.
QString MemoryFile(QByteArrayView contents);

// Feeds the rest of an input, in the pieces it names, into a TCP connection's packet ring as the
// socket's read event does, handing each whole packet and its sync byte to f, and closing the
// connection on a framing fault, until the input ends or the connection closes.
void FeedConnection(Input& in, TSocketPacketProcessor* p,
                    const std::function<void(char Sync, const QByteArray& Packet)>& f);

} // namespace Fuzz
