// Logging and opening logs against the disk itself: LogMsg with 1 KB messages beside a plain
// sequential write of the same bytes under the same sync policy, and opening a 1 GB log for
// replay beside a plain sequential read of it. Each needs about 2.2 GB free where the temporary
// folder is, and removes what it wrote.

#include "core/registry_ctrl.h"
#include "log/logger.h"
#include "platform/reg_tree.h"

#include "log/log_messages.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/statvfs.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t NeededSpace = int64_t(2200) * 1000 * 1000;
constexpr int LineSize = 1024;

bool roomFor(const QString& folder)
{
    struct statvfs st;
    return ::statvfs(QFile::encodeName(folder).constData(), &st) == 0
        && int64_t(st.f_bavail) * int64_t(st.f_frsize) >= NeededSpace;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A settings store and an idle logger on it.
struct LogConsole
{
    LogConsole()
    {
        reg.SetRegPath(QStringLiteral("\\SOFTWARE\\Brantel\\Velkor"));
        reg.WriteString(QStringLiteral("#ROOT"), QStringLiteral("Caption"), QStringLiteral("bench"));
        logger.SetRegCtrl(&reg);
    }
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TLogger logger;
};

TConMsg line(int i)
{
    return LogTest::makeMsg(20, mtHeadData, LogTest::timeAt(i * 0.001), LineSize - ConMsgHeaderSize, uint32_t(i));
}

// Record and index entry one write each, both synced at the end: the logger's policy.
void plainWrite(const QString& name, const std::vector<TConMsg>& lines, int count)
{
    const int log = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int idx = ::open(QFile::encodeName(name + "IDX").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    uint32_t pos = 0;
    for (int i = 0; i < count; ++i) {
        const TConMsg& m = lines[size_t(i) % lines.size()];
        benchmark::DoNotOptimize(::write(log, m.data(), m.Length()));
        benchmark::DoNotOptimize(::write(idx, &pos, 4));
        pos += m.Length();
    }
    ::fdatasync(log);
    ::fdatasync(idx);
    ::close(log);
    ::close(idx);
    QFile::remove(name);
    QFile::remove(name + "IDX");
}

void BM_LogWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !roomFor(dir.path())) {
        state.SkipWithError("needs about 2.2 GB free in the temporary folder");
        return;
    }
    const int count = int(state.range(0)) / LineSize;
    std::vector<TConMsg> lines;
    for (int i = 0; i < 64; ++i)
        lines.push_back(line(i));
    LogConsole c;
    double logSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const QString name = dir.filePath(QStringLiteral("bench.V4LOG"));
        auto start = Clock::now();
        c.logger.LogOnFile(name, true);
        for (int i = 0; i < count; ++i)
            c.logger.LogMsg(lines[size_t(i) % lines.size()]);
        c.logger.LogOff();
        const double t = secondsSince(start);
        logSeconds += t;
        state.SetIterationTime(t);
        QFile::remove(name);

        start = Clock::now();
        plainWrite(dir.filePath(QStringLiteral("plain")), lines, count);
        plainSeconds += secondsSince(start);
    }
    const double bytes = double(count) * LineSize * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["log_MBps"] = bytes / logSeconds / 1e6;
    state.counters["plain_MBps"] = bytes / plainSeconds / 1e6;
    state.counters["log_vs_plain"] = plainSeconds / logSeconds;
}
BENCHMARK(BM_LogWrite)->Arg(256 << 20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReplayOpen(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !roomFor(dir.path())) {
        state.SkipWithError("needs about 2.2 GB free in the temporary folder");
        return;
    }
    const QString name = dir.filePath(QStringLiteral("big.V4LOG"));
    LogConsole c;
    {
        c.logger.LogOnFile(name, true);
        const int count = int(state.range(0) / LineSize);
        for (int i = 0; i < count; ++i)
            c.logger.LogMsg(line(i));
        c.logger.LogOff();
    }
    const int64_t size = QFile(name).size();
    double openSeconds = 0, readSeconds = 0;
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        auto start = Clock::now();
        const bool ok = c.logger.ReplayFromFile(name);
        const double t = secondsSince(start);
        c.logger.ReplayOff();
        if (!ok) {
            state.SkipWithError("the log did not open");
            break;
        }
        openSeconds += t;
        state.SetIterationTime(t);

        start = Clock::now();
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
        while (::read(fd, buf.data(), buf.size()) > 0)
            benchmark::ClobberMemory();
        ::close(fd);
        readSeconds += secondsSince(start);
    }
    state.counters["log_MB"] = double(size) / 1e6;
    state.counters["open_ms"] = openSeconds * 1000 / double(state.iterations());
    state.counters["plain_read_ms"] = readSeconds * 1000 / double(state.iterations());
    state.counters["open_vs_read"] = openSeconds / readSeconds;
    QFile::remove(name);
}
BENCHMARK(BM_ReplayOpen)->Arg(int64_t(1) << 30)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
